#pragma once
// ReplaySerialPort: a capture (or any file of raw bytes) played back as the station's serial
// port. The session, the health counts, the CSV recorder and every display take it for a live
// board: received bytes are delivered at the times they were captured, scaled by the speed.
//
// Besides playing it can pause, change speed (0 = as fast as the station takes them), seek to
// a time and, while paused, step to the next or the previous good frame.
//
// Loading reads the stream once (capture::ReplayIndex): a point to start from every second of
// capture time, each summing up everything before it. Seeking and stepping back go to the
// point at or before the target: `rewound()` (the session resets its receiver, the station its
// records), the point's frames and frame in progress, then the stream from the point on, so
// the displays end up exactly as if played forward to there, at the cost of at most a second
// (or 2 KiB) of stream. These deliveries come between `catchingUp(true)` and
// `catchingUp(false)`: they were counted when first played.
//
// A capture's damaged times are mended as every reader of captures mends them
// (capture/record_times.h); where they went wrong first is kept (`times_damaged_at()`) for the
// log.
//
// Each delivery says when its bytes were captured (captured_times()): deliveries gather the
// records due at once, and a frame is the capture's at the time of the record that completed
// it, as tarvel-decode takes it, however late or fast the replay plays. The frames a seek or a
// step back delivers again to catch up from a point are taken at the point's time.
//
// Commands cannot reach a recording: Write refuses them and says so through `commandRefused()`.
//
// A day of capture takes seconds to read, so the station loads with StartLoad: the file is
// opened and read on a thread of the port's own, into a replay of its own, which the port
// takes over on its thread when it is complete. Until then the replay loaded before keeps
// playing. The reading thread never touches the port's replay.

#include <QThreadPool>
#include <QTimer>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/replay_index.h"
#include "link/frame_receiver.h"
#include "platform/serial_port.h"

namespace tarvel::platform {

class ReplaySerialPort final : public SerialPort, private link::FrameEvents {
  Q_OBJECT

 public:
  using Clock = std::function<std::int64_t()>;  // steady nanoseconds

  // `clock` paces the replay (empty: the steady clock).
  explicit ReplaySerialPort(Clock clock = {}, QObject* parent = nullptr);
  ~ReplaySerialPort() override;

  // Loads a capture, or with `raw_line` a file of raw bytes paced at that line's rate. False,
  // with the reason, when the file cannot be read (the system's, in the user's words, UTF-8)
  // or is not a capture and no line is given (capture::kNotACapture, kHeaderDamaged).
  // A load in progress is dropped first.
  bool Load(const std::filesystem::path& path, const std::optional<serial::LineSettings>& raw_line,
            std::string* error);
  // Drops the replay, and a load in progress.
  void Unload();

  // Starts loading on the port's reading thread; a load in progress is dropped first (no signal
  // comes for it). `loadProgress` follows the reading, `loadFinished` ends it: the replay taken
  // over as Load leaves it, or the reason Load would give, with the replay loaded before still
  // in place. Safe to destroy the port while a load runs: the reading is stopped and waited for.
  void StartLoad(const std::filesystem::path& path,
                 const std::optional<serial::LineSettings>& raw_line);
  // Drops a load in progress; nothing is taken over and no signal comes for it.
  void CancelLoad();
  bool loading() const { return load_ != nullptr; }
  // The share of the file read (0..1) while loading.
  std::optional<double> load_progress() const;
  bool loaded() const { return source_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }

  std::int64_t duration_ns() const { return index_.duration_ns(); }
  std::int64_t position_ns() const { return position_ns_; }  // capture time reached
  bool finished() const { return finished_; }
  bool paused() const { return paused_; }
  double speed() const { return speed_; }
  // The capture time from which the capture's own times were not plausible, if they were not.
  std::optional<std::int64_t> times_damaged_at() const { return index_.times_damaged_at(); }
  // Where a capture's readable records end when they stop early (a damaged or cut-off record),
  // with where they should have ended: everything before plays.
  using Truncation = capture::Truncation;
  std::optional<Truncation> truncated() const;
  // Bytes read from the file since loading (the load's own reading not counted): what seeking
  // and stepping cost.
  std::uint64_t bytes_read() const;
  // Memory the points take (their frames and frames in progress included).
  std::size_t points_memory() const { return index_.memory(); }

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
  std::span<const CapturedStretch> captured_times() const override { return out_times_; }
  // The capture header's line, or the one given for raw bytes.
  serial::LineSettings LineInUse() const override { return line_; }

 signals:
  void rewound();  // bytes start again from an earlier point: reset the receiver and records
  void catchingUp(bool on);  // deliveries in between repeat what was delivered before
  void commandRefused();     // a command was written to the replay
  void finishedPlaying();
  // On the port's thread, at most about 20 a second: `done` of `total`, bytes of the file (a
  // capture's opening walk, cheaper than the index's reading of the same bytes, counts an
  // eighth of them).
  void loadProgress(qint64 done, qint64 total);
  // The end of StartLoad's load: taken over, or not and why (as Load's reason).
  void loadFinished(bool ok, const QString& reason);

 protected:
  bool ApplyLineSettings(const serial::LineSettings&) override { return true; }

 private:
  using Position = capture::StreamPosition;
  struct Loaded;
  struct LoadJob;

  static std::unique_ptr<Loaded> Read(const std::filesystem::path& path,
                                      const std::optional<serial::LineSettings>& raw_line,
                                      const capture::Progress& opening,
                                      const capture::Progress& indexing);
  static std::string Reason(const Loaded& loaded);
  void Adopt(Loaded&& loaded);
  void OnLoadProgress(const LoadJob* job, qint64 done, qint64 total);
  void OnLoadRead(const std::shared_ptr<LoadJob>& job);

  void OnGoodFrame(link::FrameView) override { frame_seen_ = true; }
  void OnChecksumError() override {}
  void OnHeaderMissing() override {}

  bool LoadNext();
  Position Now() const;
  // To the mirror and the session, captured at `time_ns`.
  void Put(std::span<const std::uint8_t> bytes, std::int64_t time_ns);
  void Flush();
  void Deliver(std::size_t count);  // the next `count` bytes of the current chunk
  void Restart(std::size_t point);
  void Rebase();
  void UpdateTimer();
  std::int64_t Target() const;

  Clock clock_;
  std::unique_ptr<capture::ReplaySource> source_;
  std::filesystem::path file_;
  serial::LineSettings line_;
  QTimer timer_;
  link::FrameReceiver mirror_{*this};  // sees what the session sees: where frames end

  capture::ReplayIndex index_;  // what loading learnt of the stream
  std::uint64_t read_at_load_ = 0;  // the source's bytes read by then

  bool open_ = false, paused_ = false, finished_ = false;
  double speed_ = 1;
  std::int64_t base_wall_ = 0, base_pos_ = 0;  // capture time base_pos_ was reached at base_wall_
  std::int64_t position_ns_ = 0;
  std::size_t from_point_ = 0;       // the point the chunks are read from
  bool have_chunk_ = false;          // a chunk has been read since the point
  std::int64_t chunk_time_ = 0;      // the chunk's capture time
  std::uint64_t chunk_at_ = 0;
  std::vector<std::uint8_t> chunk_, next_chunk_;
  std::size_t chunk_done_ = 0;
  bool frame_seen_ = false;
  QByteArray out_;
  std::vector<CapturedStretch> out_times_;  // when out_'s bytes were captured
  bool refused_told_ = false;

  std::shared_ptr<LoadJob> load_;  // the load in progress
  qint64 load_done_ = 0, load_total_ = 0;
  QThreadPool reader_;  // one thread: the loads read one after another
};

}  // namespace tarvel::platform
