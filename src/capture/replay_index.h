#pragma once
// What a replay knows of its stream before it plays a byte: the received bytes of a capture
// (or of a file of raw bytes) read once, with a point to start from every second of capture
// time (and every 256 KiB of stream where the times stand still; never closer than 2 KiB of
// stream, so the points' memory stays a fraction of the stream's however the times run).
//
// Each point sums up everything before it: the last good frame of each TYPE (in stream order),
// where the last good frame ended, and the bytes of a frame in progress. Fed to a fresh
// receiver, a point's prelude and then the stream from the point leave it exactly as the
// stream from the start does. platform::ReplaySerialPort plays from it; plain C++.

#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture/capture_file.h"
#include "serial/line_settings.h"

namespace tarvel::capture {

// A place in the stream: a chunk (by where it starts in its source) and bytes of it.
struct StreamPosition {
  std::uint64_t chunk = 0;
  std::size_t byte = 0;
  auto operator<=>(const StreamPosition&) const = default;
};

// Where a capture's readable records end when they stop early (a damaged or cut-off record),
// and where they should have ended.
struct Truncation {
  std::uint64_t records_end = 0, records_limit = 0;
  std::int64_t readable_ns = 0;  // the time of the last readable record
};

// The received bytes of a replay, chunk by chunk: a capture's received records, or a file of
// raw bytes in small chunks paced at a line's rate.
class ReplaySource {
 public:
  virtual ~ReplaySource() = default;
  // Where the source reads on (for a capture, with its times as read so far).
  using Place = Reader::Place;

  // The next chunk, its capture time (of its last byte; a capture's damaged times mended, see
  // record_times.h), and where it starts; false at the end.
  virtual bool Next(std::int64_t* time_ns, std::uint64_t* at, std::vector<std::uint8_t>* bytes) = 0;
  // Goes on from the first chunk.
  virtual void Rewind() = 0;
  // Goes on from where place() stood, exactly as it went on then.
  virtual Place place() const = 0;
  virtual void Seek(const Place& place) = 0;
  // The capture header's line, or the one given for raw bytes.
  virtual serial::LineSettings line() const = 0;
  // Where the chunks end in the file: place().offset stands there once Next has given them all.
  virtual std::uint64_t size() const = 0;
  virtual std::optional<Truncation> truncated() const { return std::nullopt; }
  // Where a capture's times went wrong first (its time as read), if they did.
  virtual std::optional<std::int64_t> times_damaged_at() const { return std::nullopt; }
  // The bytes Next has given since the source was opened.
  std::uint64_t bytes_read() const { return bytes_read_; }

 protected:
  std::uint64_t bytes_read_ = 0;
};

// Opens a capture, or with `raw_line` a file of raw bytes paced at that line's rate. Null,
// with the reason, when the file cannot be read (or is not a capture and no line is given);
// `system_error` then gets the system's error when that was the reason. `progress` follows
// the reading a capture's opening does (Reader::Open); a raw file's opening reads nothing.
std::unique_ptr<ReplaySource> OpenReplaySource(const std::filesystem::path& path,
                                               const std::optional<serial::LineSettings>& raw_line,
                                               std::string* error,
                                               std::error_code* system_error = nullptr,
                                               const Progress& progress = {});

class ReplayIndex {
 public:
  struct Point {
    std::int64_t time = 0;                  // capture time of its first chunk (the start: 0)
    std::uint64_t chunk = 0;                // its first chunk
    ReplaySource::Place place;              // where the source reads it from
    std::optional<StreamPosition> last_end;  // where the last good frame before it ends
    std::size_t frames = 0, frame_count = 0;  // frame_ids_[frames, +frame_count)
    std::size_t lead = 0, lead_size = 0;      // lead_bytes_[lead, +lead_size)
  };

  // Reads `source` once from its start: the points and the duration. `progress` is told where
  // the reading stands in the file against source.size(), at the start, about every MiB and at
  // the end; when it answers false the reading stops, the index is left empty and Build
  // returns false.
  bool Build(ReplaySource& source, const Progress& progress = {});
  void Clear();

  const std::vector<Point>& points() const { return points_; }
  // The capture time of the last chunk.
  std::int64_t duration_ns() const { return duration_ns_; }
  // Where the capture's times went wrong first, if they did (the source's).
  std::optional<std::int64_t> times_damaged_at() const { return damaged_at_; }
  // Memory the points take (their frames and frames in progress included).
  std::size_t memory() const;

  // The bytes that bring a fresh receiver to where it stood at `point`: the point's frames,
  // then its frame in progress.
  std::vector<std::uint8_t> Prelude(std::size_t point) const;
  // The last point at or before the chunk, or the time.
  std::size_t PointAtOrBefore(std::uint64_t chunk) const;
  std::size_t PointAtOrBeforeTime(std::int64_t time_ns) const;
  // Makes `source` read on from the point's first chunk.
  void SeekSource(ReplaySource& source, std::size_t point) const;
  // Where good frames end from a point (its frame in progress first) up to `until`: at most a
  // point's stretch of the stream is read.
  std::vector<StreamPosition> FrameEndsFrom(ReplaySource& source, std::size_t point,
                                            StreamPosition until) const;

 private:
  class Survey;

  std::vector<Point> points_;
  std::vector<std::uint32_t> frame_ids_;   // per point, its frames in stream order
  std::vector<std::size_t> frame_starts_;  // frame i is frame_bytes_[starts[i], starts[i+1])
  std::vector<std::uint8_t> frame_bytes_;  // whole frames, A5 5A to AA
  std::vector<std::uint8_t> lead_bytes_;
  std::int64_t duration_ns_ = 0;
  std::optional<std::int64_t> damaged_at_;
};

}  // namespace tarvel::capture
