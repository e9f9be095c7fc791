// The main window's commands to the board, its menus and its command buttons.

#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

#include "link/commands.h"
#include "main/dialog2.h"
#include "main/osc.h"
#include "session/csv_session.h"
#include "session/raw_session.h"
#include "session/replay_session.h"
#include "station/maker_addresses.h"
#include "widgets/show_window.h"
#include "widgets/switch_led.h"

namespace tarvel::main_window {

void OSC::Send_gyro() {
  station_.sender.SendLogged(link::GyroZeroCommand(), QStringLiteral("陀螺标零偏"));
}
void OSC::Send_high() {
  station_.sender.SendLogged(link::AltitudeZeroCommand(), QStringLiteral("气压高度标零"));
}

void OSC::Command1_Click() {
  if (!dialog2) {
    dialog2 = new Dialog2([this] { Send_gyro(); }, this);
    dialog2->setObjectName(QStringLiteral("dialog2"));
  }
  widgets::ShowWindow(*dialog2);
}

void OSC::Help_F_Click() {
  Post(QStringLiteral("关于程序的通信协议，见压缩包的文件夹内或者发送邮件到作者的邮箱 ") +
       QLatin1String(station::kAuthorEmail) + QStringLiteral(" 免费索取"));
  Post(QStringLiteral("二次开发请联系店主 ,") + QLatin1String(station::kShopAddress));
}

void OSC::About_P_Click() {
  Post(QStringLiteral(" 本程序为Tarvel AHRS 专用，不对其他设备使用此软件产生的错误负责！"));
  Post(QStringLiteral("二次开发请联系店主 ,") + QLatin1String(station::kShopAddress));
  Open(Window::kAbout);
}

void OSC::com_set_Click() {
  Open(Window::kPortSettings);
  station_.port_control.CloseForSettings();
}

void OSC::ExitC_Click() {
  MSComm.Close();
  EndProgram();
}

void OSC::BuildMenus() {
  QMenu* operation = menuBar()->addMenu(QStringLiteral("文件操作(&F)"));
  com_set = operation->addAction(QStringLiteral("端口设置"));
  opencsv = operation->addAction(QStringLiteral("打开数据[回放]"));
  savecsv = operation->addAction(QStringLiteral("保存数据到文件[记录]"));
  raw_replay = operation->addAction(QStringLiteral("回放原始数据"));
  raw_save = operation->addAction(QStringLiteral("保存最近10分钟数据"));
  raw_record = operation->addAction(QStringLiteral("开始记录原始数据"));
  link_status = operation->addAction(QStringLiteral("链路状态"));
  QMenu* fly = menuBar()->addMenu(QStringLiteral("飞行控制器(&C)"));
  optical = fly->addAction(QStringLiteral("光流传感器"));
  flycn = fly->addAction(QStringLiteral("飞控监控和配置"));
  QMenu* p_about = menuBar()->addMenu(QStringLiteral("关于程序(&H)"));
  Help_F = p_about->addAction(QStringLiteral("帮助"));
  About_P = p_about->addAction(QStringLiteral("AHRS介绍"));
  abfly = p_about->addAction(QStringLiteral("关于Voranta飞控"));
  QMenu* exit_e = menuBar()->addMenu(QStringLiteral("退出(&X)"));
  ExitC = exit_e->addAction(QStringLiteral("退出"));
  ExitC->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // F5 operates the connect switch as a click does: the lever flips and the switch reports.
  connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, iSwitchLedX1,
          &QAbstractButton::click);

  const auto open_on = [this](QAction* action, Window window) {
    connect(action, &QAction::triggered, this, [this, window] { Open(window); });
  };
  const auto open_by = [this](QPushButton* button, Window window) {
    connect(button, &QPushButton::clicked, this, [this, window] { Open(window); });
  };
  open_on(flycn, Window::kConsole);
  open_on(link_status, Window::kLinkStatus);
  open_on(optical, Window::kOpticalFlow);
  open_on(abfly, Window::kFlyAbout);
  open_by(Command2, Window::kCalibration);
  open_by(Command5, Window::k3D);
  open_by(Command7, Window::kResolutions);
  connect(com_set, &QAction::triggered, this, &OSC::com_set_Click);
  // What the file menu starts runs in the station's sessions.
  connect(savecsv, &QAction::triggered, &station_.csv, &session::CsvSession::Choose);
  connect(opencsv, &QAction::triggered, &station_.csv, &session::CsvSession::Play);
  connect(raw_replay, &QAction::triggered, &station_.replay, &session::ReplaySession::Choose);
  connect(raw_save, &QAction::triggered, &station_.raw_files, &session::RawSession::SaveHistory);
  connect(raw_record, &QAction::triggered, &station_.raw_files,
          &session::RawSession::ToggleRecording);
  connect(&station_.raw_files, &session::RawSession::recordingChanged, this, [this](bool on) {
    raw_record->setText(on ? QStringLiteral("停止记录原始数据")
                           : QStringLiteral("开始记录原始数据"));
  });
  connect(Help_F, &QAction::triggered, this, &OSC::Help_F_Click);
  connect(About_P, &QAction::triggered, this, &OSC::About_P_Click);
  connect(ExitC, &QAction::triggered, this, &OSC::ExitC_Click);
  connect(Command1, &QPushButton::clicked, this, &OSC::Command1_Click);
  connect(Command4, &QPushButton::clicked, this, &OSC::Send_high);
}

}  // namespace tarvel::main_window
