#include "session/replay_session.h"

#include "capture/capture_file.h"
#include "fileio/file_io.h"
#include "platform/file_reason.h"
#include "platform/replay_serial_port.h"
#include "session/file_dialogs.h"
#include "session/outcome.h"
#include "session/port_control.h"
#include "station/message_log.h"

namespace tarvel::session {
namespace {

const QString kJob = QStringLiteral("回放原始数据");

}  // namespace

ReplaySession::ReplaySession(platform::ReplaySerialPort* replay, UseReplay use_replay,
                             PortControl& port, FileDialogs& dialogs, station::MessageLog& log,
                             QObject* parent)
    : QObject(parent),
      replay_(replay),
      use_replay_(std::move(use_replay)),
      port_(port),
      dialogs_(dialogs),
      log_(log) {
  if (!replay_) return;
  using platform::ReplaySerialPort;
  connect(replay_, &ReplaySerialPort::loadFinished, this, &ReplaySession::Loaded);
  connect(replay_, &ReplaySerialPort::commandRefused, this,
          [this] { log_.Post(QStringLiteral("正在回放原始数据，命令不会发送。")); });
  connect(replay_, &ReplaySerialPort::finishedPlaying, this,
          [this] { log_.Post(QStringLiteral("原始数据回放完毕")); });
}

bool ReplaySession::CanReplay() {
  if (replay_ && use_replay_) return true;
  log_.Post(QStringLiteral("本程序不能回放原始数据"));
  return false;
}

void ReplaySession::Choose() {
  if (!CanReplay()) return;
  const QString file = dialogs_.Open(
      FileKind::kCapture, {kJob, {}, {}, QStringLiteral("原始数据 (*.tcap);;所有文件 (*)"), {}});
  if (!file.isEmpty()) Open(file);
}

void ReplaySession::Open(const QString& file) {
  if (!CanReplay()) return;
  const Outcome outcome(log_);
  std::optional<serial::LineSettings> raw_line;
  std::uint8_t head[8] = {};
  std::size_t head_size = 0;
  std::string reason;
  // Never a named pipe or a device: opening one for reading could wait for ever.
  std::FILE* in = fileio::OpenForReading(PathOf(file), &reason);
  if (!in && reason == fileio::kNotARegularFile) {
    outcome.Failed(kJob, file, platform::FileReasonText(reason));
    return;
  }
  const bool readable = in != nullptr;
  if (readable) {
    head_size = std::fread(head, 1, sizeof head, in);
    std::fclose(in);
  }
  // A file that cannot be read goes straight to the loader, which gives the system's reason;
  // asking for the line of bytes nobody can read would make no sense.
  if (readable && !capture::IsCapture(std::span(head, head_size))) {
    const QString text =
        ask_line ? ask_line(QStringLiteral("回放原始字节"),
                            QStringLiteral("这个文件不是原始数据记录(.tcap)，将按原始字节回放。"
                                           "请输入它的线路设置 (波特率,校验,数据位,停止位):"),
                            QStringLiteral("115200,n,8,1"))
                 : QString();
    if (text.isEmpty()) return;
    raw_line = serial::LineSettings::FromText(text.toStdString());
    if (!raw_line) {
      log_.Post(QStringLiteral("线路设置无效: ") + text);
      return;
    }
  }
  // Read on the replay's own thread: the window goes on, the bar shows how far it got, and
  // another choice meanwhile drops this one.
  file_ = file;
  replay_->StartLoad(PathOf(file), raw_line);
  emit barWanted();
}

void ReplaySession::Loaded(bool ok, const QString& reason) {
  const Outcome outcome(log_);
  if (!ok) {
    // The reader's own reasons in the user's words; the system's come so already.
    const QString why =
        reason == QLatin1String(capture::kNotACapture.data(), capture::kNotACapture.size())
            ? QStringLiteral("不是原始数据记录文件")
        : reason == QLatin1String(capture::kHeaderDamaged.data(), capture::kHeaderDamaged.size())
            ? QStringLiteral("原始数据记录的文件头已损坏")
            : platform::FileReasonText(reason.toStdString());
    outcome.Failed(kJob, file_, why);
    if (!replaying_) emit barDone();
    return;
  }
  port_.Close();
  use_replay_(true);
  replaying_ = true;
  log_.Post(kJob + QStringLiteral(": ") + ShownFile(file_));
  if (const auto cut = replay_->truncated()) {
    log_.Post(
        QStringLiteral("原始数据记录在第 %1 字节处损坏或中断（应到第 %2 字节），只能回放前 %3 s")
            .arg(cut->records_end)
            .arg(cut->records_limit)
            .arg(static_cast<double>(cut->readable_ns) / 1e9, 0, 'f', 3));
  }
  if (const auto damaged = replay_->times_damaged_at()) {
    log_.Post(
        QStringLiteral("原始数据中 %1 s 处的记录时间已损坏，此后时间不合理的记录紧接前一条回放")
            .arg(static_cast<double>(*damaged) / 1e9, 0, 'f', 3));
  }
  port_.Open();
  emit barWanted();
}

// The bar closed: a load is given up, and the station goes back to its own port, closed.
void ReplaySession::End() {
  if (replay_ && replay_->loading()) replay_->CancelLoad();
  if (!replaying_) return;
  replaying_ = false;
  port_.Close();
  use_replay_(false);
  replay_->Unload();
  log_.Post(QStringLiteral("原始数据回放结束"));
}

csvlog::PlaybackState ReplaySession::State() const {
  csvlog::PlaybackState s;
  if (!replay_) return s;
  const platform::ReplaySerialPort& r = *replay_;
  s.active = r.loaded();
  s.file = QString::fromStdU16String(r.file().u16string());
  // The slider's end is the last record: its time rounded up (a seek past it stops there).
  s.reach = (r.duration_ns() + 999'999) / 1'000'000;
  s.position = r.position_ns() >= r.duration_ns() ? s.reach : r.position_ns() / 1'000'000;
  s.where = QStringLiteral("%1 s / %2 s")
                .arg(static_cast<double>(s.position) / 1000.0, 0, 'f', 1)
                .arg(static_cast<double>(s.reach) / 1000.0, 0, 'f', 1);
  if (r.finished()) s.where += QStringLiteral("（已结束）");
  s.paused = r.paused();
  s.speed = r.speed();
  if (r.loading()) {  // the file being read, and how far
    s.file = file_;
    s.loading = r.load_progress().value_or(0);
  }
  return s;
}

void ReplaySession::SetPaused(bool paused) {
  if (replay_) replay_->SetPaused(paused);
}

void ReplaySession::SetSpeed(double speed) {
  if (replay_) replay_->SetSpeed(speed);
}

void ReplaySession::Seek(qint64 ms) {
  if (replay_) replay_->SeekTime(ms * 1'000'000);
}

void ReplaySession::Step(int direction) {
  if (replay_) replay_->StepFrame(direction);
}

}  // namespace tarvel::session
