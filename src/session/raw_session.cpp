/*
 * Runs the two raw-data menu flows around RawCapture. SaveHistory asks for a file and has
 * RawCapture write its kept history. ToggleRecording either stops the running recording or asks
 * for a file and starts a new one. Each result, with RawCapture's reason on failure, is logged
 * through Outcome. Write failures during a recording arrive by signal and are logged against
 * file_.
 */
#include "session/raw_session.h"

#include "session/file_dialogs.h"
#include "session/outcome.h"
#include "station/message_log.h"
#include "station/raw_capture.h"

namespace tarvel::session {
namespace {

const QString kCaptureFilter = QStringLiteral("原始数据 (*.tcap);;所有文件 (*)");
const QString kRecordJob = QStringLiteral("记录原始数据");

}  // namespace

RawSession::RawSession(station::RawCapture& raw, FileDialogs& dialogs, station::MessageLog& log,
                       QObject* parent)
    : QObject(parent), raw_(raw), dialogs_(dialogs), log_(log) {
  connect(&raw_, &station::RawCapture::recordingFailed, this, [this](const QString& why) {
    Outcome(log_).Failed(QStringLiteral("写入原始数据"), file_, why,
                         QStringLiteral("，记录仍在继续"));
  });
}

bool RawSession::recording() const {
  return raw_.recording();
}

void RawSession::SaveHistory() {
  const QString job = QStringLiteral("保存最近10分钟数据");
  const QString file =
      dialogs_.Save(FileKind::kCapture, {job, {}, QStringLiteral("tcap"), kCaptureFilter, {}},
                    QStringLiteral("last10min"));
  // An empty name ends the flow without a log line.
  if (file.isEmpty()) return;
  std::string reason;
  if (raw_.SaveHistory(PathOf(file), &reason)) {
    Outcome(log_).Done(job, file);
  } else {
    Outcome(log_).Failed(job, file, reason);
  }
}

void RawSession::ToggleRecording() {
  const Outcome outcome(log_);
  if (raw_.recording()) {
    std::string reason;
    const bool ok = raw_.StopRecording(&reason);
    if (ok) {
      outcome.Done(QStringLiteral("停止") + kRecordJob, file_);
    } else {
      outcome.Failed(QStringLiteral("写入原始数据"), file_, reason, QStringLiteral("，记录已停止"));
    }
    // Emitted whether or not the stop succeeded.
    emit recordingChanged(false);
    return;
  }
  const QString file = dialogs_.Save(
      FileKind::kCapture,
      {QStringLiteral("开始") + kRecordJob, {}, QStringLiteral("tcap"), kCaptureFilter, {}},
      QStringLiteral("raw"));
  if (file.isEmpty()) return;
  std::string reason;
  if (!raw_.StartRecording(PathOf(file), &reason)) {
    outcome.Failed(QStringLiteral("开始") + kRecordJob, file, reason);
    return;
  }
  // file_ changes only after a successful start, so a failed start leaves the earlier name for
  // later failure lines.
  file_ = file;
  outcome.Done(QStringLiteral("开始") + kRecordJob, file);
  emit recordingChanged(true);
}

}  // namespace tarvel::session
