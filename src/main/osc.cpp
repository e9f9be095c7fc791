#include "main/osc.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <utility>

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

const QColor kWaitingLedColor(255, 176, 0);  // amber: neither connected (green) nor off

using widgets::Decimal;
using widgets::Fixed;

// A scaled read-out: prefix, value "0.000" and unit; "--" when the resolution is 0, so a stored
// zero resolution never divides.
QString Scaled(const char* prefix, double raw, double resolution, const char* unit) {
  const QString value = resolution != 0 ? Fixed(raw / resolution, 3) : QStringLiteral("--");
  return QLatin1String(prefix) + value + QLatin1String(unit);
}

}  // namespace

OSC::OSC(station::Station& station, QSettings* view_memory, Clock plot_clock, QWidget* parent)
    : QMainWindow(parent), station_(station), MSComm(station.port), view_memory_(view_memory) {
  BuildControls(std::move(plot_clock));
  NameControls();
  widgets::RememberPlotView(*iPlotX1, view_memory_, QStringLiteral("plot"));
  // Read-outs change with every delivery; the screen shows them at most 20 times a second,
  // as often as the waveforms redraw.
  new widgets::PaintPacer(*this, 50);
  ConnectSignals();
  ConnectSession();
  // The rest waits for startup_init once the window is up.
  Timer6.SetEnabled(true);  // fires once at start-up and leaves the refresh idle
  Timer_Getdata.SetEnabled(true);
}

OSC::~OSC() = default;

void OSC::ConnectSignals() {
  connect(iSwitchLedX1, &widgets::SwitchLed::Switched, this, &OSC::iSwitchLedX1_Switched);
  connect(Command3, &QPushButton::clicked, this, &OSC::Command3_Click);
  connect(Command6, &QPushButton::clicked, iPlotX1, &widgets::WavePlot::FollowNewest);
  connect(plot_print_button, &QPushButton::clicked, iPlotX1, &widgets::WavePlot::ShowPrintPreview);
  connect(iPlotX1, &widgets::WavePlot::message, this, &OSC::Post);
  iPlotX1->SetSaveFileQuestion(station_.dialogs.Asker());
  for (int g = 0; g < 4; ++g) {
    connect(group_checks_[g], &QCheckBox::clicked, this, [this, g] { Check_Click(g); });
  }
  connect(&Timer_Getdata, &platform::Timer::tick, this, &OSC::Timer_Getdata_Tick);
  connect(&display_time, &platform::Timer::tick, this, &OSC::display_time_Tick);
  connect(&Timer6, &platform::Timer::tick, this, &OSC::Timer6_Tick);
  connect(&Timer1, &platform::Timer::tick, this, &OSC::Timer1_Tick);
  connect(&LED_Time, &platform::Timer::tick, this, &OSC::LED_Time_Tick);
  connect(&Timer2, &platform::Timer::tick, this, &OSC::Timer2_Tick);
  connect(&Timer3, &platform::Timer::tick, this, &OSC::Timer3_Tick);
  connect(&station_.player, &csvlog::CsvPlayer::rowPlayed, this, &OSC::ShowPlayedRow);
  connect(&station_.player, &csvlog::CsvPlayer::runningChanged, this, [this](bool running) {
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
  station::LinkSession* session = &station_.session;
  connect(session, &station::LinkSession::bytesArriving, this, [this] {
    // Re-armed by every delivery: 200 ms after the last one the refresh stops.
    Timer6.SetEnabled(true);
    Timer6.SetInterval(200);
  });
  connect(session, &station::LinkSession::frameReceived, this, &OSC::OnFrameReceived);
  connect(session, &station::LinkSession::imuFrame, this, &OSC::Decode_IMU);
  connect(session, &station::LinkSession::motionFrame, this, &OSC::Decode_Motion);
  connect(&station_.log, &station::MessageLog::posted, this, &OSC::Show_msg);
  connect(&station_.sender, &station::CommandSender::sent, this, &OSC::Send_LedON);
  connect(&station_.port_control, &session::PortControl::stateChanged, this, &OSC::ShowPortState);
  switch_led_color_ = iSwitchLedX1->LedColor();
}

void OSC::OnFrameReceived() {
  Rec_LedON();
  if (!display_time.Enabled()) display_time.SetEnabled(true);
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
  iPlotX1->AppendRow(0, std::array{yaw / plot_divisor, roll / plot_divisor, pitch / plot_divisor});
  Label19->setText(QStringLiteral("航向:") + yaw_text);
  Label20->setText(QStringLiteral("俯仰:") + pitch_text);
  Label21->setText(QStringLiteral("横滚:") + roll_text);
  station::Big3DFields& big3D = station_.big3D;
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
  iPlotX1->AppendRow(3, plotted);
  station::Big3DFields& big3D = station_.big3D;
  QString* shown[] = {&big3D.str_Xjiasudu,  &big3D.str_Yjiasudu,  &big3D.str_Zjiasudu,
                      &big3D.str_Xjiaosulv, &big3D.str_Yjiaosulv, &big3D.str_Zjiaosulv,
                      &big3D.str_Xcichang,  &big3D.str_Ycichang,  &big3D.str_Zcichang};
  for (std::size_t i = 0; i < texts.size(); ++i)
    *shown[i] = texts[i];
  const station::Resolutions& res = station_.resolutions;
  Label29->setText(Scaled("AX: ", raw[0], res.ACC_Resolution, " g"));
  Label30->setText(Scaled("AY: ", raw[1], res.ACC_Resolution, " g"));
  Label31->setText(Scaled("AZ: ", raw[2], res.ACC_Resolution, " g"));
  Label32->setText(Scaled("GX: ", raw[3], res.GYRO_Resolution, " dps"));
  Label33->setText(Scaled("GY: ", raw[4], res.GYRO_Resolution, " dps"));
  Label34->setText(Scaled("GZ: ", raw[5], res.GYRO_Resolution, " dps"));
}

void OSC::ShowPlayedRow(const csvlog::PlayedRow& row) {
  Label24->setText(QStringLiteral("正在回放 第") + QString::number(row.number) +
                   QStringLiteral("帧"));
  if (row.at_end) return;
  if (row.has_sensors) {
    MarkFresh(1);
    ShowSensorCounts(row.sensor_texts);
    ShowSensors(row.sensor_values, row.sensor_texts);
  }
  if (row.has_attitude) {
    const auto& v = row.attitude_values;
    const auto& t = row.attitude_texts;
    MarkFresh(0);
    // Played angles reach the plot as recorded.
    ShowAttitude(v[0], v[1], v[2], t[0], t[1], t[2], 1);
    ShowBarometer(v[3], t[3], v[4], t[4], t[5]);
  }
  Label1->setText(QStringLiteral("记录时间: ") + row.time);
}

// ---------------------------------------------------------------- refresh timers

void OSC::DrawAttitudeIndicator(const QString& roll_text, const QString& pitch_text) {
  Piczitai->SetImage(views::DrawAttitudeIndicator(roll_text.toStdString(), pitch_text.toStdString(),
                                                  views::kPiczitaiSize));
}

double OSC::GroupDivisor(int group) const {
  const int index = group_combos_[group]->currentIndex();
  return index >= 0 && index < static_cast<int>(wave_scale.size()) && wave_scale[index] != 0
             ? wave_scale[index]
             : 1.0;
}

void OSC::Check_Click(int group) {
  const bool visible = group_checks_[group]->isChecked();
  for (int channel = group * 3; channel < group * 3 + 3; ++channel) {
    iPlotX1->SetChannelVisible(channel, visible);
  }
}

void OSC::display_time_Tick() {
  station::TelemetryState& t = station_.telemetry;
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
  station::TelemetryState& t = station_.telemetry;
  Label22->setText(QString::number(t.imu_frame_count) + QStringLiteral(" 帧每秒"));
  t.imu_frame_count = 0;
}

// ---------------------------------------------------------------- port connection

void OSC::iSwitchLedX1_Switched() {
  station_.port_control.Switch();
}

// The switch shows what the status report found (or the wait for a lost device); the status
// bar shows the port's state at once.
void OSC::ShowPortState() {
  const session::PortControl& port = station_.port_control;
  const session::SwitchView& view = port.switch_view();
  iSwitchLedX1->SetCaption(view.caption);
  using Lamp = session::SwitchView::Lamp;
  iSwitchLedX1->SetLedColor(view.lamp == Lamp::kWaiting ? kWaitingLedColor : switch_led_color_);
  iSwitchLedX1->SetLedActive(view.lamp != Lamp::kOff);
  // The lever stands up while the port is wanted open, however that was asked for.
  iSwitchLedX1->setChecked(port.open_requested() || port.state() == session::PortState::kConnected);
  if (port.open_requested()) Label1->hide();  // the played row's time: live data follows
  ShowLinkState(station_.ticker.Snapshot());
}

// ---------------------------------------------------------------- start-up and shutdown

void OSC::Timer_Getdata_Tick() {
  startup_init();
  Timer_Getdata.SetEnabled(false);
}

void OSC::startup_init() {
  station_.recorder.motion_csv_part = csvlog::kNoSensorText;
  station_.session.ResetHeaderWatchdog();
  MSComm.DiscardBuffers();
  Timer1.SetEnabled(true);
  station_.ticker.Start();
  Combo1->setCurrentIndex(0);  // "1"
  Combo2->setCurrentIndex(6);  // "1/100"
  Combo3->setCurrentIndex(6);  // "1/100"
  Combo4->setCurrentIndex(2);  // "1/5"
  wave_scale = {1, 2, 5, 10, 20, 50, 100};
  Text_msg->clear();
  msg_count = 0;
  station_.session.port_open_requested = false;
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
  station_.board.Load();  // the port, its line and the resolutions from OSC.ini
  ShowPortState();
  RememberView();
  emit startedUp();
}

// The start-up step sets the attenuations and check boxes as the board's tools always have;
// the user's last choices are put back after it, and stored as the user changes them (the
// start-up's defaults are not a choice).
void OSC::RememberView() {
  if (!view_memory_) return;
  for (int g = 0; g < 4; ++g) {
    const QString attenuation = QStringLiteral("main/attenuation%1").arg(g + 1);
    const QString shown = QStringLiteral("main/show%1").arg(g + 1);
    bool ok = false;
    const int index = view_memory_->value(attenuation).toInt(&ok);
    if (ok && index >= 0 && index < group_combos_[g]->count())
      group_combos_[g]->setCurrentIndex(index);
    group_checks_[g]->setChecked(view_memory_->value(shown, true).toBool());
    Check_Click(g);
    connect(group_combos_[g], &QComboBox::activated, this,
            [this, attenuation](int i) { view_memory_->setValue(attenuation, i); });
    connect(group_checks_[g], &QCheckBox::clicked, this,
            [this, shown](bool on) { view_memory_->setValue(shown, on); });
  }
}

// Closing the main window ends the program, whatever other windows are open.
void OSC::closeEvent(QCloseEvent* event) {
  MSComm.Close();
  station_.recorder.Stop();
  station_.player.Stop();
  event->accept();
  EndProgram();
}

void OSC::EndProgram() {
  // Queued, so the close in progress finishes before the application closes its windows.
  QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                            Qt::QueuedConnection);
}

}  // namespace tarvel::main_window
