/*
 * Runs recording and playback of CSV logs around the recorder and player it is given. Choose leads
 * to Record through the kindWanted signal. Record and Play both clear the port and the other job
 * before asking for a file. A one-second timer flushes the recorder only while a recording runs,
 * and the recorder's failure callback reports against the last file started.
 */
#include "session/csv_session.h"

#include "log/csv_player.h"
#include "log/csv_recorder.h"
#include "session/file_dialogs.h"
#include "session/outcome.h"
#include "session/port_control.h"
#include "station/message_log.h"
#include "station/records.h"

namespace tarvel::session {
namespace {

const QString kCsvFilter = QStringLiteral("Log CSV Files (*.csv);;All Files (*)");

}  // namespace

CsvSession::CsvSession(csvlog::CsvRecorder& recorder, csvlog::CsvPlayer& player, PortControl& port,
                       FileDialogs& dialogs, const station::Resolutions& resolutions,
                       station::MessageLog& log, QObject* parent)
    : QObject(parent),
      recorder_(recorder),
      player_(player),
      port_(port),
      dialogs_(dialogs),
      resolutions_(resolutions),
      log_(log) {
  flush_.setObjectName(QStringLiteral("log_flush"));
  // Flush runs only while the timer is enabled, which Record does only after a successful start.
  connect(&flush_, &platform::Timer::tick, this, [this] { recorder_.Flush(); });
  recorder_.on_write_failure = [this](const std::string& reason) {
    // file_ is the last file that Start succeeded with, so the message names the log being
    // written.
    Outcome(log_).Failed(QStringLiteral("写入AHRS数据日志文件"), file_, reason,
                         QStringLiteral("，之后的数据仍会尝试写入"));
  };
}

// The recorder outlives the session (its last rows are written when it ends): it must not tell
// a session that is gone.
CsvSession::~CsvSession() {
  recorder_.on_write_failure = nullptr;
}

void CsvSession::Choose() {
  port_.Close();
  emit kindWanted();
}

void CsvSession::Record(int kind) {
  // The kind is narrowed to 16 bits for the recorder. The notes below treat any kind other than
  // attitude or sensor rows as both.
  recorder_.writewath = static_cast<std::int16_t>(kind);
  log_.Post(QStringLiteral("特别提示："));
  log_.Post(QStringLiteral("1. 创建的文件以CSV 格式保存，可以用Excel打开"));
  if (kind == csvlog::kAttitudeRows) {
    log_.Post(QStringLiteral("2. 只有角度帧 ReportIMU 的数据被保存"));
  } else if (kind == csvlog::kSensorRows) {
    log_.Post(QStringLiteral("2. 只有传感器帧 ReportMotion 的数据被保存"));
  } else {
    log_.Post(QStringLiteral("2. 传感器帧 ReportMotion 的数据和 角度帧 ReportIMU  都被保存"));
  }
  log_.Post(QStringLiteral("3. 保存的数据文件可以被回放，通过菜单 [打开数据]"));
  // Everything running stops before the dialog, so a cancel leaves neither recording nor playback
  // on.
  recorder_.Stop();
  flush_.SetEnabled(false);
  player_.Stop();
  // Proposes "ahrs_<date>_<time>.csv" in the folder last used for CSV logs.
  const QString file =
      dialogs_.Save(FileKind::kCsvLog,
                    {QStringLiteral("保存AHRS数据日志"), {}, QStringLiteral("csv"), kCsvFilter, {}},
                    QStringLiteral("ahrs"));
  if (file.isEmpty()) return;
  std::string reason;
  // The recorder is handed the resolutions in force at this moment.
  if (!recorder_.Start(PathOf(file), resolutions_.ACC_Resolution, resolutions_.GYRO_Resolution,
                       &reason)) {
    Outcome(log_).Failed(QStringLiteral("创建AHRS数据日志文件"), file, reason);
    // On failure file_ keeps its old value and the flush timer stays off.
    return;
  }
  file_ = file;
  log_.Post(QStringLiteral("AHRS数据日志文件: ") + ShownFile(file) + QStringLiteral(" 创建成功！"));
  flush_.SetEnabled(true);
}

void CsvSession::Play() {
  port_.Close();
  recorder_.Stop();
  flush_.SetEnabled(false);
  const QString file = dialogs_.Open(FileKind::kCsvLog,
                                     {QStringLiteral("打开AHRS数据文件"), {}, {}, kCsvFilter, {}});
  // A cancelled dialog still leaves the port closed and recording off.
  if (!file.isEmpty()) player_.Open(PathOf(file));
}

}  // namespace tarvel::session
