// OSC: the menus of recording telemetry to a CSV log and of playing one back, and the slot
// that shows a played row.

#include <QDir>
#include <QLabel>

#include "main/osc.h"
#include "platform/file_chooser.h"
#include "settings/program_places.h"

namespace tarvel::main_window {
namespace {

// One filter serves both the save and the open dialog, with "All Files" as the second choice.
const QString kCsvFilter = QStringLiteral("Log CSV Files (*.csv);;All Files (*)");

// Converts a path to the platform's separators for display, for example backslashes on Windows.
QString Shown(const QString& file) {
  return QDir::toNativeSeparators(file);
}

}  // namespace

// ---------------------------------------------------------------- recording

void OSC::savecsv_Click() {
  // The port is closed before the save dialog is requested; nothing opens if show_savewacth is
  // unset.
  ClosePort();
  if (show_savewacth) show_savewacth();
}

void OSC::savefi() {
  csvlog::CsvRecorder& recorder = station.recorder;
  const std::int16_t kind = recorder.writewath;
  Post(QStringLiteral("特别提示："));
  Post(QStringLiteral("1. 创建的文件以CSV 格式保存，可以用Excel打开"));
  // writewath picks the second hint line. Any value other than the two checked is described as
  // saving both frame types.
  if (kind == csvlog::kAttitudeRows) {
    Post(QStringLiteral("2. 只有角度帧 ReportIMU 的数据被保存"));
  } else if (kind == csvlog::kSensorRows) {
    Post(QStringLiteral("2. 只有传感器帧 ReportMotion 的数据被保存"));
  } else {
    Post(QStringLiteral("2. 传感器帧 ReportMotion 的数据和 角度帧 ReportIMU  都被保存"));
  }
  Post(QStringLiteral("3. 保存的数据文件可以被回放，通过菜单 [打开数据]"));
  // Recording and playback stop before the file is chosen, so cancelling the dialog leaves neither
  // running.
  recorder.Stop();
  station.player.Stop();
  const QString file =
      files_.SaveFileName({QStringLiteral("保存AHRS数据日志"), settings::FileDialogFolder(),
                           QStringLiteral("csv"), kCsvFilter});
  // An empty name means the dialog was cancelled.
  if (file.isEmpty()) return;
  std::string reason;
  const station::Resolutions& res = station.resolutions;
  // The current accelerometer and gyro resolutions are handed over when the recording starts. On
  // failure, reason holds the text that is posted.
  if (!recorder.Start(PathOf(file), res.ACC_Resolution, res.GYRO_Resolution, &reason)) {
    Post(QStringLiteral("AHRS数据日志文件: ") + Shown(file) +
             QStringLiteral(" 创建失败！原因: ") + QString::fromStdString(reason));
    return;
  }
  Post(QStringLiteral("AHRS数据日志文件: ") + Shown(file) + QStringLiteral(" 创建成功！"));
  // The flush timer is enabled only after a successful start.
  station.log_flush.SetEnabled(true);
}

// ---------------------------------------------------------------- playback

void OSC::opencsv_Click() {
  // The port is closed and recording stopped before the open dialog, whether or not a file is
  // chosen.
  ClosePort();
  station.recorder.Stop();
  const QString file = files_.OpenFileName(
      {QStringLiteral("打开AHRS数据文件"), settings::FileDialogFolder(), QString(), kCsvFilter});
  // Cancelling leaves the player as it was.
  if (!file.isEmpty()) station.player.Open(PathOf(file));
}

void OSC::ShowPlayedRow(const csvlog::PlayedRow& row) {
  Label24->setText(QStringLiteral("正在回放 第") + QString::number(row.number) +
                   QStringLiteral("帧"));
  // On the end row only the frame counter changes, and the record-time label keeps the last row's
  // time.
  if (row.at_end) return;
  if (row.has_sensors) {
    // Sensor rows mark 1 and attitude rows mark 0 before their values are shown.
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
  // Every row that is not the end row updates the record time, even one carrying neither sensors
  // nor attitude.
  Label1->setText(QStringLiteral("记录时间: ") + row.time);
}

}  // namespace tarvel::main_window
