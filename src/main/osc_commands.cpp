// The main window's commands to the board, its menus and its command buttons.

#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

#include "link/commands.h"
#include "main/dialog2.h"
#include "main/osc.h"
#include "station/maker_addresses.h"
#include "widgets/show_window.h"
#include "widgets/switch_led.h"

namespace tarvel::main_window {
namespace {

constexpr int kPortSettingsMessageMs = 5000;

}  // namespace

void OSC::Send_gyro() {
  station.sender.SendLogged(link::GyroZeroCommand(), QStringLiteral("陀螺标零偏"));
}
void OSC::Send_high() {
  station.sender.SendLogged(link::AltitudeZeroCommand(), QStringLiteral("气压高度标零"));
}
void OSC::Send_hmc_begin() {
  station.sender.SendLogged(link::MagBeginCommand(), QStringLiteral("开始磁标定"));
}

void OSC::Command1_Click() {
  if (!dialog2) dialog2 = new Dialog2([this] { Send_gyro(); }, this);
  widgets::ShowWindow(*dialog2);
}

void OSC::Command4_Click() {
  Send_high();
}

void OSC::Help_F_Click() {
  Post(QStringLiteral("关于程序的通信协议，见压缩包的文件夹内或者发送邮件到作者的邮箱 ") +
           QLatin1String(station::kAuthorEmail) + QStringLiteral(" 免费索取"));
  Post(QStringLiteral("二次开发请联系店主 ,") + QLatin1String(station::kShopAddress));
}

void OSC::About_P_Click() {
  Post(QStringLiteral(" 本程序为Tarvel AHRS 专用，不对其他设备使用此软件产生的错误负责！"));
  Post(QStringLiteral("二次开发请联系店主 ,") + QLatin1String(station::kShopAddress));
  if (show_about) show_about();
}

void OSC::com_set_Click() {
  port_settings_text = MSComm.SettingsText();
  Post(port_settings_text);
  if (show_commset) show_commset();
  // Closed without a log line of its own (the status report that follows says it), but the
  // status bar says why the port closed. A port waiting to be reopened stays closed as well:
  // reopened behind the window's back, it would refuse the port chosen there.
  if (!station.reconnect.StopWaiting() && MSComm.IsOpen()) {
    const QString closed =
        MSComm.IsReplay()
            ? QStringLiteral("已停止原始数据回放，以便修改端口设置")
            : QStringLiteral("已关闭串口 %1，以便修改端口设置").arg(PortDisplayName());
    station.session.ClosePort();
    ShowStatusMessage(closed, kPortSettingsMessageMs);
  }
  station.session.port_open_requested = false;
  ArmStatusReport();
}

void OSC::Command7_Click() {
  if (show_dataview_set) show_dataview_set();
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

  connect(flycn, &QAction::triggered, this, [this] {
    if (show_console) show_console();
  });
  connect(com_set, &QAction::triggered, this, &OSC::com_set_Click);
  connect(Command7, &QPushButton::clicked, this, &OSC::Command7_Click);
  connect(savecsv, &QAction::triggered, this, &OSC::savecsv_Click);
  connect(opencsv, &QAction::triggered, this, &OSC::opencsv_Click);
  connect(raw_replay, &QAction::triggered, this, [this] {
    if (open_replay) open_replay();
  });
  connect(raw_save, &QAction::triggered, this, &OSC::raw_save_Click);
  connect(raw_record, &QAction::triggered, this, &OSC::raw_record_Click);
  connect(link_status, &QAction::triggered, this, [this] {
    if (show_link_status) show_link_status();
  });
  connect(optical, &QAction::triggered, this, [this] {
    if (show_optical_flow) show_optical_flow();
  });
  connect(Command2, &QPushButton::clicked, this, [this] {
    if (show_calibration) show_calibration();
  });
  connect(Help_F, &QAction::triggered, this, &OSC::Help_F_Click);
  connect(About_P, &QAction::triggered, this, &OSC::About_P_Click);
  connect(abfly, &QAction::triggered, this, [this] {
    if (show_flyabout) show_flyabout();
  });
  connect(ExitC, &QAction::triggered, this, &OSC::ExitC_Click);
  connect(Command1, &QPushButton::clicked, this, &OSC::Command1_Click);
  connect(Command4, &QPushButton::clicked, this, &OSC::Command4_Click);
  connect(Command5, &QPushButton::clicked, this, [this] {
    if (show_big3D) show_big3D();
  });
}

}  // namespace tarvel::main_window
