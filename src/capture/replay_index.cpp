/*
 * Turns a capture's received records, or a raw byte file cut into 64-byte chunks, into one chunked
 * stream, and surveys that stream once to build the replay index. OpenReplaySource picks the
 * source. ReplayIndex::Build runs a Survey that feeds each chunk to a frame receiver and remembers
 * the last good frame of each TYPE. Before a chunk that passes a new second (or 256 KiB of
 * stream), it stores a point whose frames and frame in progress rebuild the receiver's state
 * there. A frame shared by several points is stored once in frame_bytes_, and points reach it
 * through frame_ids_ and frame_starts_. Prelude, SeekSource and FrameEndsFrom later restart from a
 * point: its bytes first, then the source from the point's place.
 */
#include "capture/replay_index.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "capture/capture_file.h"
#include "link/frame.h"
#include "link/frame_receiver.h"

namespace tarvel::capture {
namespace {

// Plays a capture through capture::Reader and gives only the records received on the line; records
// of another direction are read and passed over within the same Next call.
class CaptureSource final : public ReplaySource {
 public:
  bool Open(const std::filesystem::path& path, std::string* error, std::error_code* system,
            const Progress& progress) {
    if (reader_.Open(path, error, progress)) return true;
    if (system) *system = reader_.system_error();
    return false;
  }
  bool Next(std::int64_t* time_ns, std::uint64_t* at, std::vector<std::uint8_t>* bytes) override {
    while (reader_.Next(&record_)) {
      if (record_.direction != Direction::kReceived) continue;
      *time_ns = record_.time_ns;
      *at = record_.offset;
      // Swapped, not copied: the caller gets the record's bytes, and record_ takes the caller's
      // old vector in return.
      bytes->swap(record_.bytes);
      bytes_read_ += bytes->size();
      return true;
    }
    return false;
  }
  void Rewind() override { reader_.SeekTime(INT64_MIN); }
  Place place() const override { return reader_.place(); }
  void Seek(const Place& place) override { reader_.Seek(place); }
  std::uint64_t size() const override { return reader_.records_end(); }
  serial::LineSettings line() const override {
    // A header whose line cannot be read is taken for the usual one.
    return serial::LineSettings::FromText(reader_.header().line_settings)
        .value_or(serial::LineSettings{});
  }
  std::optional<Truncation> truncated() const override {
    if (!reader_.ends_early()) return std::nullopt;
    return Truncation{reader_.records_end(), reader_.records_limit(), reader_.duration_ns()};
  }
  std::optional<std::int64_t> times_damaged_at() const override {
    return reader_.times_damaged_at();
  }

 private:
  Reader reader_;
  Record record_;
};

// A file of raw bytes, played as if it arrived at the line's full rate in small chunks.
class RawSource final : public ReplaySource {
 public:
  static constexpr std::uint64_t kChunk = 64;

  ~RawSource() override {
    if (file_) std::fclose(file_);
  }
  bool Open(const std::filesystem::path& path, const serial::LineSettings& line,
            std::string* error, std::error_code* system) {
    std::string why;
    std::error_code system_why;
    file_ = fileio::OpenForReading(path, &why, &system_why);
    if (!file_) {
      if (system) *system = system_why;
      if (error) *error = std::move(why);
      return false;
    }
    std::error_code ec;
    size_ = std::filesystem::file_size(path, ec);
    if (ec) {
      if (system) *system = ec;
      if (error) *error = ec.message();
      return false;
    }
    line_ = line;
    bytes_per_s_ = line.baud / line.BitsPerCharacter();
    return true;
  }
  bool Next(std::int64_t* time_ns, std::uint64_t* at, std::vector<std::uint8_t>* bytes) override {
    // At or past the file's size the stream ends, also after a Seek beyond it.
    if (next_ >= size_) return false;
    // Each chunk is 64 bytes except the last, which takes the rest: a 200-byte file gives chunks
    // at 0, 64 and 128, then a last one of 8 bytes at 192.
    const std::uint64_t n = std::min(kChunk, size_ - next_);
    bytes->resize(n);
    // Chunks are read one after another; the file is only moved after a seek or a rewind.
    if (next_ != file_at_ && !SeekTo(file_, next_)) return false;
    file_at_ = next_;
    // A short read ends the stream without giving a chunk.
    if (std::fread(bytes->data(), 1, n, file_) != n) return false;
    *at = next_;
    // The chunk's time is when its last byte would have arrived at the line's rate from the file's
    // start: at 11520 bytes a second, the chunk ending at byte 64 is stamped round(64 / 11520 s) =
    // 5,555,556 ns.
    next_ += n;
    file_at_ = next_;
    bytes_read_ += n;
    *time_ns =
        static_cast<std::int64_t>(std::llround(static_cast<double>(next_) / bytes_per_s_ * 1e9));
    return true;
  }
  void Rewind() override { next_ = 0; }
  // A raw source's place is only its offset, because each time is computed from the offset.
  Place place() const override { return {next_, {}}; }
  void Seek(const Place& place) override { next_ = place.offset; }
  serial::LineSettings line() const override { return line_; }
  std::uint64_t size() const override { return size_; }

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
  // One entry per good frame, in stream order: the chunk and how many of that chunk's bytes lie up
  // to and including the frame's last byte.
  std::vector<StreamPosition> ends;
  // Bytes before the stretch that bring the receiver to its state there.
  void Lead(std::span<const std::uint8_t> bytes) { receiver_.Feed(bytes); }
  void Scan(std::uint64_t chunk, std::span<const std::uint8_t> bytes) {
    chunk_ = chunk;
    size_ = bytes.size();
    receiver_.Feed(bytes);
  }
  void OnGoodFrame(link::FrameView) override {
    // bytes_after_event counts the fed bytes after the frame's last byte: a frame ending on the
    // 10th byte of a 64-byte chunk leaves 54, giving byte 10.
    ends.push_back({chunk_, size_ - receiver_.bytes_after_event()});
  }
  void OnChecksumError() override {}
  void OnHeaderMissing() override {}

 private:
  link::FrameReceiver receiver_{*this};
  std::uint64_t chunk_ = 0;
  std::size_t size_ = 0;
};

constexpr std::int64_t kPointStepNs = 1'000'000'000;
constexpr std::size_t kPointBytes = 256 * 1024;
constexpr std::size_t kPointMinBytes = 2 * 1024;
constexpr std::uint64_t kProgressStep = 1 << 20;

}  // namespace

std::unique_ptr<ReplaySource> OpenReplaySource(const std::filesystem::path& path,
                                               const std::optional<serial::LineSettings>& raw_line,
                                               std::string* error, std::error_code* system_error,
                                               const Progress& progress) {
  // A given line means the file is read as raw bytes, with no check of whether it is a capture.
  if (raw_line) {
    auto raw = std::make_unique<RawSource>();
    if (!raw->Open(path, *raw_line, error, system_error)) return nullptr;
    return raw;
  }
  auto capture = std::make_unique<CaptureSource>();
  if (!capture->Open(path, error, system_error, progress)) return nullptr;
  return capture;
}

// Reads the whole stream once for the points.
class ReplayIndex::Survey final : public link::FrameEvents {
 public:
  explicit Survey(ReplayIndex& index) : index_(index) {}

  // False when `progress` stopped it.
  bool Run(ReplaySource& source, const Progress& progress) {
    ReplayIndex& x = index_;
    x.Clear();
    // The start point is index 0 whatever the stream holds, with no frames and no lead, so the
    // point searches and Prelude always have a point to give.
    x.points_.assign(1, Point{});
    x.frame_starts_.assign(1, 0);
    source.Rewind();
    std::int64_t time = 0, next_point = kPointStepNs;
    std::uint64_t at = 0;
    std::vector<std::uint8_t> bytes;
    bool first = true;
    std::size_t since_point = 0;  // bytes
    const std::uint64_t total = source.size();
    std::uint64_t next_told = 0;
    // The place is taken before each Next, so a point added for this chunk stores the place from
    // which the source reads that chunk again.
    for (ReplaySource::Place place = source.place();; place = source.place()) {
      // Progress goes out on the first pass and again each time the offset has moved a MiB past
      // the last report; a false answer ends the survey before the next chunk is read.
      if (progress && place.offset >= next_told) {
        if (!progress(place.offset, total)) return false;
        next_told = place.offset + kProgressStep;
      }
      if (!source.Next(&time, &at, &bytes)) break;
      if (first) {
        // The start point keeps time 0 and its default place, but takes the first chunk's offset
        // so a search by chunk maps the first chunk to it.
        x.points_.front().chunk = at;
        first = false;
      } else if ((time >= next_point && since_point >= kPointMinBytes) ||
                 since_point >= kPointBytes) {
        // The point is added before the chunk is fed, so its frames and lead describe the receiver
        // just before this chunk. It needs either a passed second plus 2 KiB since the last point,
        // or 256 KiB alone, so a burst of records at one time still gets points.
        AddPoint(time, at, place);
        since_point = 0;
        // The next point waits for the next whole second after this chunk: a point at 2.3 s sets
        // it to 3 s, so a jump in time adds one point, not one per skipped second.
        next_point = (time / kPointStepNs + 1) * kPointStepNs;
      }
      since_point += bytes.size();
      // OnGoodFrame runs inside Feed and needs these to place a frame's end within this chunk.
      chunk_ = at;
      chunk_size_ = bytes.size();
      receiver_.Feed(bytes);
    }
    // With no chunk the duration is 0; otherwise it is the last chunk's time.
    x.duration_ns_ = first ? 0 : time;
    x.damaged_at_ = source.times_damaged_at();
    // The closing report is made even if the same offset was just reported; a false answer there
    // still fails the build.
    return !progress || progress(total, total);
  }

 private:
  struct Last {
    std::vector<std::uint8_t> frame;  // the last good frame of a TYPE, A5 5A to AA
    // A count over all good frames, so sorting by it puts a point's frames in the order they
    // arrived.
    std::uint64_t order = 0;
    std::optional<std::uint32_t> id;  // where it is kept, once a point needed it
  };

  void OnGoodFrame(link::FrameView frame) override {
    Last& last = last_[frame.type()];
    // An empty frame marks a TYPE not seen yet; a stored frame always holds at least the header
    // and tail, so each TYPE enters types_ once.
    if (last.frame.empty()) types_.push_back(frame.type());
    last.frame.assign({link::kHeader1, link::kHeader2});
    last.frame.insert(last.frame.end(), frame.bytes().begin(), frame.bytes().end());
    last.frame.push_back(link::kTail);
    last.order = ++order_;
    // A newer frame of this TYPE has not been stored yet; the next point stores it afresh, while
    // earlier points keep the old copy.
    last.id.reset();
    last_end_ = StreamPosition{chunk_, chunk_size_ - receiver_.bytes_after_event()};
  }
  void OnChecksumError() override {}
  void OnHeaderMissing() override {}

  void AddPoint(std::int64_t time, std::uint64_t chunk, const ReplaySource::Place& place) {
    ReplayIndex& x = index_;
    Point point{time, chunk, place, last_end_};
    // The last frame of each TYPE, in the order they came; a frame two points share is kept once.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> frames;
    for (const std::uint8_t type : types_) {
      Last& last = last_[type];
      if (!last.id) {
        // frame_starts_ holds one more entry than there are stored frames, so its size less one is
        // the new frame's id.
        last.id = static_cast<std::uint32_t>(x.frame_starts_.size() - 1);
        x.frame_bytes_.insert(x.frame_bytes_.end(), last.frame.begin(), last.frame.end());
        x.frame_starts_.push_back(x.frame_bytes_.size());
      }
      frames.emplace_back(last.order, *last.id);
    }
    // Pairs sort by order, which differs for every frame, so the prelude replays the frames in the
    // order the stream gave them.
    std::sort(frames.begin(), frames.end());
    point.frames = x.frame_ids_.size();
    point.frame_count = frames.size();
    for (const auto& frame : frames)
      x.frame_ids_.push_back(frame.second);
    // A frame in progress (or a header half seen) goes on in the chunk.
    point.lead = x.lead_bytes_.size();
    // The stored bytes follow the frame's header, so the header is written back in front; a fresh
    // receiver fed these bytes stands mid-frame, as this one did.
    if (receiver_.receiving()) {
      x.lead_bytes_.push_back(link::kHeader1);
      x.lead_bytes_.push_back(link::kHeader2);
      x.lead_bytes_.insert(x.lead_bytes_.end(), receiver_.stored().begin(),
                           receiver_.stored().end());
    } else if (receiver_.header_armed()) {
      // Only the first header byte has been seen; fed it, a fresh receiver waits for the second,
      // as this one does.
      x.lead_bytes_.push_back(link::kHeader1);
    }
    point.lead_size = x.lead_bytes_.size() - point.lead;
    x.points_.push_back(point);
  }

  ReplayIndex& index_;
  link::FrameReceiver receiver_{*this};
  std::array<Last, 256> last_;
  std::vector<std::uint8_t> types_;  // seen so far, first seen first
  std::uint64_t order_ = 0;
  std::optional<StreamPosition> last_end_;
  std::uint64_t chunk_ = 0;
  std::size_t chunk_size_ = 0;
};

bool ReplayIndex::Build(ReplaySource& source, const Progress& progress) {
  // A fresh Survey each build, so no receiver state or last frames carry over; a stopped survey
  // leaves partial points, which Clear discards.
  if (Survey(*this).Run(source, progress)) return true;
  Clear();
  return false;
}

void ReplayIndex::Clear() {
  points_.clear();
  frame_ids_.clear();
  frame_starts_.clear();
  frame_bytes_.clear();
  lead_bytes_.clear();
  duration_ns_ = 0;
  damaged_at_.reset();
}

std::size_t ReplayIndex::memory() const {
  // Counts reserved capacity, not only the elements in use.
  return points_.capacity() * sizeof(Point) + frame_ids_.capacity() * sizeof(std::uint32_t) +
         frame_starts_.capacity() * sizeof(std::size_t) + frame_bytes_.capacity() +
         lead_bytes_.capacity();
}

std::vector<std::uint8_t> ReplayIndex::Prelude(std::size_t point) const {
  const Point& p = points_[point];
  std::vector<std::uint8_t> bytes;
  // Frames come first in stream order, then the lead bytes; the start point has neither and gives
  // an empty prelude.
  for (std::size_t i = p.frames; i < p.frames + p.frame_count; ++i) {
    const std::uint32_t id = frame_ids_[i];
    bytes.insert(bytes.end(), frame_bytes_.begin() + static_cast<std::ptrdiff_t>(frame_starts_[id]),
                 frame_bytes_.begin() + static_cast<std::ptrdiff_t>(frame_starts_[id + 1]));
  }
  bytes.insert(bytes.end(), lead_bytes_.begin() + static_cast<std::ptrdiff_t>(p.lead),
               lead_bytes_.begin() + static_cast<std::ptrdiff_t>(p.lead + p.lead_size));
  return bytes;
}

std::size_t ReplayIndex::PointAtOrBefore(std::uint64_t chunk) const {
  // Points are in stream order. upper_bound finds the first point past `chunk`, and the one before
  // it is the answer, or point 0 when `chunk` comes before every point.
  const auto after = std::upper_bound(points_.begin(), points_.end(), chunk,
                                      [](std::uint64_t c, const Point& p) { return c < p.chunk; });
  return after == points_.begin() ? 0 : static_cast<std::size_t>(after - points_.begin()) - 1;
}

std::size_t ReplayIndex::PointAtOrBeforeTime(std::int64_t time_ns) const {
  // The same search by time; where several points share a time, the last of them is picked.
  const auto after = std::upper_bound(points_.begin(), points_.end(), time_ns,
                                      [](std::int64_t t, const Point& p) { return t < p.time; });
  return after == points_.begin() ? 0 : static_cast<std::size_t>(after - points_.begin()) - 1;
}

// The start has no chunk of its own to seek to when the stream is empty.
void ReplayIndex::SeekSource(ReplaySource& source, std::size_t point) const {
  if (point == 0) {
    source.Rewind();
  } else {
    source.Seek(points_[point].place);
  }
}

std::vector<StreamPosition> ReplayIndex::FrameEndsFrom(ReplaySource& source, std::size_t point,
                                                       StreamPosition until) const {
  const Point& p = points_[point];
  FrameEnds ends;
  // Only the lead is fed, not the point's frames, so a frame in progress at the point can end in
  // the first chunks and be found there.
  if (p.lead_size > 0) ends.Lead({lead_bytes_.data() + p.lead, p.lead_size});
  SeekSource(source, point);
  std::int64_t time = 0;
  std::uint64_t at = 0;
  std::vector<std::uint8_t> bytes;
  // Reading stops at the first chunk past until.chunk. The chunk at until.chunk is cut to
  // until.byte bytes (at most its size), so a frame ending exactly at `until` is included.
  while (source.Next(&time, &at, &bytes) && at <= until.chunk) {
    const bool last = at == until.chunk;
    ends.Scan(at,
              std::span(bytes.data(), last ? std::min(until.byte, bytes.size()) : bytes.size()));
    if (last) break;
  }
  return std::move(ends.ends);
}

}  // namespace tarvel::capture
