#include "main/osc.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSettings>
#include <utility>

#include "main/instruments_panel.h"
#include "main/message_log_panel.h"
#include "main/port_panel.h"
#include "main/sensor_frames_panel.h"
#include "main/waveforms_panel.h"
#include "platform/serial_port.h"
#include "station/maker_addresses.h"
#include "widgets/number_texts.h"
#include "widgets/paint_pacer.h"
#include "widgets/panel_parts.h"

namespace tarvel::main_window {
namespace {

using widgets::Decimal;
using widgets::Fixed;

}  // namespace

OSC::OSC(station::Station& station, QSettings* view_memory, Clock plot_clock, QWidget* parent)
    : QMainWindow(parent), station_(station), view_memory_(view_memory) {
  Arrange(std::move(plot_clock));
  widgets::Name(
      {{&Timer_Getdata, "Timer_Getdata"}, {&display_time, "display_time"}, {&Timer6, "Timer6"}});
  // Read-outs change with every delivery; the screen shows them at most 20 times a second,
  // as often as the waveforms redraw.
  new widgets::PaintPacer(*this, 50);

  connect(&Timer_Getdata, &platform::Timer::tick, this, &OSC::Timer_Getdata_Tick);
  connect(&display_time, &platform::Timer::tick, this, &OSC::display_time_Tick);
  connect(&Timer6, &platform::Timer::tick, this, &OSC::Timer6_Tick);
  connect(&station_.player, &csvlog::CsvPlayer::rowPlayed, this, &OSC::ShowPlayedRow);
  station::LinkSession* session = &station_.session;
  connect(session, &station::LinkSession::bytesArriving, this, [this] {
    // Re-armed by every delivery: 200 ms after the last one the refresh stops.
    Timer6.SetEnabled(true);
    Timer6.SetInterval(200);
  });
  connect(session, &station::LinkSession::frameReceived, this, &OSC::OnFrameReceived);
  connect(session, &station::LinkSession::imuFrame, instruments_, &InstrumentsPanel::ShowFrame);
  connect(session, &station::LinkSession::motionFrame, this, [this](const link::MotionReport& m) {
    const std::array<int, 9> values = {m.acc_x,  m.acc_y, m.acc_z, m.gyro_x, m.gyro_y,
                                       m.gyro_z, m.mag_x, m.mag_y, m.mag_z};
    std::array<QString, 9> texts;
    for (std::size_t i = 0; i < values.size(); ++i)
      texts[i] = QString::number(values[i]);
    sensors_->ShowCounts(texts);
  });
  connect(sensors_, &SensorFramesPanel::calibrationWanted, this,
          [this] { Open(Window::kCalibration); });
  connect(sensors_, &SensorFramesPanel::resolutionsWanted, this,
          [this] { Open(Window::kResolutions); });
  connect(port_, &PortPanel::threeDWanted, this, [this] { Open(Window::k3D); });
  // The rest waits for the start-up once the window is up.
  Timer6.SetEnabled(true);  // fires once at start-up and leaves the refresh idle
  Timer_Getdata.SetEnabled(true);
}

OSC::~OSC() = default;

// ---------------------------------------------------------------- the live refresh

void OSC::OnFrameReceived() {
  if (!display_time.Enabled()) display_time.SetEnabled(true);
}

// The telemetry record has been filled by the station before this runs.
void OSC::display_time_Tick() {
  station::TelemetryState& t = station_.telemetry;
  if (t.imu_new) {
    t.imu_new = false;
    if (std::exchange(t.imu_after_gap, false)) waveforms_->BreakAttitude();
    ShowAttitude(t.yaw, t.roll, t.pitch, Fixed(t.yaw, 1), Fixed(t.roll, 1), Fixed(t.pitch, 1));
  }
  if (t.motion_new) {
    t.motion_new = false;
    if (std::exchange(t.motion_after_gap, false)) waveforms_->BreakSensors();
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

void OSC::ShowAttitude(double yaw, double roll, double pitch, const QString& yaw_text,
                       const QString& roll_text, const QString& pitch_text) {
  instruments_->ShowAttitude(yaw, roll, pitch, yaw_text, roll_text, pitch_text);
  // The plot keeps the angles as received and draws them at the attenuation, played or live.
  waveforms_->AppendAttitude(yaw, roll, pitch);
  station::Big3DFields& big3D = station_.big3D;
  big3D.Pitch = static_cast<float>(pitch);
  big3D.Roll = static_cast<float>(-roll);
  big3D.Yaw = static_cast<float>(yaw);
  big3D.str_pitch = pitch_text;
  big3D.str_roll = roll_text;
  big3D.str_yaw = yaw_text;
}

void OSC::ShowSensors(const std::array<double, 9>& raw, const std::array<QString, 9>& texts) {
  waveforms_->AppendSensors(raw);
  station::Big3DFields& big3D = station_.big3D;
  QString* shown[] = {&big3D.str_Xjiasudu,  &big3D.str_Yjiasudu,  &big3D.str_Zjiasudu,
                      &big3D.str_Xjiaosulv, &big3D.str_Yjiaosulv, &big3D.str_Zjiaosulv,
                      &big3D.str_Xcichang,  &big3D.str_Ycichang,  &big3D.str_Zcichang};
  for (std::size_t i = 0; i < texts.size(); ++i)
    *shown[i] = texts[i];
  sensors_->ShowScaled(raw);
}

void OSC::ShowPlayedRow(const csvlog::PlayedRow& row) {
  instruments_->ShowPlayedRow(row.number);
  if (row.at_end) return;
  if (row.has_sensors) {
    sensors_->ShowCounts(row.sensor_texts);
    ShowSensors(row.sensor_values, row.sensor_texts);
  }
  if (row.has_attitude) {
    const auto& v = row.attitude_values;
    const auto& t = row.attitude_texts;
    // Played angles reach the plot as recorded.
    ShowAttitude(v[0], v[1], v[2], t[0], t[1], t[2]);
    instruments_->ShowBarometer(v[3], t[3], v[4], t[4], t[5]);
  }
}

// ---------------------------------------------------------------- start-up and shutdown

void OSC::Timer_Getdata_Tick() {
  Timer_Getdata.SetEnabled(false);
  station_.recorder.motion_csv_part = csvlog::kNoSensorText;
  station_.session.ResetHeaderWatchdog();
  station_.port.DiscardBuffers();
  station_.ticker.Start();
  waveforms_->StartUp();
  log_->Reset();
  station_.session.port_open_requested = false;
  instruments_->Reset();
  sensors_->Reset();

  Post(QStringLiteral("AHRS Voranta Flight V2.8 启动成功!"));
  Post(QStringLiteral("--------    开始    --------"));
  Post(QStringLiteral("--1. 检查串口设备是否正确 --"));
  Post(QStringLiteral("--2. 点击 打开端口按钮接收数据"));
  Post(QStringLiteral("--") + QLatin1String(station::kShopAddress) + QStringLiteral("--"));
  Post(QStringLiteral("最新版本的软件 到") + QLatin1String(station::kSiteHost) +
       QStringLiteral(" 下载"));
  station_.board.Load();  // the port, its line and the resolutions from OSC.ini
  port_->ShowPortState();
  ShowLinkState(station_.ticker.Snapshot());
  emit startedUp();
}

// Closing the main window ends the program, whatever other windows are open.
void OSC::closeEvent(QCloseEvent* event) {
  station_.port.Close();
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
