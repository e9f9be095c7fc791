#pragma once
// ReplaySerialPort: a capture (or any file of raw bytes) played back as the station's serial
// port. The session, the health counts, the CSV recorder and every display take it for a live
// board: received bytes are delivered at the times they were captured, scaled by the speed.
//
// Besides playing it can pause, change speed (0 = as fast as the station takes them), seek to
// a time and, while paused, step to the next or the previous good frame.
//
// Loading reads the stream once and keeps a point to start from every second of capture time
// (and every 256 KiB of stream where the times stand still; at least 2 KiB apart).
// Each point sums up everything before it: the last good frame of each TYPE (in stream order),
// where the last good frame ended, and the bytes of a frame in progress. Seeking and stepping
// back go to the point at or before the target: `rewound()` (the session resets its receiver,
// the station its records), the point's frames and frame in progress, then the stream from the
// point on, so the displays end up exactly as if played forward to there, at the cost of at
// most a second (or 2 KiB) of stream. These deliveries come between `catchingUp(true)` and
// `catchingUp(false)`: they were counted when first played.
//
// A capture's times are trusted as far as they are plausible: a record more than a day after
// the one before it (or before it) is taken as coming right after it, and the first such place
// is kept (`times_damaged_at()`) for the log.
//
// Commands cannot reach a recording: Write refuses them and says so through `commandRefused()`.

#include <QTimer>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/frame_receiver.h"
#include "platform/serial_port.h"

namespace tarvel::platform {

class ReplaySerialPort final : public SerialPort, private link::FrameEvents {
  Q_OBJECT

 public:
  using Clock = std::function<std::int64_t()>;  // steady nanoseconds

  // A record further than this from the one before it has a damaged time.
  static constexpr std::int64_t kLongestGapNs = 86'400'000'000'000;

  // `clock` paces the replay (empty: the steady clock).
  explicit ReplaySerialPort(Clock clock = {}, QObject* parent = nullptr);
  ~ReplaySerialPort() override;

  // Loads a capture, or with `raw_line` a file of raw bytes paced at that line's rate. False,
  // with the reason, when the file cannot be read (the system's, in the user's words, UTF-8)
  // or is not a capture and no line is given (capture::kNotACapture, kHeaderDamaged).
  bool Load(const std::filesystem::path& path, const std::optional<serial::LineSettings>& raw_line,
            std::string* error);
  void Unload();
  bool loaded() const { return source_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }

  std::int64_t duration_ns() const { return duration_ns_; }
  std::int64_t position_ns() const { return position_ns_; }  // capture time reached
  bool finished() const { return finished_; }
  bool paused() const { return paused_; }
  double speed() const { return speed_; }
  // The capture time from which the capture's own times were not plausible, if they were not.
  std::optional<std::int64_t> times_damaged_at() const { return damaged_at_; }
  // Where a capture's readable records end when they stop early (a damaged or cut-off record),
  // with where they should have ended: everything before plays.
  struct Truncation {
    std::uint64_t records_end = 0, records_limit = 0;
  };
  std::optional<Truncation> truncated() const;
  // Bytes read from the file since loading (the load's own reading not counted): what seeking
  // and stepping cost.
  std::uint64_t bytes_read() const { return bytes_read_; }
  // Memory the points take (their frames and frames in progress included).
  std::size_t points_memory() const;

  void SetPaused(bool paused);
  void SetSpeed(double speed);  // 1 = as captured; 0 = as fast as possible
  void SeekTime(std::int64_t time_ns);
  void StepFrame(int direction);  // +1 or -1, while paused

  // Delivers what is due by now (the port's timer calls it; tests may too).
  void Pump();

  // SerialPort
  bool IsOpen() const override { return open_; }
  void Open() override;
  void Close() override;
  bool Write(std::span<const std::uint8_t> bytes) override;
  void DiscardBuffers() override {}
  bool IsReplay() const override { return true; }
  // The capture header's line, or the one given for raw bytes.
  serial::LineSettings LineInUse() const override { return line_; }

  class Source;  // where the bytes come from: a capture or a raw file

 signals:
  void rewound();  // bytes start again from an earlier point: reset the receiver and records
  void catchingUp(bool on);  // deliveries in between repeat what was delivered before
  void commandRefused();     // a command was written to the replay
  void finishedPlaying();

 protected:
  bool ApplyLineSettings(const serial::LineSettings&) override { return true; }

 private:
  struct Position {
    std::uint64_t chunk = 0;  // where the chunk starts in its source
    std::size_t byte = 0;     // bytes of it
    auto operator<=>(const Position&) const = default;
  };
  struct Point {
    std::int64_t time = 0;                    // capture time of its first chunk (the start: 0)
    std::uint64_t chunk = 0;                  // its first chunk
    std::optional<Position> last_end;         // where the last good frame before it ends
    std::size_t frames = 0, frame_count = 0;  // frame_ids_[frames, +frame_count)
    std::size_t lead = 0, lead_size = 0;      // lead_bytes_[lead, +lead_size)
  };
  class Survey;

  void OnGoodFrame(link::FrameView) override { frame_seen_ = true; }
  void OnChecksumError() override {}
  void OnHeaderMissing() override {}

  bool ReadChunk(std::int64_t* time_ns, std::uint64_t* at, std::vector<std::uint8_t>* bytes);
  bool LoadNext();
  Position Now() const;
  std::size_t PointAtOrBefore(std::uint64_t chunk) const;
  std::vector<Position> FrameEndsFrom(std::size_t point, Position until);
  void Put(std::span<const std::uint8_t> bytes);  // to the mirror and the session
  void Flush();
  void Deliver(std::size_t count);     // the next `count` bytes of the current chunk
  void SeekSource(std::size_t point);  // the source reads on from the point's first chunk
  void Restart(std::size_t point);
  void Rebase();
  void UpdateTimer();
  std::int64_t Target() const;

  Clock clock_;
  std::unique_ptr<Source> source_;
  std::filesystem::path file_;
  serial::LineSettings line_;
  QTimer timer_;
  link::FrameReceiver mirror_{*this};  // sees what the session sees: where frames end

  // What loading learnt of the stream.
  std::vector<Point> points_;
  std::vector<std::uint32_t> frame_ids_;   // per point, its frames in stream order
  std::vector<std::size_t> frame_starts_;  // frame i is frame_bytes_[starts[i], starts[i+1])
  std::vector<std::uint8_t> frame_bytes_;  // whole frames, A5 5A to AA
  std::vector<std::uint8_t> lead_bytes_;
  std::int64_t duration_ns_ = 0;
  std::optional<std::int64_t> damaged_at_;
  std::uint64_t bytes_read_ = 0;

  bool open_ = false, paused_ = false, finished_ = false;
  double speed_ = 1;
  std::int64_t base_wall_ = 0, base_pos_ = 0;  // capture time base_pos_ was reached at base_wall_
  std::int64_t position_ns_ = 0;
  std::size_t from_point_ = 0;       // the point the chunks are read from
  bool have_chunk_ = false;          // a chunk has been read since the point
  std::int64_t chunk_time_ = 0;      // the chunk's capture time, damage mended
  std::int64_t chunk_raw_time_ = 0;  // as the file has it
  std::uint64_t chunk_at_ = 0;
  std::vector<std::uint8_t> chunk_, next_chunk_;
  std::size_t chunk_done_ = 0;
  bool frame_seen_ = false;
  QByteArray out_;
  bool refused_told_ = false;
};

}  // namespace tarvel::platform
