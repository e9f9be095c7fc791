#pragma once
// The built-in simulated board as a serial port (port name SIM): the board model runs inside
// the station on a timer, so the station shows live data with no hardware on any platform.
// Commands written to it reach the model, and its answers arrive like received bytes.
//
// The model keeps level with a monotonic clock from the moment the port opens
// (sim::RealTimePace): a late or irregular timer does not slow its frames down; after a stall
// it catches up at most kMaxCatchUpMs.

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/serial_port.h"
#include "sim/board_options.h"
#include "sim/real_time_pace.h"

namespace tarvel::sim {
class Board;
}

namespace tarvel::platform {

class SimSerialPort final : public SerialPort {
  Q_OBJECT

 public:
  // How often the model runs and delivers what it produced.
  static constexpr int kTickMs = 10;
  // After a stall (a modal dialog, a suspended laptop) the model catches up at most this much,
  // so the station is not flooded with a burst of old frames.
  static constexpr int kMaxCatchUpMs = 200;

  using Clock = std::function<std::int64_t()>;  // monotonic nanoseconds

  // An empty clock means the steady clock; tests pass their own, and a board of their own
  // (a board that rounds the gains written to it, say).
  explicit SimSerialPort(Clock clock = {}, sim::BoardOptions board = {}, QObject* parent = nullptr);
  ~SimSerialPort() override;

  bool IsOpen() const override { return open_; }
  void Open() override;
  void Close() override;
  bool Write(std::span<const std::uint8_t> bytes) override;
  void DiscardBuffers() override { pending_.clear(); }

  // Runs the model for `elapsed_ms` of simulated time and delivers its bytes (tests call it
  // directly).
  void Advance(int elapsed_ms);
  // The timer's tick: runs the model up to the clock's now and delivers its bytes.
  void OnTick();

 protected:
  bool ApplyLineSettings(const serial::LineSettings&) override { return true; }

 private:
  void Run(std::chrono::microseconds elapsed);

  sim::BoardOptions board_options_;
  std::unique_ptr<sim::Board> board_;
  QTimer timer_;
  Clock clock_;
  sim::RealTimePace pace_{std::chrono::milliseconds(kMaxCatchUpMs)};
  std::vector<std::uint8_t> pending_;  // bytes produced and not delivered yet
  bool open_ = false;
};

}  // namespace tarvel::platform
