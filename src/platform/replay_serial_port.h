#pragma once
// ReplaySerialPort: a capture (or any file of raw bytes) played back as the station's serial
// port. The session, the health counts, the CSV recorder and every display take it for a live
// board: received bytes are delivered at the times they were captured, scaled by the speed.
//
// Besides playing it can pause, change speed (0 = as fast as the station takes them), seek to
// a time and, while paused, step to the next or the previous good frame. Going back replays
// from the nearest index point before the target, after `rewound()` (the session resets its
// receiver), so the displays end up exactly as if played forward to there. Commands cannot
// reach a recording: Write refuses them and says so through `commandRefused()`.

#include <QTimer>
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

  // `clock` paces the replay (empty: the steady clock).
  explicit ReplaySerialPort(Clock clock = {}, QObject* parent = nullptr);
  ~ReplaySerialPort() override;

  // Loads a capture, or with `raw_line` a file of raw bytes paced at that line's rate. False,
  // with the reason, when the file cannot be read (or is not a capture and no line is given).
  bool Load(const std::filesystem::path& path,
            const std::optional<serial::LineSettings>& raw_line, std::string* error);
  void Unload();
  bool loaded() const { return source_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }

  std::int64_t duration_ns() const;
  std::int64_t position_ns() const;  // capture time reached
  bool finished() const { return finished_; }
  bool paused() const { return paused_; }
  double speed() const { return speed_; }
  std::uint64_t good_frames() const { return good_frames_; }  // delivered since the last rewind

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

  class Source;  // where the bytes come from: a capture or a raw file

 signals:
  void rewound();         // bytes start again from an earlier point: reset the receiver
  void commandRefused();  // a command was written to the replay
  void finishedPlaying();

 protected:
  bool ApplyLineSettings(const serial::LineSettings&) override { return true; }

 private:
  struct Position {
    std::uint64_t chunk = 0;  // where the chunk starts in its source
    std::size_t byte = 0;     // bytes of it delivered
  };

  void OnGoodFrame(link::FrameView) override;
  void OnChecksumError() override {}
  void OnHeaderMissing() override {}

  bool LoadNext();
  void Deliver(std::size_t count);  // the next `count` bytes of the current chunk
  void Restart(std::uint64_t chunk);
  void Rebase();
  void UpdateTimer();
  std::int64_t Target() const;

  Clock clock_;
  std::unique_ptr<Source> source_;
  std::filesystem::path file_;
  QTimer timer_;
  link::FrameReceiver mirror_{*this};  // sees what the session sees: where frames end

  bool open_ = false, paused_ = false, finished_ = false;
  double speed_ = 1;
  std::int64_t base_wall_ = 0, base_pos_ = 0;  // capture time base_pos_ was reached at base_wall_
  std::int64_t position_ns_ = 0;
  bool have_chunk_ = false;
  std::int64_t chunk_time_ = 0;
  std::uint64_t chunk_at_ = 0;
  std::vector<std::uint8_t> chunk_;
  std::size_t chunk_done_ = 0;
  std::uint64_t good_frames_ = 0;
  bool frame_seen_ = false;
  QByteArray out_;
  bool refused_told_ = false;
};

}  // namespace tarvel::platform
