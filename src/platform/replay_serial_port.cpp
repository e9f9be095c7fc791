#include "platform/replay_serial_port.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "capture/capture_file.h"

namespace tarvel::platform {

using Point = std::pair<std::int64_t, std::uint64_t>;  // (capture time, chunk)

class ReplaySerialPort::Source {
 public:
  virtual ~Source() = default;
  // The next chunk of received bytes, its capture time (of its last byte) and where it starts.
  virtual bool Next(std::int64_t* time_ns, std::uint64_t* at, std::vector<std::uint8_t>* bytes) = 0;
  // Goes on from a chunk start that Next or Points gave.
  virtual void Seek(std::uint64_t at) = 0;
  // Points to start replaying from, at least one a second, in order; the first is the start.
  virtual const std::vector<Point>& Points() const = 0;
  virtual std::int64_t duration_ns() const = 0;
};

namespace {

class CaptureSource final : public ReplaySerialPort::Source {
 public:
  bool Open(const std::filesystem::path& path, std::string* error) {
    if (!reader_.Open(path, error)) return false;
    points_ = reader_.index();
    if (points_.empty()) points_.emplace_back(0, 0);  // nothing to play
    return true;
  }
  bool Next(std::int64_t* time_ns, std::uint64_t* at, std::vector<std::uint8_t>* bytes) override {
    while (reader_.Next(&record_)) {
      if (record_.direction != capture::Direction::kReceived) continue;
      *time_ns = record_.time_ns;
      *at = record_.offset;
      bytes->swap(record_.bytes);
      return true;
    }
    return false;
  }
  void Seek(std::uint64_t at) override {
    if (at != 0) reader_.SeekOffset(at);
    else reader_.SeekTime(0);
  }
  const std::vector<Point>& Points() const override { return points_; }
  std::int64_t duration_ns() const override { return reader_.duration_ns(); }

 private:
  capture::Reader reader_;
  capture::Record record_;
  std::vector<Point> points_;
};

// A file of raw bytes, played as if it arrived at the line's full rate in small chunks.
class RawSource final : public ReplaySerialPort::Source {
 public:
  static constexpr std::uint64_t kChunk = 64;

  ~RawSource() override {
    if (file_) std::fclose(file_);
  }
  bool Open(const std::filesystem::path& path, const serial::LineSettings& line,
            std::string* error) {
    std::error_code ec;
    size_ = std::filesystem::file_size(path, ec);
    if (!ec) file_ = std::fopen(path.string().c_str(), "rb");
    if (ec || !file_) {
      if (error) *error = ec ? ec.message() : std::strerror(errno);
      return false;
    }
    bytes_per_s_ = line.baud / line.BitsPerCharacter();
    for (std::int64_t s = 0;; ++s) {
      const auto at = static_cast<std::uint64_t>(s * bytes_per_s_) / kChunk * kChunk;
      if (s > 0 && at >= size_) break;
      points_.emplace_back(TimeOf(at), at);
    }
    return true;
  }
  bool Next(std::int64_t* time_ns, std::uint64_t* at, std::vector<std::uint8_t>* bytes) override {
    if (next_ >= size_) return false;
    const std::uint64_t n = std::min(kChunk, size_ - next_);
    bytes->resize(n);
    if (std::fseek(file_, static_cast<long>(next_), SEEK_SET) != 0 ||
        std::fread(bytes->data(), 1, n, file_) != n)
      return false;
    *at = next_;
    next_ += n;
    *time_ns = TimeOf(next_);
    return true;
  }
  void Seek(std::uint64_t at) override { next_ = at; }
  const std::vector<Point>& Points() const override { return points_; }
  std::int64_t duration_ns() const override { return TimeOf(size_); }

 private:
  std::int64_t TimeOf(std::uint64_t bytes) const {
    return static_cast<std::int64_t>(std::llround(bytes / bytes_per_s_ * 1e9));
  }
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0, next_ = 0;
  double bytes_per_s_ = 11520;
  std::vector<Point> points_;
};

// Finds where good frames end in a stretch of the stream, without delivering it.
class FrameEnds final : public link::FrameEvents {
 public:
  std::vector<std::pair<std::uint64_t, std::size_t>> ends;  // (chunk, bytes of it)
  void Scan(std::uint64_t chunk, std::span<const std::uint8_t> bytes) {
    chunk_ = chunk;
    size_ = bytes.size();
    receiver_.Feed(bytes);
  }
  void OnGoodFrame(link::FrameView) override {
    ends.emplace_back(chunk_, size_ - receiver_.bytes_after_event());
  }
  void OnChecksumError() override {}
  void OnHeaderMissing() override {}

 private:
  link::FrameReceiver receiver_{*this};
  std::uint64_t chunk_ = 0;
  std::size_t size_ = 0;
};

constexpr std::size_t kDeliverySize = 64 * 1024;
constexpr std::int64_t kFastSliceNs = 20'000'000;  // as fast as possible: 20 ms, then the UI

}  // namespace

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
}

ReplaySerialPort::~ReplaySerialPort() = default;

bool ReplaySerialPort::Load(const std::filesystem::path& path,
                            const std::optional<serial::LineSettings>& raw_line,
                            std::string* error) {
  std::unique_ptr<Source> source;
  if (raw_line) {
    auto raw = std::make_unique<RawSource>();
    if (!raw->Open(path, *raw_line, error)) return false;
    source = std::move(raw);
  } else {
    auto capture = std::make_unique<CaptureSource>();
    if (!capture->Open(path, error)) return false;
    source = std::move(capture);
  }
  Close();
  source_ = std::move(source);
  file_ = path;
  finished_ = false;
  paused_ = false;
  Restart(source_->Points().front().second);
  position_ns_ = 0;
  return true;
}

void ReplaySerialPort::Unload() {
  Close();
  source_.reset();
  file_.clear();
}

std::int64_t ReplaySerialPort::duration_ns() const {
  return source_ ? source_->duration_ns() : 0;
}

std::int64_t ReplaySerialPort::position_ns() const {
  return position_ns_;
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

void ReplaySerialPort::OnGoodFrame(link::FrameView) {
  ++good_frames_;
  frame_seen_ = true;
}

bool ReplaySerialPort::LoadNext() {
  if (have_chunk_ && chunk_done_ < chunk_.size()) return true;
  have_chunk_ = source_->Next(&chunk_time_, &chunk_at_, &chunk_);
  chunk_done_ = 0;
  return have_chunk_;
}

void ReplaySerialPort::Deliver(std::size_t count) {
  const std::span<const std::uint8_t> part(chunk_.data() + chunk_done_, count);
  mirror_.Feed(part);
  out_.append(reinterpret_cast<const char*>(part.data()), static_cast<qsizetype>(part.size()));
  chunk_done_ += count;
  position_ns_ = std::max(position_ns_, chunk_time_);
}

void ReplaySerialPort::Restart(std::uint64_t chunk) {
  emit rewound();
  mirror_.ResetReceiver();
  good_frames_ = 0;
  source_->Seek(chunk);
  have_chunk_ = false;
  chunk_done_ = 0;
  out_.clear();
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
      emit bytesReceived(out_);
      out_.clear();
      if (speed_ <= 0 && clock_() > until) break;
    }
  }
  if (!out_.isEmpty()) emit bytesReceived(out_);
  out_.clear();
  // max/min rather than clamp: a damaged index can report a length below a time already read.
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
  const std::vector<Point>& points = source_->Points();
  auto point = std::upper_bound(points.begin(), points.end(), time_ns,
                                [](std::int64_t t, const Point& p) { return t < p.first; });
  if (point != points.begin()) --point;
  Restart(point->second);
  finished_ = false;
  // Everything from the point up to the time, at once: the displays as if played to there.
  while (LoadNext() && chunk_time_ <= time_ns) {
    Deliver(chunk_.size() - chunk_done_);
    if (static_cast<std::size_t>(out_.size()) >= kDeliverySize) {
      emit bytesReceived(out_);
      out_.clear();
    }
  }
  if (!out_.isEmpty()) emit bytesReceived(out_);
  out_.clear();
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
    if (!out_.isEmpty()) emit bytesReceived(out_);
    out_.clear();
    return;
  }
  // Back: the good frame before the last one shown. Scan from an index point before the
  // current position to it; if that stretch holds fewer than two frame ends, start earlier.
  const Position now{chunk_at_, have_chunk_ ? chunk_done_ : chunk_.size()};
  const std::vector<Point>& points = source_->Points();
  for (auto point = points.rbegin(); point != points.rend(); ++point) {
    if (point->second > now.chunk) continue;
    FrameEnds ends;
    source_->Seek(point->second);
    std::int64_t time = 0;
    std::uint64_t at = 0;
    std::vector<std::uint8_t> bytes;
    while (source_->Next(&time, &at, &bytes) && at <= now.chunk) {
      ends.Scan(at, at == now.chunk ? std::span(bytes.data(), std::min(now.byte, bytes.size()))
                                    : std::span(bytes.data(), bytes.size()));
      if (at == now.chunk) break;
    }
    if (ends.ends.size() < 2 && std::next(point) != points.rend()) continue;
    if (ends.ends.size() < 2) {
      // No frame before the first one: back to the start.
      Restart(points.front().second);
      position_ns_ = 0;
      return;
    }
    const auto target = ends.ends[ends.ends.size() - 2];
    Restart(point->second);
    finished_ = false;
    while (LoadNext()) {
      if (chunk_at_ == target.first) {
        Deliver(target.second - chunk_done_);
        break;
      }
      Deliver(chunk_.size() - chunk_done_);
    }
    if (!out_.isEmpty()) emit bytesReceived(out_);
    out_.clear();
    position_ns_ = chunk_time_;
    return;
  }
}

}  // namespace tarvel::platform
