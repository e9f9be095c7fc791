#include "platform/replay_serial_port.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>

#include "format/system_error.h"

namespace tarvel::platform {
namespace {

constexpr std::size_t kDeliverySize = 64 * 1024;
constexpr std::int64_t kFastSliceNs = 20'000'000;  // as fast as possible: 20 ms, then the UI
constexpr auto kProgressEvery = std::chrono::milliseconds(50);
constexpr std::uint64_t kOpeningShare = 8;  // the opening's walk against the index's reading

}  // namespace

// What a load reads, apart from the port's replay: the replay to take over, or why not.
struct ReplaySerialPort::Loaded {
  std::filesystem::path file;
  std::unique_ptr<capture::ReplaySource> source;  // none when it cannot be read
  capture::ReplayIndex index;
  std::string error;
  std::error_code system_error;  // the system's reason behind `error`, if it was the system's
};

// One StartLoad, shared by the port and its reading thread.
struct ReplaySerialPort::LoadJob {
  std::atomic<bool> dropped{false};  // the port no longer wants it: stop reading
  std::unique_ptr<Loaded> loaded;    // set by the reading thread before it posts the end
};

ReplaySerialPort::ReplaySerialPort(Clock clock, QObject* parent)
    : SerialPort(parent), clock_(std::move(clock)) {
  if (!clock_) {
    clock_ = [] {
      return std::chrono::duration_cast<std::chrono::nanoseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  }
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &ReplaySerialPort::Pump);
  reader_.setMaxThreadCount(1);
}

// The reading thread posts to the port until it ends, so it must end before the port does; a
// dropped load stops within a MiB of reading.
ReplaySerialPort::~ReplaySerialPort() {
  CancelLoad();
  reader_.waitForDone();
}

std::unique_ptr<ReplaySerialPort::Loaded> ReplaySerialPort::Read(
    const std::filesystem::path& path, const std::optional<serial::LineSettings>& raw_line,
    const capture::Progress& opening, const capture::Progress& indexing) {
  auto loaded = std::make_unique<Loaded>();
  loaded->file = path;
  loaded->source =
      capture::OpenReplaySource(path, raw_line, &loaded->error, &loaded->system_error, opening);
  if (loaded->source && !loaded->index.Build(*loaded->source, indexing)) {
    loaded->source.reset();
    loaded->error = capture::kStopped;
  }
  return loaded;
}

// The system's reasons in the user's words; the capture's own stay codes the caller words.
std::string ReplaySerialPort::Reason(const Loaded& loaded) {
  return loaded.system_error ? format::SystemErrorText(loaded.system_error) : loaded.error;
}

bool ReplaySerialPort::Load(const std::filesystem::path& path,
                            const std::optional<serial::LineSettings>& raw_line,
                            std::string* error) {
  CancelLoad();
  std::unique_ptr<Loaded> loaded = Read(path, raw_line, {}, {});
  if (!loaded->source) {
    if (error) *error = Reason(*loaded);
    return false;
  }
  Adopt(std::move(*loaded));
  return true;
}

void ReplaySerialPort::Adopt(Loaded&& loaded) {
  Close();
  source_ = std::move(loaded.source);
  file_ = std::move(loaded.file);
  line_ = source_->line();
  index_ = std::move(loaded.index);
  read_at_load_ = source_->bytes_read();
  finished_ = false;
  paused_ = false;
  Restart(0);
  position_ns_ = 0;
}

void ReplaySerialPort::StartLoad(const std::filesystem::path& path,
                                 const std::optional<serial::LineSettings>& raw_line) {
  CancelLoad();
  auto job = std::make_shared<LoadJob>();
  load_ = job;
  load_done_ = load_total_ = 0;
  reader_.start([this, job, path, raw_line] {
    using Steady = std::chrono::steady_clock;
    std::optional<Steady::time_point> told;
    const auto tell = [&](std::uint64_t done, std::uint64_t total) {
      if (job->dropped.load(std::memory_order_relaxed)) return false;
      const Steady::time_point now = Steady::now();
      // An empty file has no share to tell (and a share of it would divide by nothing).
      if (total > 0 && (!told || now - *told >= kProgressEvery)) {
        told = now;
        QMetaObject::invokeMethod(
            this,
            [this, job, done, total] {
              OnLoadProgress(job.get(), static_cast<qint64>(done), static_cast<qint64>(total));
            },
            Qt::QueuedConnection);
      }
      return true;
    };
    // A capture's opening walks its record headers, the whole file when records are small;
    // the index's reading of the same bytes costs about ten times as much, and the progress
    // goes at about an even pace when the walk counts an eighth of it.
    std::uint64_t opened = 0;  // the opening's share
    job->loaded = Read(
        path, raw_line,
        [&](std::uint64_t done, std::uint64_t total) {
          opened = total / kOpeningShare;
          return tell(done / kOpeningShare, opened + total);
        },
        [&](std::uint64_t done, std::uint64_t total) {
          return tell(opened + done, opened + total);
        });
    if (job->dropped.load(std::memory_order_relaxed)) return;
    QMetaObject::invokeMethod(
        this, [this, job] { OnLoadRead(job); }, Qt::QueuedConnection);
  });
}

void ReplaySerialPort::CancelLoad() {
  if (!load_) return;
  load_->dropped.store(true, std::memory_order_relaxed);
  load_.reset();
}

std::optional<double> ReplaySerialPort::load_progress() const {
  if (!load_) return std::nullopt;
  if (load_total_ <= 0) return 0.0;
  return std::clamp(static_cast<double>(load_done_) / static_cast<double>(load_total_), 0.0, 1.0);
}

void ReplaySerialPort::OnLoadProgress(const LoadJob* job, qint64 done, qint64 total) {
  if (job != load_.get()) return;  // dropped since
  load_done_ = done;
  load_total_ = total;
  emit loadProgress(done, total);
}

void ReplaySerialPort::OnLoadRead(const std::shared_ptr<LoadJob>& job) {
  if (job != load_) return;
  load_.reset();
  Loaded& loaded = *job->loaded;
  if (!loaded.source) {
    emit loadFinished(false, QString::fromStdString(Reason(loaded)));
    return;
  }
  Adopt(std::move(loaded));
  emit loadFinished(true, {});
}

void ReplaySerialPort::Unload() {
  CancelLoad();
  Close();
  source_.reset();
  file_.clear();
  line_ = {};
  index_.Clear();
}

std::optional<ReplaySerialPort::Truncation> ReplaySerialPort::truncated() const {
  return source_ ? source_->truncated() : std::nullopt;
}

std::uint64_t ReplaySerialPort::bytes_read() const {
  return source_ ? source_->bytes_read() - read_at_load_ : 0;
}

std::int64_t ReplaySerialPort::Target() const {
  if (speed_ <= 0) return INT64_MAX;
  return base_pos_ + static_cast<std::int64_t>((clock_() - base_wall_) * speed_);
}

void ReplaySerialPort::Rebase() {
  base_wall_ = clock_();
  base_pos_ = position_ns_;
}

void ReplaySerialPort::UpdateTimer() {
  if (open_ && !paused_ && !finished_ && source_) {
    timer_.start(speed_ <= 0 ? 0 : 10);
  } else {
    timer_.stop();
  }
}

void ReplaySerialPort::Open() {
  if (open_ || !source_) return;
  if (finished_) SeekTime(0);
  open_ = true;
  refused_told_ = false;
  Rebase();
  UpdateTimer();
}

void ReplaySerialPort::Close() {
  open_ = false;
  UpdateTimer();
}

bool ReplaySerialPort::Write(std::span<const std::uint8_t>) {
  if (!refused_told_) {
    refused_told_ = true;
    emit commandRefused();
  }
  return false;
}

bool ReplaySerialPort::LoadNext() {
  while (!have_chunk_ || chunk_done_ == chunk_.size()) {  // records without bytes are passed
    std::uint64_t at = 0;
    if (!source_->Next(&chunk_time_, &at, &next_chunk_)) return false;
    chunk_.swap(next_chunk_);
    chunk_at_ = at;
    chunk_done_ = 0;
    have_chunk_ = true;
  }
  return true;
}

ReplaySerialPort::Position ReplaySerialPort::Now() const {
  return have_chunk_ ? Position{chunk_at_, chunk_done_}
                     : Position{index_.points()[from_point_].chunk, 0};
}

void ReplaySerialPort::Put(std::span<const std::uint8_t> bytes, std::int64_t time_ns) {
  if (bytes.empty()) return;
  mirror_.Feed(bytes);
  out_.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  const auto end = static_cast<std::size_t>(out_.size());
  if (!out_times_.empty() && out_times_.back().time_ns == time_ns)
    out_times_.back().end = end;
  else
    out_times_.push_back({end, time_ns});
}

void ReplaySerialPort::Flush() {
  if (!out_.isEmpty()) emit bytesReceived(out_);
  out_.clear();
  out_times_.clear();
}

void ReplaySerialPort::Deliver(std::size_t count) {
  if (count > 0) Put({chunk_.data() + chunk_done_, count}, chunk_time_);
  chunk_done_ += count;
  position_ns_ = std::max(position_ns_, chunk_time_);
}

// Back to a point, with what came before it delivered: its last frame of each TYPE and the
// bytes of a frame in progress.
void ReplaySerialPort::Restart(std::size_t point) {
  emit rewound();
  mirror_.ResetReceiver();
  out_.clear();
  out_times_.clear();
  Put(index_.Prelude(point), index_.points()[point].time);
  index_.SeekSource(*source_, point);
  from_point_ = point;
  have_chunk_ = false;
  chunk_.clear();
  chunk_done_ = 0;
}

void ReplaySerialPort::Pump() {
  if (!open_ || paused_ || finished_ || !source_) return;
  const std::int64_t target = Target();
  const std::int64_t until = clock_() + kFastSliceNs;
  for (;;) {
    if (!LoadNext()) {
      finished_ = true;
      break;
    }
    if (chunk_time_ > target) break;
    Deliver(chunk_.size() - chunk_done_);
    if (static_cast<std::size_t>(out_.size()) >= kDeliverySize) {
      Flush();
      if (speed_ <= 0 && clock_() > until) break;
    }
  }
  Flush();
  if (!finished_ && speed_ > 0)
    position_ns_ = std::max(position_ns_, std::min(target, duration_ns()));
  if (finished_) {
    UpdateTimer();
    emit finishedPlaying();
  }
}

void ReplaySerialPort::SetPaused(bool paused) {
  if (paused == paused_) return;
  if (!paused) Rebase();
  paused_ = paused;
  UpdateTimer();
}

void ReplaySerialPort::SetSpeed(double speed) {
  Rebase();
  speed_ = std::max(0.0, speed);
  UpdateTimer();
}

void ReplaySerialPort::SeekTime(std::int64_t time_ns) {
  if (!source_) return;
  time_ns = std::clamp<std::int64_t>(time_ns, 0, duration_ns());
  emit catchingUp(true);
  Restart(index_.PointAtOrBeforeTime(time_ns));
  finished_ = false;
  // Everything from the point up to the time, at once: the displays as if played to there.
  while (LoadNext() && chunk_time_ <= time_ns) {
    Deliver(chunk_.size() - chunk_done_);
    if (static_cast<std::size_t>(out_.size()) >= kDeliverySize) Flush();
  }
  Flush();
  emit catchingUp(false);
  position_ns_ = time_ns;
  Rebase();
  UpdateTimer();
}

void ReplaySerialPort::StepFrame(int direction) {
  if (!source_ || !paused_) return;
  if (direction > 0) {
    // Up to the end of the next good frame the session will see: byte by byte through the
    // mirror, which stands where the session's receiver stands.
    frame_seen_ = false;
    while (!frame_seen_ && LoadNext())
      Deliver(1);
    Flush();
    return;
  }
  // Back: to the end of the good frame before the last one shown. The frames that ended since
  // the point at or before now are found by reading from it; one that ended earlier is the
  // point's last, and the one before that is found the same way from the point before it.
  const Position now = Now();
  const auto& points = index_.points();
  std::size_t point = index_.PointAtOrBefore(now.chunk);
  std::vector<Position> ends = index_.FrameEndsFrom(*source_, point, now);
  std::optional<Position> target;
  if (ends.size() >= 2) {
    target = ends[ends.size() - 2];
  } else if (ends.size() == 1) {
    target = points[point].last_end;
  } else if (const std::optional<Position> shown = points[point].last_end) {
    point = index_.PointAtOrBefore(shown->chunk);
    ends = index_.FrameEndsFrom(*source_, point, *shown);
    target = ends.size() >= 2 ? ends[ends.size() - 2] : points[point].last_end;
  }
  emit catchingUp(true);
  finished_ = false;
  if (!target) {  // no frame before the first one: back to the start
    Restart(0);
    position_ns_ = 0;
  } else {
    Restart(index_.PointAtOrBefore(target->chunk));
    while (LoadNext() && chunk_at_ <= target->chunk) {
      if (chunk_at_ == target->chunk) {
        Deliver(std::min(target->byte, chunk_.size()) - chunk_done_);
        break;
      }
      Deliver(chunk_.size() - chunk_done_);
      if (static_cast<std::size_t>(out_.size()) >= kDeliverySize) Flush();
    }
    position_ns_ = chunk_time_;
  }
  Flush();
  emit catchingUp(false);
}

}  // namespace tarvel::platform
