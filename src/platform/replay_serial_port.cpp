#include "platform/replay_serial_port.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "capture/capture_file.h"
#include "format/system_error.h"
#include "link/frame.h"

namespace tarvel::platform {
class ReplaySerialPort::Source {
 public:
  virtual ~Source() = default;
  // The next chunk of received bytes, its capture time (of its last byte) as the file has it,
  // and where it starts.
  virtual bool Next(std::int64_t* time_ns, std::uint64_t* at, std::vector<std::uint8_t>* bytes) = 0;
  // Goes on from the first chunk.
  virtual void Rewind() = 0;
  // Goes on from a chunk start that Next gave.
  virtual void Seek(std::uint64_t at) = 0;
  virtual serial::LineSettings line() const = 0;
  virtual std::optional<Truncation> truncated() const { return std::nullopt; }
};

namespace {

class CaptureSource final : public ReplaySerialPort::Source {
 public:
  bool Open(const std::filesystem::path& path, std::string* error) {
    if (reader_.Open(path, error)) return true;
    if (error && reader_.system_error()) *error = format::SystemErrorText(reader_.system_error());
    return false;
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
  void Rewind() override { reader_.SeekTime(INT64_MIN); }
  void Seek(std::uint64_t at) override { reader_.SeekOffset(at); }
  serial::LineSettings line() const override {
    // A header whose line cannot be read is taken for the usual one.
    return serial::LineSettings::FromText(reader_.header().line_settings)
        .value_or(serial::LineSettings{});
  }
  std::optional<ReplaySerialPort::Truncation> truncated() const override {
    if (!reader_.ends_early()) return std::nullopt;
    return ReplaySerialPort::Truncation{reader_.records_end(), reader_.records_limit()};
  }

 private:
  capture::Reader reader_;
  capture::Record record_;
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
    if (!ec) file_ = capture::OpenFile(path, "rb");
    if (ec || !file_) {
      if (error)
        *error = format::SystemErrorText(ec ? ec : std::error_code(errno, std::generic_category()));
      return false;
    }
    line_ = line;
    bytes_per_s_ = line.baud / line.BitsPerCharacter();
    return true;
  }
  bool Next(std::int64_t* time_ns, std::uint64_t* at, std::vector<std::uint8_t>* bytes) override {
    if (next_ >= size_) return false;
    const std::uint64_t n = std::min(kChunk, size_ - next_);
    bytes->resize(n);
    // Chunks are read one after another; the file is only moved after a seek or a rewind.
    if (next_ != file_at_ && !capture::SeekTo(file_, next_)) return false;
    file_at_ = next_;
    if (std::fread(bytes->data(), 1, n, file_) != n) return false;
    *at = next_;
    next_ += n;
    file_at_ = next_;
    *time_ns =
        static_cast<std::int64_t>(std::llround(static_cast<double>(next_) / bytes_per_s_ * 1e9));
    return true;
  }
  void Rewind() override { next_ = 0; }
  void Seek(std::uint64_t at) override { next_ = at; }
  serial::LineSettings line() const override { return line_; }

 private:
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0, next_ = 0;
  std::uint64_t file_at_ = 0;  // where the file stands
  serial::LineSettings line_;
  double bytes_per_s_ = 11520;
};

// Finds where good frames end in a stretch of the stream, without delivering it.
class FrameEnds final : public link::FrameEvents {
 public:
  std::vector<std::pair<std::uint64_t, std::size_t>> ends;  // (chunk, bytes of it)
  // Bytes before the stretch that bring the receiver to its state there.
  void Lead(std::span<const std::uint8_t> bytes) { receiver_.Feed(bytes); }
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

// Whether a capture time that follows `from` is plausible.
bool Plausible(std::int64_t from, std::int64_t to) {
  return to >= from && static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from) <=
                           static_cast<std::uint64_t>(ReplaySerialPort::kLongestGapNs);
}

// A point every second of capture time, and every 256 KiB of stream where times stand still;
// never closer than 2 KiB of stream (going back from further costs little, and the points'
// memory stays a fraction of the stream's however the times run).
constexpr std::int64_t kPointStepNs = 1'000'000'000;
constexpr std::size_t kPointBytes = 256 * 1024;
constexpr std::size_t kPointMinBytes = 2 * 1024;
constexpr std::size_t kDeliverySize = 64 * 1024;
constexpr std::int64_t kFastSliceNs = 20'000'000;  // as fast as possible: 20 ms, then the UI

}  // namespace

// Reads the whole stream once when loading: the points, and the capture times mended.
class ReplaySerialPort::Survey final : public link::FrameEvents {
 public:
  explicit Survey(ReplaySerialPort& port) : port_(port) {}

  void Run() {
    ReplaySerialPort& p = port_;
    p.points_.assign(1, Point{});
    p.frame_ids_.clear();
    p.frame_starts_.assign(1, 0);
    p.frame_bytes_.clear();
    p.lead_bytes_.clear();
    p.damaged_at_.reset();
    p.source_->Rewind();
    std::int64_t raw = 0, last_raw = 0, time = 0, next_point = kPointStepNs;
    std::uint64_t at = 0;
    std::vector<std::uint8_t> bytes;
    bool first = true;
    std::size_t since_point = 0;  // bytes
    while (p.source_->Next(&raw, &at, &bytes)) {
      if (Plausible(last_raw, raw)) {
        time += raw - last_raw;
      } else if (!p.damaged_at_) {
        p.damaged_at_ = time;
      }
      last_raw = raw;
      if (first) {
        p.points_.front().chunk = at;
        first = false;
      } else if ((time >= next_point && since_point >= kPointMinBytes) ||
                 since_point >= kPointBytes) {
        AddPoint(time, at);
        since_point = 0;
        next_point = (time / kPointStepNs + 1) * kPointStepNs;
      }
      since_point += bytes.size();
      chunk_ = at;
      chunk_size_ = bytes.size();
      receiver_.Feed(bytes);
    }
    p.duration_ns_ = time;
  }

 private:
  struct Last {
    std::vector<std::uint8_t> frame;  // the last good frame of a TYPE, A5 5A to AA
    std::uint64_t order = 0;
    std::optional<std::uint32_t> id;  // where it is kept, once a point needed it
  };

  void OnGoodFrame(link::FrameView frame) override {
    Last& last = last_[frame.type()];
    if (last.frame.empty()) types_.push_back(frame.type());
    last.frame.assign({link::kHeader1, link::kHeader2});
    last.frame.insert(last.frame.end(), frame.bytes().begin(), frame.bytes().end());
    last.frame.push_back(link::kTail);
    last.order = ++order_;
    last.id.reset();
    last_end_ = Position{chunk_, chunk_size_ - receiver_.bytes_after_event()};
  }
  void OnChecksumError() override {}
  void OnHeaderMissing() override {}

  void AddPoint(std::int64_t time, std::uint64_t chunk) {
    ReplaySerialPort& p = port_;
    Point point{time, chunk, last_end_};
    // The last frame of each TYPE, in the order they came; a frame two points share is kept once.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> frames;
    for (const std::uint8_t type : types_) {
      Last& last = last_[type];
      if (!last.id) {
        last.id = static_cast<std::uint32_t>(p.frame_starts_.size() - 1);
        p.frame_bytes_.insert(p.frame_bytes_.end(), last.frame.begin(), last.frame.end());
        p.frame_starts_.push_back(p.frame_bytes_.size());
      }
      frames.emplace_back(last.order, *last.id);
    }
    std::sort(frames.begin(), frames.end());
    point.frames = p.frame_ids_.size();
    point.frame_count = frames.size();
    for (const auto& frame : frames)
      p.frame_ids_.push_back(frame.second);
    // A frame in progress (or a header half seen) goes on in the chunk.
    point.lead = p.lead_bytes_.size();
    if (receiver_.receiving()) {
      p.lead_bytes_.push_back(link::kHeader1);
      p.lead_bytes_.push_back(link::kHeader2);
      p.lead_bytes_.insert(p.lead_bytes_.end(), receiver_.stored().begin(),
                           receiver_.stored().end());
    } else if (receiver_.header_armed()) {
      p.lead_bytes_.push_back(link::kHeader1);
    }
    point.lead_size = p.lead_bytes_.size() - point.lead;
    p.points_.push_back(point);
  }

  ReplaySerialPort& port_;
  link::FrameReceiver receiver_{*this};
  std::array<Last, 256> last_;
  std::vector<std::uint8_t> types_;  // seen so far, first seen first
  std::uint64_t order_ = 0;
  std::optional<Position> last_end_;
  std::uint64_t chunk_ = 0;
  std::size_t chunk_size_ = 0;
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
  line_ = source_->line();
  Survey(*this).Run();
  bytes_read_ = 0;
  finished_ = false;
  paused_ = false;
  Restart(0);
  position_ns_ = 0;
  return true;
}

void ReplaySerialPort::Unload() {
  Close();
  source_.reset();
  file_.clear();
  line_ = {};
  points_.clear();
  frame_ids_.clear();
  frame_starts_.clear();
  frame_bytes_.clear();
  lead_bytes_.clear();
  duration_ns_ = 0;
  damaged_at_.reset();
}

std::optional<ReplaySerialPort::Truncation> ReplaySerialPort::truncated() const {
  return source_ ? source_->truncated() : std::nullopt;
}

std::size_t ReplaySerialPort::points_memory() const {
  return points_.capacity() * sizeof(Point) + frame_ids_.capacity() * sizeof(std::uint32_t) +
         frame_starts_.capacity() * sizeof(std::size_t) + frame_bytes_.capacity() +
         lead_bytes_.capacity();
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

bool ReplaySerialPort::ReadChunk(std::int64_t* time_ns, std::uint64_t* at,
                                 std::vector<std::uint8_t>* bytes) {
  if (!source_->Next(time_ns, at, bytes)) return false;
  bytes_read_ += bytes->size();
  return true;
}

bool ReplaySerialPort::LoadNext() {
  while (!have_chunk_ || chunk_done_ == chunk_.size()) {  // records without bytes are passed
    std::int64_t raw = 0;
    std::uint64_t at = 0;
    if (!ReadChunk(&raw, &at, &next_chunk_)) return false;
    if (!have_chunk_) {  // the first chunk from a point: its time is the point's
      chunk_time_ = from_point_ == 0 ? 0 : points_[from_point_].time;
      chunk_raw_time_ = from_point_ == 0 ? 0 : raw;
    }
    if (Plausible(chunk_raw_time_, raw)) chunk_time_ += raw - chunk_raw_time_;
    chunk_raw_time_ = raw;
    chunk_.swap(next_chunk_);
    chunk_at_ = at;
    chunk_done_ = 0;
    have_chunk_ = true;
  }
  return true;
}

ReplaySerialPort::Position ReplaySerialPort::Now() const {
  return have_chunk_ ? Position{chunk_at_, chunk_done_} : Position{points_[from_point_].chunk, 0};
}

std::size_t ReplaySerialPort::PointAtOrBefore(std::uint64_t chunk) const {
  const auto after = std::upper_bound(points_.begin(), points_.end(), chunk,
                                      [](std::uint64_t c, const Point& p) { return c < p.chunk; });
  return after == points_.begin() ? 0 : static_cast<std::size_t>(after - points_.begin()) - 1;
}

void ReplaySerialPort::Put(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  mirror_.Feed(bytes);
  out_.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void ReplaySerialPort::Flush() {
  if (!out_.isEmpty()) emit bytesReceived(out_);
  out_.clear();
}

void ReplaySerialPort::Deliver(std::size_t count) {
  if (count > 0) Put({chunk_.data() + chunk_done_, count});
  chunk_done_ += count;
  position_ns_ = std::max(position_ns_, chunk_time_);
}

// The start has no chunk of its own to seek to when the stream is empty.
void ReplaySerialPort::SeekSource(std::size_t point) {
  if (point == 0) {
    source_->Rewind();
  } else {
    source_->Seek(points_[point].chunk);
  }
}

// Back to a point, with what came before it delivered: its last frame of each TYPE and the
// bytes of a frame in progress.
void ReplaySerialPort::Restart(std::size_t point) {
  emit rewound();
  mirror_.ResetReceiver();
  out_.clear();
  const Point& p = points_[point];
  for (std::size_t i = p.frames; i < p.frames + p.frame_count; ++i) {
    const std::uint32_t id = frame_ids_[i];
    Put({frame_bytes_.data() + frame_starts_[id], frame_starts_[id + 1] - frame_starts_[id]});
  }
  if (p.lead_size > 0) Put({lead_bytes_.data() + p.lead, p.lead_size});
  SeekSource(point);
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
  // max/min rather than clamp: where a capture's times are damaged, the times read after a
  // seek need not be the ones loading read.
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
  const auto after = std::upper_bound(points_.begin(), points_.end(), time_ns,
                                      [](std::int64_t t, const Point& p) { return t < p.time; });
  emit catchingUp(true);
  Restart(after == points_.begin() ? 0 : static_cast<std::size_t>(after - points_.begin()) - 1);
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

// Where good frames end from a point (the bytes of a frame in progress there first) up to
// `until`: at most a point's stretch of the stream is read.
std::vector<ReplaySerialPort::Position> ReplaySerialPort::FrameEndsFrom(std::size_t point,
                                                                        Position until) {
  const Point& p = points_[point];
  FrameEnds ends;
  if (p.lead_size > 0) ends.Lead({lead_bytes_.data() + p.lead, p.lead_size});
  SeekSource(point);
  std::int64_t time = 0;
  std::uint64_t at = 0;
  std::vector<std::uint8_t> bytes;
  while (ReadChunk(&time, &at, &bytes) && at <= until.chunk) {
    const bool last = at == until.chunk;
    ends.Scan(at,
              std::span(bytes.data(), last ? std::min(until.byte, bytes.size()) : bytes.size()));
    if (last) break;
  }
  std::vector<Position> found;
  found.reserve(ends.ends.size());
  for (const auto& [chunk, byte] : ends.ends)
    found.push_back({chunk, byte});
  return found;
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
  std::size_t point = PointAtOrBefore(now.chunk);
  std::vector<Position> ends = FrameEndsFrom(point, now);
  std::optional<Position> target;
  if (ends.size() >= 2) {
    target = ends[ends.size() - 2];
  } else if (ends.size() == 1) {
    target = points_[point].last_end;
  } else if (const std::optional<Position> shown = points_[point].last_end) {
    point = PointAtOrBefore(shown->chunk);
    ends = FrameEndsFrom(point, *shown);
    target = ends.size() >= 2 ? ends[ends.size() - 2] : points_[point].last_end;
  }
  emit catchingUp(true);
  finished_ = false;
  if (!target) {  // no frame before the first one: back to the start
    Restart(0);
    position_ns_ = 0;
  } else {
    Restart(PointAtOrBefore(target->chunk));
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
