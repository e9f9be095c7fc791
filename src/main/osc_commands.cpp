// The main window's menus and what they start.

#include <QMenuBar>

#include "main/osc.h"
#include "platform/serial_port.h"
#include "session/csv_session.h"
#include "session/raw_session.h"
#include "session/replay_session.h"
#include "station/maker_addresses.h"

namespace tarvel::main_window {

// Both lines go to the station's log. They are built from the constants in maker_addresses.
void OSC::Help_F_Click() {
  Post(QStringLiteral("关于程序的通信协议，见压缩包的文件夹内或者发送邮件到作者的邮箱 ") +
       QLatin1String(station::kAuthorEmail) + QStringLiteral(" 免费索取"));
  Post(QStringLiteral("二次开发请联系店主 ,") + QLatin1String(station::kShopAddress));
}

void OSC::About_P_Click() {
  Post(QStringLiteral(" 本程序为Tarvel AHRS 专用，不对其他设备使用此软件产生的错误负责！"));
  Post(QStringLiteral("二次开发请联系店主 ,") + QLatin1String(station::kShopAddress));
  // Nothing opens if open_window is unset, but the two lines are posted either way.
  Open(Window::kAbout);
}

void OSC::com_set_Click() {
  // The port-settings window is requested first; the port is then closed through port_control.
  Open(Window::kPortSettings);
  station_.port_control.CloseForSettings();
}

void OSC::BuildMenus() {
  // Every entry keeps its window name as its object name.
  const auto add = [](QMenu* menu, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
  };
  QMenu* operation = menuBar()->addMenu(QStringLiteral("文件操作(&F)"));
  QAction* com_set = add(operation, "com_set", QStringLiteral("端口设置"));
  QAction* opencsv = add(operation, "opencsv", QStringLiteral("打开数据[回放]"));
  QAction* savecsv = add(operation, "savecsv", QStringLiteral("保存数据到文件[记录]"));
  QAction* raw_replay = add(operation, "raw_replay", QStringLiteral("回放原始数据"));
  QAction* raw_save = add(operation, "raw_save", QStringLiteral("保存最近10分钟数据"));
  raw_record = add(operation, "raw_record", QStringLiteral("开始记录原始数据"));
  QAction* link_status = add(operation, "link_status", QStringLiteral("链路状态"));
  QMenu* fly = menuBar()->addMenu(QStringLiteral("飞行控制器(&C)"));
  QAction* optical = add(fly, "optical", QStringLiteral("光流传感器"));
  QAction* flycn = add(fly, "flycn", QStringLiteral("飞控监控和配置"));
  QMenu* p_about = menuBar()->addMenu(QStringLiteral("关于程序(&H)"));
  QAction* Help_F = add(p_about, "Help_F", QStringLiteral("帮助"));
  QAction* About_P = add(p_about, "About_P", QStringLiteral("AHRS介绍"));
  QAction* abfly = add(p_about, "abfly", QStringLiteral("关于Voranta飞控"));
  QMenu* exit_e = menuBar()->addMenu(QStringLiteral("退出(&X)"));
  QAction* ExitC = add(exit_e, "ExitC", QStringLiteral("退出"));
  // Ctrl+Q triggers the same exit as the menu entry.
  ExitC->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  // window is captured by value, so each action opens its own window.
  const auto open_on = [this](QAction* action, Window window) {
    connect(action, &QAction::triggered, this, [this, window] { Open(window); });
  };
  open_on(flycn, Window::kConsole);
  open_on(link_status, Window::kLinkStatus);
  open_on(optical, Window::kOpticalFlow);
  open_on(abfly, Window::kFlyAbout);
  connect(com_set, &QAction::triggered, this, &OSC::com_set_Click);
  // What the file menu starts runs in the station's sessions.
  connect(savecsv, &QAction::triggered, &station_.csv, &session::CsvSession::Choose);
  connect(opencsv, &QAction::triggered, &station_.csv, &session::CsvSession::Play);
  connect(raw_replay, &QAction::triggered, &station_.replay, &session::ReplaySession::Choose);
  connect(raw_save, &QAction::triggered, &station_.raw_files, &session::RawSession::SaveHistory);
  connect(raw_record, &QAction::triggered, &station_.raw_files,
          &session::RawSession::ToggleRecording);
  // The entry's text follows the session's recordingChanged signal, not the click itself.
  connect(&station_.raw_files, &session::RawSession::recordingChanged, this, [this](bool on) {
    raw_record->setText(on ? QStringLiteral("停止记录原始数据")
                           : QStringLiteral("开始记录原始数据"));
  });
  connect(Help_F, &QAction::triggered, this, &OSC::Help_F_Click);
  connect(About_P, &QAction::triggered, this, &OSC::About_P_Click);
  // Unlike closing the window, this closes only the port before the queued quit; the recorder and
  // player are not stopped here.
  connect(ExitC, &QAction::triggered, this, [this] {
    station_.port.Close();
    EndProgram();
  });
}

}  // namespace tarvel::main_window
