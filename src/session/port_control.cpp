#include "session/port_control.h"

#include "format/system_error.h"
#include "platform/serial_port.h"
#include "station/link_session.h"
#include "station/message_log.h"
#include "station/reconnector.h"

namespace tarvel::session {

PortControl::PortControl(station::LinkSession& session, station::Reconnector& reconnect,
                         station::MessageLog& log, QObject* parent)
    : QObject(parent), session_(session), port_(session.port()), reconnect_(reconnect), log_(log) {
  report_.setObjectName(QStringLiteral("Timer4"));
  connect(&report_, &platform::Timer::tick, this, &PortControl::Report);
  using station::LinkSession;
  // Every way the port closes goes through the session: the report is due, the state changed.
  connect(&session_, &LinkSession::portClosed, this, [this] {
    ArmReport();
    emit stateChanged();
  });
  connect(&session_, &LinkSession::deviceLost, this, &PortControl::OnDeviceLost);
  connect(&session_, &LinkSession::checksumError, this, [this] {
    Post(QStringLiteral("校验失败,数据包中存在误码字节,请检查连接线或更换转接器."));
  });
  connect(&session_, &LinkSession::headerMissing, this, [this] {
    Post(QStringLiteral("接收到的数据中,没有找到帧头 A5 5A .可能原因:"));
    Post(QStringLiteral("1. 数据没有按协议发送,相关的协议说明，见本软件的压缩包内"));
    Post(QStringLiteral("2. 选择错误的端口 或者错误的波特率"));
    Post(QStringLiteral("3. 数据转换电路异常,不能可靠传送数据"));
  });
  connect(&session_, &LinkSession::overflowed, this,
          [this] { Post(QStringLiteral("缓冲区 溢出!")); });
  using station::Reconnector;
  connect(&reconnect_, &Reconnector::waitingStarted, this, &PortControl::OnReconnectWaiting);
  connect(&reconnect_, &Reconnector::ambiguousDevices, this, &PortControl::OnReconnectAmbiguous);
  connect(&reconnect_, &Reconnector::reconnected, this, &PortControl::OnReconnected);
  connect(&reconnect_, &Reconnector::waitingStopped, this, &PortControl::OnReconnectStopped);
}

void PortControl::Post(const QString& line) {
  log_.Post(line);
}

bool PortControl::open_requested() const {
  return session_.port_open_requested;
}

PortState PortControl::state() const {
  if (port_.IsReplay()) return PortState::kReplay;
  if (port_.IsOpen()) return PortState::kConnected;
  if (reconnect_.waiting()) return PortState::kWaiting;
  return PortState::kClosed;
}

QString PortControl::DisplayName() const {
  if (port_.IsReplay()) return QStringLiteral("回放");
  return QString::fromStdString(port_.port().DisplayName());
}

void PortControl::Switch() {
  if (reconnect_.StopWaiting()) return;  // the user turned it off while it waited
  if (!port_.IsOpen()) {
    Open();
  } else {
    Post(QStringLiteral("断开连接 ..."));
    session_.ClosePort();
  }
}

void PortControl::Open() {
  if (port_.IsOpen()) return;
  port_.Open();  // a missing or busy port stays closed; the status report tells
  reconnect_.RememberDevice();
  Post(QStringLiteral("正在打开端口 ..."));
  session_.port_open_requested = true;
  ArmReport();
  session_.ResetReceiver();
  emit stateChanged();
}

void PortControl::Close() {
  // A port waiting to be reopened is as good as open: recording, playback and the port
  // settings want it to stay closed until the user opens it.
  if (reconnect_.StopWaiting()) return;
  if (!port_.IsOpen()) return;
  Post(QStringLiteral("断开连接 ..."));
  session_.ClosePort();
}

void PortControl::CloseForSettings() {
  Post(port_.SettingsText());  // the line settings in force, as the window opens
  // A port waiting to be reopened stays closed as well: reopened behind the settings window's
  // back, it would refuse the port chosen there.
  if (!reconnect_.StopWaiting() && port_.IsOpen()) {
    const QString why = port_.IsReplay()
                            ? QStringLiteral("已停止原始数据回放，以便修改端口设置")
                            : QStringLiteral("已关闭串口 %1，以便修改端口设置").arg(DisplayName());
    session_.ClosePort();
    emit notice(why);
  }
  session_.port_open_requested = false;
  ArmReport();
}

void PortControl::ArmReport() {
  report_.SetInterval(200);
  report_.SetEnabled(true);
}

void PortControl::ShowView(SwitchView view) {
  view_ = std::move(view);
  emit stateChanged();
}

void PortControl::Report() {
  report_.SetEnabled(false);
  if (reconnect_.waiting()) return;  // closed, but not for good: the wait shows itself
  const QString name = DisplayName();
  if (port_.IsOpen()) {
    Post(name + QStringLiteral("--") + port_.SettingsText());
    Post(QStringLiteral("端口打开成功 ..."));
    ShowView({QStringLiteral("端口已打开"), SwitchView::Lamp::kOn});
    return;
  }
  if (session_.port_open_requested) {
    PostOpenFailure();
  } else {
    Post(QStringLiteral("已关闭 ") + name + QStringLiteral(" 端口"));
  }
  ShowView({QStringLiteral("端口已关闭"), SwitchView::Lamp::kOff});
}

void PortControl::PostOpenFailure() {
  // The device's own name: a numbered port is /dev/ttyS0 on Linux, not "COM1".
  const QString name =
      port_.IsReplay() ? DisplayName() : QString::fromStdString(port_.port().SystemName());
  Post(QStringLiteral("端口打开失败 ...可能原因:"));
  Post(QStringLiteral("1. ") + name + QStringLiteral(" 不存在"));
  Post(QStringLiteral("2. ") + name + QStringLiteral(" 已被其他的程序占用"));
  const std::error_code why = port_.OpenError();
  if (!why) return;
  Post(QStringLiteral("系统给出的原因: ") + QString::fromStdString(format::SystemErrorText(why)));
#ifndef _WIN32
  // Serial devices belong to the group dialout, which a new user is not in.
  if (why == std::errc::permission_denied || why == std::errc::operation_not_permitted) {
    Post(
        QStringLiteral("请把当前用户加入 dialout 组: sudo usermod -aG dialout $USER ，"
                       "然后注销并重新登录"));
  }
#endif
}

void PortControl::OnDeviceLost(const QString& reason) {
  // The port is already closed; the session's close path follows and arms the status report.
  Post(QStringLiteral("串口设备 %1 已断开 (%2),端口已关闭").arg(DisplayName(), reason));
}

void PortControl::OnReconnectWaiting() {
  Post(QStringLiteral("串口设备已断开，等待重新连接 …"));
  ShowView({QStringLiteral("等待重新连接 …"), SwitchView::Lamp::kWaiting});
}

void PortControl::OnReconnectAmbiguous(const QStringList& paths) {
  Post(QStringLiteral("找到 %1 个无法区分的相同串口设备 (%2)，不会自动选择，继续等待 …")
           .arg(paths.size())
           .arg(paths.join(QStringLiteral(", "))));
}

void PortControl::OnReconnected(const QString& path) {
  Post(QStringLiteral("串口设备已重新连接: ") + path);
  ArmReport();  // caption, lamp and the port's settings, as after the switch
  emit stateChanged();
}

void PortControl::OnReconnectStopped() {
  Post(QStringLiteral("已停止等待重新连接，端口保持关闭"));
  ShowView({QStringLiteral("端口已关闭"), SwitchView::Lamp::kOff});
}

}  // namespace tarvel::session
