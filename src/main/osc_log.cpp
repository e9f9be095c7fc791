// OSC: recording telemetry to a CSV log and playing one back into the displays.

#include <QDir>
#include <QLabel>
#include <QStringDecoder>

#include "fileio/file_io.h"
#include "format/lenient_number.h"
#include "log/play_line.h"
#include "main/osc.h"
#include "platform/file_chooser.h"
#include "settings/program_places.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvel::main_window {
namespace {

const QString kCsvFilter = QStringLiteral("Log CSV Files (*.csv);;All Files (*)");

QString Shown(const QString& file) {
  return QDir::toNativeSeparators(file);
}

QString FromGb18030(const std::string& bytes) {
#ifdef _WIN32
  // Qt on Windows is built without ICU and has no GB18030 decoder; Windows has its own. Where
  // the system lacks GB18030 (Wine), its GBK subset (936) still reads every common character.
  const UINT code_page = IsValidCodePage(54936) ? 54936 : 936;
  const int size = static_cast<int>(bytes.size());
  QString text(MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0),
               Qt::Uninitialized);
  MultiByteToWideChar(code_page, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()),
                      static_cast<int>(text.size()));
  return text;
#else
  static QStringDecoder decoder("GB18030", QStringDecoder::Flag::Stateless);
  return decoder.decode(QByteArrayView(bytes));
#endif
}

}  // namespace

// ---------------------------------------------------------------- recording

void OSC::savecsv_Click() {
  ClosePort();
  if (show_savewacth) show_savewacth();
}

void OSC::savefi() {
  const std::int16_t kind = recorder.writewath;
  Show_msg(QStringLiteral("特别提示："));
  Show_msg(QStringLiteral("1. 创建的文件以CSV 格式保存，可以用Excel打开"));
  if (kind == csvlog::kAttitudeRows) {
    Show_msg(QStringLiteral("2. 只有角度帧 ReportIMU 的数据被保存"));
  } else if (kind == csvlog::kSensorRows) {
    Show_msg(QStringLiteral("2. 只有传感器帧 ReportMotion 的数据被保存"));
  } else {
    Show_msg(QStringLiteral("2. 传感器帧 ReportMotion 的数据和 角度帧 ReportIMU  都被保存"));
  }
  Show_msg(QStringLiteral("3. 保存的数据文件可以被回放，通过菜单 [打开数据]"));
  recorder.Stop();
  EndPlayback();
  const QString file =
      files_.SaveFileName({QStringLiteral("保存AHRS数据日志"), settings::FileDialogFolder(),
                           QStringLiteral("csv"), kCsvFilter});
  if (file.isEmpty()) return;
  std::string reason;
  const station::Resolutions& res = station.resolutions;
  if (!recorder.Start(PathOf(file), res.ACC_Resolution, res.GYRO_Resolution, &reason)) {
    Show_msg(QStringLiteral("AHRS数据日志文件: ") + Shown(file) +
             QStringLiteral(" 创建失败！原因: ") + QString::fromStdString(reason));
    return;
  }
  Show_msg(QStringLiteral("AHRS数据日志文件: ") + Shown(file) + QStringLiteral(" 创建成功！"));
  log_flush.SetEnabled(true);
}

// ---------------------------------------------------------------- playback

void OSC::opencsv_Click() {
  ClosePort();
  recorder.Stop();
  const QString file = files_.OpenFileName(
      {QStringLiteral("打开AHRS数据文件"), settings::FileDialogFolder(), QString(), kCsvFilter});
  if (file.isEmpty()) return;
  csvlog::PlaybackFile& log = playback;
  // A file that cannot be opened leaves a playback in progress as it was.
  std::string reason;
  if (!log.Open(PathOf(file), &reason)) {
    Show_msg(QStringLiteral("打开AHRS数据日志文件: ") + Shown(file) +
             QStringLiteral(" 打开失败！原因: ") +
             (reason == fileio::kNotARegularFile ? platform::NotARegularFileReason()
                                                 : QString::fromStdString(reason)));
    return;
  }
  Show_msg(QStringLiteral("打开AHRS数据日志文件: ") + Shown(file) + QStringLiteral(" 成功！"));
  if (log.play_field_max() == 0) {
    Show_msg(QStringLiteral("这不是一个有效的AHRS数据日志文件！ "));
    EndPlayback();
    return;
  }
  play_line_count = 0;
  playback_paused_ = false;
  ApplyPace();
  Timer5.SetEnabled(true);
  Label1->show();
  if (playback_running) playback_running(true);
}

void OSC::ApplyPace() {
  Timer5.SetInterval(csvlog::PaceOf(playback_speed_).interval_ms);
}

void OSC::Timer5_Tick() {
  const int rows = csvlog::PaceOf(playback_speed_).rows_per_tick;
  for (int i = 0; i < rows && Timer5.Enabled(); ++i)
    PlayNextRow();
}

void OSC::PlayNextRow() {
  ++play_line_count;
  Label24->setText(QStringLiteral("正在回放 第") + QString::number(play_line_count) +
                   QStringLiteral("帧"));
  std::string line;
  if (!playback.ReadRow(&line)) {
    Show_msg(QStringLiteral("装载AHRS数据 ") + QStringLiteral(" 完成！"));
    EndPlayback();
    return;
  }
  switch (csvlog::KindOfFieldMax(playback.play_field_max())) {
    case csvlog::LineKind::kAttitude: play_imu_line(line); break;
    case csvlog::LineKind::kSensor: play_motion_line(line); break;
    case csvlog::LineKind::kCombined: play_both_line(line); break;
  }
}

void OSC::EndPlayback() {
  const bool was_playing = playback.is_open();
  Timer5.SetEnabled(false);
  playback.Close();
  playback_paused_ = false;
  if (was_playing && playback_running) playback_running(false);
}

QString OSC::PlayedText(const std::string& bytes) const {
  if (playback.encoding() == csvlog::TextEncoding::kUtf8) return QString::fromUtf8(bytes);
  return FromGb18030(bytes);
}

// Columns 1 to 6: yaw, roll, pitch, altitude, temperature, pressure in Pa.
void OSC::ShowPlayedAttitude(const std::array<std::string, 6>& t) {
  const auto value = [](const std::string& text) { return format::ParseLeadingNumber(text); };
  ShowAttitude(value(t[0]), value(t[1]), value(t[2]), PlayedText(t[0]), PlayedText(t[1]),
               PlayedText(t[2]), 1);
  ShowBarometer(value(t[3]), PlayedText(t[3]), value(t[4]), PlayedText(t[4]), PlayedText(t[5]));
}

void OSC::ShowPlayedSensors(const std::array<std::string, 9>& t) {
  std::array<double, 9> values;
  std::array<QString, 9> texts;
  for (std::size_t i = 0; i < t.size(); ++i) {
    values[i] = format::ParseLeadingNumber(t[i]);
    texts[i] = PlayedText(t[i]);
  }
  ShowSensorCounts(texts);
  ShowSensors(values, texts);
}

void OSC::play_imu_line(const std::string& line) {
  const csvlog::PlayRow row = csvlog::PlayLine(csvlog::LineKind::kAttitude, line);
  ShowPlayedAttitude(row.attitude);
  Label1->setText(QStringLiteral("记录时间: ") + PlayedText(row.time));
}

void OSC::play_motion_line(const std::string& line) {
  const csvlog::PlayRow row = csvlog::PlayLine(csvlog::LineKind::kSensor, line);
  ShowPlayedSensors(row.sensors);
  Label1->setText(QStringLiteral("记录时间: ") + PlayedText(row.time));
}

void OSC::play_both_line(const std::string& line) {
  const csvlog::PlayRow row = csvlog::PlayLine(csvlog::LineKind::kCombined, line);
  ShowPlayedSensors(row.sensors);
  ShowPlayedAttitude(row.attitude);
  Label1->setText(QStringLiteral("记录时间: ") + PlayedText(row.time));
}

// ---------------------------------------------------------------- the playback bar

void OSC::PausePlayback(bool paused) {
  if (!playback.is_open()) return;
  playback_paused_ = paused;
  Timer5.SetEnabled(!paused);
}

void OSC::SetPlaybackSpeed(double speed) {
  if (!(speed > 0)) return;
  playback_speed_ = speed;
  ApplyPace();
}

void OSC::JumpToRow(std::int64_t row) {
  if (!playback.is_open() || !playback.SeekRow(row)) return;
  play_line_count = static_cast<std::int32_t>(row - 1);
  PlayNextRow();
}

void OSC::StepRow(int rows) {
  if (!playback.is_open() || !playback_paused_) return;
  if (rows > 0) {
    PlayNextRow();
  } else if (play_line_count > 1) {
    JumpToRow(play_line_count - 1);
  }
}

}  // namespace tarvel::main_window
