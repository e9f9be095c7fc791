#include "main/osc.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <utility>

#include "format/system_error.h"
#include "platform/file_chooser.h"
#include "settings/ini_file.h"
#include "settings/program_places.h"
#include "settings/startup_settings.h"
#include "station/maker_addresses.h"
#include "views/attitude_indicator.h"
#include "views/attitude_indicator_view.h"
#include "widgets/compass.h"
#include "widgets/diamond_led.h"
#include "widgets/label_instrument.h"
#include "widgets/led_bar.h"
#include "widgets/number_texts.h"
#include "widgets/paint_pacer.h"
#include "widgets/rect_led.h"
#include "widgets/switch_led.h"
#include "widgets/thermometer.h"
#include "widgets/wave_plot.h"

namespace tarvel::main_window {
namespace {

using widgets::Decimal;
using widgets::Fixed;

// A scaled read-out: prefix, value "0.000" and unit; "--" when the resolution is 0, so a stored
// zero resolution never divides.
QString Scaled(const char* prefix, double raw, double resolution, const char* unit) {
  const QString value = resolution != 0 ? Fixed(raw / resolution, 3) : QStringLiteral("--");
  return QLatin1String(prefix) + value + QLatin1String(unit);
}

}  // namespace

OSC::OSC(station::Station& shared, std::filesystem::path ini_path, platform::FileChooser& files,
         Clock plot_clock, QWidget* parent)
    : QMainWindow(parent),
      station(shared),
      MSComm(shared.port),
      ini_path_(std::move(ini_path)),
      files_(files) {
  BuildControls(std::move(plot_clock));
  // Read-outs change with every delivery; the screen shows them at most 20 times a second,
  // as often as the waveforms redraw.
  new widgets::PaintPacer(*this, 50);
  ConnectSignals();
  ConnectSession();
  // Creation presets; the rest waits for startup_init once the window is up.
  station.resolutions = {settings::kDefaultAccResolution, settings::kDefaultGyroResolution};
  Timer6.SetEnabled(true);  // fires once at start-up and leaves the refresh idle
  Timer_Getdata.SetEnabled(true);
}

OSC::~OSC() = default;

void OSC::ConnectSignals() {
  connect(iSwitchLedX1, &widgets::SwitchLed::Switched, this, &OSC::iSwitchLedX1_Switched);
  connect(Command3, &QPushButton::clicked, this, &OSC::Command3_Click);
  connect(Command6, &QPushButton::clicked, this, &OSC::Command6_Click);
  connect(plot_print_button, &QPushButton::clicked, iPlotX1, &widgets::WavePlot::ShowPrintPreview);
  connect(iPlotX1, &widgets::WavePlot::message, this, &OSC::Post);
  iPlotX1->SetSaveFileQuestion([this](const widgets::SaveFileQuestion& q) {
    return files_.SaveFileName({q.title, settings::FileDialogFolder(), q.default_suffix, q.filter});
  });
  for (int g = 0; g < 4; ++g) {
    connect(group_checks_[g], &QCheckBox::clicked, this, [this, g] { Check_Click(g); });
  }
  connect(&Timer_Getdata, &platform::Timer::tick, this, &OSC::Timer_Getdata_Tick);
  connect(&display_time, &platform::Timer::tick, this, &OSC::display_time_Tick);
  connect(&Timer6, &platform::Timer::tick, this, &OSC::Timer6_Tick);
  connect(&Timer1, &platform::Timer::tick, this, &OSC::Timer1_Tick);
  connect(&Timer4, &platform::Timer::tick, this, &OSC::Timer4_Tick);
  connect(&LED_Time, &platform::Timer::tick, this, &OSC::LED_Time_Tick);
  connect(&Timer2, &platform::Timer::tick, this, &OSC::Timer2_Tick);
  connect(&Timer3, &platform::Timer::tick, this, &OSC::Timer3_Tick);
  connect(&station.player, &csvlog::CsvPlayer::rowPlayed, this, &OSC::ShowPlayedRow);
  connect(&station.player, &csvlog::CsvPlayer::runningChanged, this, [this](bool running) {
    if (running) Label1->show();
  });
}

// ---------------------------------------------------------------- message log and lamps

void OSC::Show_msg(const QString& str) {
  msg_count = static_cast<std::int16_t>(msg_count + 1);
  // Appending keeps the cost of a line constant however long the run; the box drops its oldest
  // lines beyond kMaxLogLines.
  if (Text_msg->document()->isEmpty()) {
    Text_msg->setPlainText(QString::number(msg_count) + QStringLiteral(":  ") + str);
  } else {
    Text_msg->appendPlainText(QStringLiteral(">  ") + str);
  }
  Text_msg->moveCursor(QTextCursor::End);
  Msg_Led->SetActive(true);
  LED_Time.SetInterval(400);
  LED_Time.SetEnabled(true);
}

void OSC::Command3_Click() {
  Text_msg->setPlainText(QStringLiteral("Clear...."));
}

void OSC::LED_Time_Tick() {
  LED_Time.SetEnabled(false);
  Msg_Led->SetActive(false);
}

void OSC::Rec_LedON() {
  iLedRectangleX1->SetActive(true);
  Timer2.SetInterval(300);
  Timer2.SetEnabled(true);
}

void OSC::Timer2_Tick() {
  Timer2.SetEnabled(false);
  iLedRectangleX1->SetActive(false);
}

void OSC::Send_LedON() {
  iLedRectangleX2->SetActive(true);
  Timer3.SetInterval(200);
  Timer3.SetEnabled(true);
}

void OSC::Timer3_Tick() {
  iLedRectangleX2->SetActive(false);
  Timer3.SetEnabled(false);
}

// ---------------------------------------------------------------- receive path

void OSC::ConnectSession() {
  station::LinkSession* session = &station.session;
  connect(session, &station::LinkSession::bytesArriving, this, [this] {
    // Re-armed by every delivery: 200 ms after the last one the refresh stops.
    Timer6.SetEnabled(true);
    Timer6.SetInterval(200);
  });
  connect(session, &station::LinkSession::frameReceived, this, &OSC::OnFrameReceived);
  connect(session, &station::LinkSession::imuFrame, this, &OSC::Decode_IMU);
  connect(session, &station::LinkSession::motionFrame, this, &OSC::Decode_Motion);
  connect(session, &station::LinkSession::checksumError, this, &OSC::OnChecksumError);
  connect(session, &station::LinkSession::headerMissing, this, &OSC::OnHeaderMissing);
  connect(session, &station::LinkSession::overflowed, this, &OSC::OnOverflow);
  connect(session, &station::LinkSession::deviceLost, this, &OSC::OnDeviceLost);
  connect(session, &station::LinkSession::portClosed, this, &OSC::ArmStatusReport);
  connect(&station.log, &station::MessageLog::posted, this, &OSC::Show_msg);
  connect(&station.sender, &station::CommandSender::sent, this, &OSC::Send_LedON);
  connect(&station.raw, &station::RawCapture::recordingFailed, this, [this](const QString& why) {
    Post(QStringLiteral("原始数据写入失败: ") + why + QStringLiteral("，记录仍在继续"));
  });
  ConnectReconnect();
}

void OSC::OnFrameReceived() {
  Rec_LedON();
  if (!display_time.Enabled()) display_time.SetEnabled(true);
}

void OSC::OnOverflow() {
  Post(QStringLiteral("缓冲区 溢出!"));
}

void OSC::OnDeviceLost(const QString& reason) {
  // The port is already closed; the session's close path follows and arms the status report,
  // which then shows the closed port.
  Post(QStringLiteral("串口设备 %1 已断开 (%2),端口已关闭").arg(PortDisplayName(), reason));
}

void OSC::OnChecksumError() {
  Post(QStringLiteral("校验失败,数据包中存在误码字节,请检查连接线或更换转接器."));
}

void OSC::OnHeaderMissing() {
  Post(QStringLiteral("接收到的数据中,没有找到帧头 A5 5A .可能原因:"));
  Post(QStringLiteral("1. 数据没有按协议发送,相关的协议说明，见本软件的压缩包内"));
  Post(QStringLiteral("2. 选择错误的端口 或者错误的波特率"));
  Post(QStringLiteral("3. 数据转换电路异常,不能可靠传送数据"));
}

// The telemetry record has been filled by the station before these run.
void OSC::Decode_IMU(const link::ImuReport& imu) {
  ShowBarometer(imu.altitude, Fixed(imu.altitude, 1), imu.temperature, Fixed(imu.temperature, 1),
                QString::number(imu.pressure_pa()));
  Label24->setText(QStringLiteral("姿态解算:") + QString::number(imu.solution_rate) +
                   QStringLiteral(" 次每秒"));
  iLedRectangleX3->Toggle();
  Label5->setText(QStringLiteral("Roll:") + Fixed(imu.roll, 1));
  Label6->setText(QStringLiteral("Pitch:") + Fixed(imu.pitch, 1));
}

void OSC::Decode_Motion(const link::MotionReport& motion) {
  const std::array<int, 9> values = {motion.acc_x,  motion.acc_y,  motion.acc_z,
                                     motion.gyro_x, motion.gyro_y, motion.gyro_z,
                                     motion.mag_x,  motion.mag_y,  motion.mag_z};
  std::array<QString, 9> texts;
  for (std::size_t i = 0; i < values.size(); ++i)
    texts[i] = QString::number(values[i]);
  ShowSensorCounts(texts);
}

// ---------------------------------------------------------------- shown live and played

void OSC::ShowBarometer(double altitude, const QString& altitude_text, double temperature,
                        const QString& temperature_text, const QString& pressure_text) {
  iLedBarX1->SetPosition(altitude);
  Label3->setText(altitude_text + QStringLiteral("m"));
  Label16->setText(QStringLiteral("高度:") + altitude_text + QStringLiteral("m"));
  iThermometerX1->SetPosition(temperature);
  Label17->setText(QStringLiteral("温度:") + temperature_text + QStringLiteral("度"));
  iLabelX1->SetCaption(temperature_text + QStringLiteral("C"));
  Label18->setText(QStringLiteral("气压:") + pressure_text + QStringLiteral("Pa"));
}

void OSC::ShowSensorCounts(const std::array<QString, 9>& texts) {
  static constexpr std::array<const char*, 9> kPrefix = {
      " AX:", " AY:", " AZ:", " GX:", " GY:", " GZ:", " MX:", " MY:", " MZ:"};
  for (std::size_t i = 0; i < texts.size(); ++i)
    raw_labels_[i]->setText(QLatin1String(kPrefix[i]) + texts[i]);
}

void OSC::ShowAttitude(double yaw, double roll, double pitch, const QString& yaw_text,
                       const QString& roll_text, const QString& pitch_text, double plot_divisor) {
  DrawAttitudeIndicator(Decimal(-roll), Decimal(pitch));
  iCompassX1->SetHeading(yaw);
  PlotAppend(0, std::array{yaw / plot_divisor, roll / plot_divisor, pitch / plot_divisor});
  Label19->setText(QStringLiteral("航向:") + yaw_text);
  Label20->setText(QStringLiteral("俯仰:") + pitch_text);
  Label21->setText(QStringLiteral("横滚:") + roll_text);
  station::Big3DFields& big3D = station.big3D;
  big3D.Pitch = static_cast<float>(pitch);
  big3D.Roll = static_cast<float>(-roll);
  big3D.Yaw = static_cast<float>(yaw);
  big3D.str_pitch = pitch_text;
  big3D.str_roll = roll_text;
  big3D.str_yaw = yaw_text;
}

void OSC::ShowSensors(const std::array<double, 9>& raw, const std::array<QString, 9>& texts) {
  std::array<double, 9> plotted;
  for (int channel = 3; channel < 12; ++channel) {
    plotted[static_cast<std::size_t>(channel - 3)] =
        raw[static_cast<std::size_t>(channel - 3)] / GroupDivisor(channel / 3);
  }
  PlotAppend(3, plotted);
  station::Big3DFields& big3D = station.big3D;
  QString* shown[] = {&big3D.str_Xjiasudu,  &big3D.str_Yjiasudu,  &big3D.str_Zjiasudu,
                      &big3D.str_Xjiaosulv, &big3D.str_Yjiaosulv, &big3D.str_Zjiaosulv,
                      &big3D.str_Xcichang,  &big3D.str_Ycichang,  &big3D.str_Zcichang};
  for (std::size_t i = 0; i < texts.size(); ++i)
    *shown[i] = texts[i];
  const station::Resolutions& res = station.resolutions;
  Label29->setText(Scaled("AX: ", raw[0], res.ACC_Resolution, " g"));
  Label30->setText(Scaled("AY: ", raw[1], res.ACC_Resolution, " g"));
  Label31->setText(Scaled("AZ: ", raw[2], res.ACC_Resolution, " g"));
  Label32->setText(Scaled("GX: ", raw[3], res.GYRO_Resolution, " dps"));
  Label33->setText(Scaled("GY: ", raw[4], res.GYRO_Resolution, " dps"));
  Label34->setText(Scaled("GZ: ", raw[5], res.GYRO_Resolution, " dps"));
}

// ---------------------------------------------------------------- refresh timers

void OSC::DrawAttitudeIndicator(const QString& roll_text, const QString& pitch_text) {
  Piczitai->SetImage(views::DrawAttitudeIndicator(roll_text.toStdString(), pitch_text.toStdString(),
                                                  views::kPiczitaiSize));
}

void OSC::PlotAppend(int first_channel, std::span<const double> values) {
  iPlotX1->AppendRow(first_channel, values);
}

double OSC::GroupDivisor(int group) const {
  const int index = group_combos_[group]->currentIndex();
  return index >= 0 && index < static_cast<int>(wave_scale.size()) && wave_scale[index] != 0
             ? wave_scale[index]
             : 1.0;
}

void OSC::Command6_Click() {
  iPlotX1->FollowNewest();
}

void OSC::Check_Click(int group) {
  const bool visible = group_checks_[group]->isChecked();
  for (int channel = group * 3; channel < group * 3 + 3; ++channel) {
    iPlotX1->SetChannelVisible(channel, visible);
  }
}

void OSC::display_time_Tick() {
  station::TelemetryState& t = station.telemetry;
  if (t.imu_new) {
    t.imu_new = false;
    if (std::exchange(t.imu_after_gap, false)) iPlotX1->Break(0, 3);
    MarkFresh(0);
    ShowAttitude(t.yaw, t.roll, t.pitch, Fixed(t.yaw, 1), Fixed(t.roll, 1), Fixed(t.pitch, 1),
                 GroupDivisor(0));
  }
  if (t.motion_new) {
    t.motion_new = false;
    if (std::exchange(t.motion_after_gap, false)) iPlotX1->Break(3, 9);
    MarkFresh(1);
    const std::array<double, 9> raw = {t.acc_x,  t.acc_y, t.acc_z, t.gyro_x, t.gyro_y,
                                       t.gyro_z, t.mag_x, t.mag_y, t.mag_z};
    std::array<QString, 9> texts;
    for (std::size_t i = 0; i < raw.size(); ++i)
      texts[i] = Decimal(raw[i]);
    ShowSensors(raw, texts);
  }
}

void OSC::Timer6_Tick() {
  display_time.SetEnabled(false);
  Timer6.SetEnabled(false);
}

void OSC::Timer1_Tick() {
  station::TelemetryState& t = station.telemetry;
  Label22->setText(QString::number(t.imu_frame_count) + QStringLiteral(" 帧每秒"));
  t.imu_frame_count = 0;
}

// ---------------------------------------------------------------- port connection

QString OSC::PortDisplayName() const {
  if (MSComm.IsReplay()) return QStringLiteral("回放");
  return QString::fromStdString(MSComm.port().DisplayName());
}

void OSC::iSwitchLedX1_Switched() {
  if (station.reconnect.StopWaiting()) return;  // the user turned it off while it waited
  if (!MSComm.IsOpen()) {
    OpenPort();
  } else {
    Post(QStringLiteral("断开连接 ..."));
    station.session.ClosePort();
  }
}

void OSC::OpenPort() {
  if (MSComm.IsOpen()) return;
  MSComm.Open();  // a missing or busy port stays closed; the status report tells
  station.reconnect.RememberDevice();
  Post(QStringLiteral("正在打开端口 ..."));
  station.session.port_open_requested = true;
  Label1->hide();
  ArmStatusReport();
  ResetReceiver();
  ShowLinkState();
}

void OSC::ArmStatusReport() {
  Timer4.SetInterval(200);
  Timer4.SetEnabled(true);
}

void OSC::Timer4_Tick() {
  if (ShowReconnectWaiting()) {  // closed, but not for good: the log has said why
    Timer4.SetEnabled(false);
    return;
  }
  const QString name = PortDisplayName();
  if (MSComm.IsOpen()) {
    iSwitchLedX1->SetCaption(QStringLiteral("端口已打开"));
    port_settings_text = MSComm.SettingsText();
    Post(name + QStringLiteral("--") + port_settings_text);
    Post(QStringLiteral("端口打开成功 ..."));
    iSwitchLedX1->SetLedActive(true);
  } else {
    iSwitchLedX1->SetCaption(QStringLiteral("端口已关闭"));
    if (station.session.port_open_requested) {
      ShowOpenFailure();
    } else {
      Post(QStringLiteral("已关闭 ") + name + QStringLiteral(" 端口"));
    }
    iSwitchLedX1->SetLedActive(false);
  }
  Timer4.SetEnabled(false);
}

void OSC::ShowOpenFailure() {
  // The device's own name: a numbered port is /dev/ttyS0 on Linux, not "COM1".
  const QString name =
      MSComm.IsReplay() ? PortDisplayName() : QString::fromStdString(MSComm.port().SystemName());
  Post(QStringLiteral("端口打开失败 ...可能原因:"));
  Post(QStringLiteral("1. ") + name + QStringLiteral(" 不存在"));
  Post(QStringLiteral("2. ") + name + QStringLiteral(" 已被其他的程序占用"));
  const std::error_code why = MSComm.OpenError();
  if (!why) return;
  Post(QStringLiteral("系统给出的原因: ") +
           QString::fromStdString(format::SystemErrorText(why)));
#ifndef Q_OS_WIN
  // Serial devices belong to the group dialout, which a new user is not in.
  if (why == std::errc::permission_denied || why == std::errc::operation_not_permitted) {
    Post(
        QStringLiteral("请把当前用户加入 dialout 组: sudo usermod -aG dialout $USER ，"
                       "然后注销并重新登录"));
  }
#endif
}

void OSC::ClosePort() {
  // A port waiting to be reopened is as good as open: recording, playback and the port
  // settings want it to stay closed until the user opens it.
  if (station.reconnect.StopWaiting()) return;
  if (!MSComm.IsOpen()) return;
  Post(QStringLiteral("断开连接 ..."));
  station.session.ClosePort();
}

// ---------------------------------------------------------------- start-up and shutdown

void OSC::Timer_Getdata_Tick() {
  startup_init();
  Timer_Getdata.SetEnabled(false);
}

void OSC::startup_init() {
  station.recorder.motion_csv_part = csvlog::kNoSensorText;
  station.session.ResetHeaderWatchdog();
  MSComm.DiscardBuffers();
  Timer1.SetEnabled(true);
  Timer_status.SetEnabled(true);
  Combo1->setCurrentIndex(0);  // "1"
  Combo2->setCurrentIndex(6);  // "1/100"
  Combo3->setCurrentIndex(6);  // "1/100"
  Combo4->setCurrentIndex(2);  // "1/5"
  wave_scale = {1, 2, 5, 10, 20, 50, 100};
  Text_msg->clear();
  msg_count = 0;
  const settings::StartupSettings stored =
      settings::ResolveStartupSettings([this](std::string_view key) {
        return settings::ReadIniValue(settings::kIniSection, key, ini_path_);
      });
  MSComm.SetPort(stored.port);
  MSComm.SetLineSettings(stored.line_settings.Text());
  station.resolutions = {stored.acc_resolution, stored.gyro_resolution};
  station.session.port_open_requested = false;
  ShowLinkState();
  DrawAttitudeIndicator(QStringLiteral("0"), QStringLiteral("0"));
  const QString zero = Fixed(0, 1);
  Label29->setText(QStringLiteral("AX: ") + zero + QStringLiteral(" g"));
  Label30->setText(QStringLiteral("AY: ") + zero + QStringLiteral(" g"));
  Label31->setText(QStringLiteral("AZ: ") + zero + QStringLiteral(" g"));
  Label32->setText(QStringLiteral("GX: ") + zero + QStringLiteral(" dps"));
  Label33->setText(QStringLiteral("GY: ") + zero + QStringLiteral(" dps"));
  Label34->setText(QStringLiteral("GZ: ") + zero + QStringLiteral(" dps"));

  Post(QStringLiteral("AHRS Voranta Flight V2.8 启动成功!"));
  Post(QStringLiteral("--------    开始    --------"));
  Post(QStringLiteral("--1. 检查串口设备是否正确 --"));
  Post(QStringLiteral("--2. 点击 打开端口按钮接收数据"));
  Post(QStringLiteral("--") + QLatin1String(station::kShopAddress) + QStringLiteral("--"));
  Post(QStringLiteral("最新版本的软件 到") + QLatin1String(station::kSiteHost) +
           QStringLiteral(" 下载"));
  if (const std::string problem = settings::IniReadProblem(ini_path_, settings::kIniSection);
      !problem.empty())
    Post(QString::fromStdString(problem));
  for (const std::string& line : stored.ignored)
    Post(QString::fromStdString(line));
  if (const std::error_code why = settings::IniWriteProblem(ini_path_);
      why && !station.settings_not_saved_told) {
    station.settings_not_saved_told = true;
    Post(QString::fromStdString(settings::NotSavedLine(ini_path_, why)));
  }
  if (after_startup) after_startup();
}

// Closing the main window ends the program, whatever other windows are open.
void OSC::closeEvent(QCloseEvent* event) {
  MSComm.Close();
  station.recorder.Stop();
  station.player.Stop();
  event->accept();
  EndProgram();
}

void OSC::EndProgram() {
  // Queued, so the close in progress finishes before the application closes its windows.
  QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                            Qt::QueuedConnection);
}

}  // namespace tarvel::main_window
