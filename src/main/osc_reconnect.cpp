// The main window's side of the automatic reconnect: the log lines and the connect switch
// while the station waits for a lost serial device to come back. The waiting itself is the
// station's (station/reconnector.h); the CSV recorder is deliberately not involved, so a
// recording goes on across the gap.

#include "main/osc.h"
#include "widgets/switch_led.h"

namespace tarvel::main_window {
namespace {

const QColor kWaitingLedColor(255, 176, 0);  // amber: neither connected (green) nor off

}  // namespace

void OSC::ConnectReconnect() {
  switch_led_color_ = iSwitchLedX1->LedColor();
  station::Reconnector* r = &station.reconnect;
  connect(r, &station::Reconnector::waitingStarted, this, &OSC::OnReconnectWaiting);
  connect(r, &station::Reconnector::ambiguousDevices, this, &OSC::OnReconnectAmbiguous);
  connect(r, &station::Reconnector::reconnected, this, &OSC::OnReconnected);
  connect(r, &station::Reconnector::waitingStopped, this, &OSC::OnReconnectStopped);
}

void OSC::OnReconnectWaiting() {
  Post(QStringLiteral("串口设备已断开，等待重新连接 …"));
  ShowReconnectWaiting();
}

void OSC::OnReconnectAmbiguous(const QStringList& paths) {
  Post(QStringLiteral("找到 %1 个无法区分的相同串口设备 (%2)，不会自动选择，继续等待 …")
               .arg(paths.size())
               .arg(paths.join(QStringLiteral(", "))));
}

void OSC::OnReconnected(const QString& path) {
  ShowSwitchLedColor(false);
  Post(QStringLiteral("串口设备已重新连接: ") + path);
  ArmStatusReport();  // caption, LED and the port's settings, as after the switch
}

void OSC::OnReconnectStopped() {
  ShowSwitchLedColor(false);
  iSwitchLedX1->SetCaption(QStringLiteral("端口已关闭"));
  iSwitchLedX1->SetLedActive(false);
  Post(QStringLiteral("已停止等待重新连接，端口保持关闭"));
}

bool OSC::ShowReconnectWaiting() {
  if (!station.reconnect.waiting()) return false;
  iSwitchLedX1->SetCaption(QStringLiteral("等待重新连接 …"));
  ShowSwitchLedColor(true);
  iSwitchLedX1->SetLedActive(true);
  return true;
}

void OSC::ShowSwitchLedColor(bool waiting) {
  iSwitchLedX1->SetLedColor(waiting ? kWaitingLedColor : switch_led_color_);
}

}  // namespace tarvel::main_window
