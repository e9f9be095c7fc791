/*
 * Plays the simulated board as a serial port. Open makes the board and starts the pace and the
 * timer. Each tick asks the pace how much time is due, and Run advances the model by that much.
 * Whatever the model produced in pending_, including answers to commands that Write passed to the
 * board, then goes out as one delivery. Close stops the timer and drops bytes not yet delivered.
 */
#include "platform/sim_serial_port.h"

#include <chrono>
#include <utility>

#include "sim/board.h"

namespace tarvel::platform {
namespace {

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

SimSerialPort::SimSerialPort(Clock clock, sim::BoardOptions board, QObject* parent)
    : SerialPort(parent),
      board_options_(board),
      clock_(clock ? std::move(clock) : Clock(SteadyNanos)) {
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &SimSerialPort::OnTick);
}

SimSerialPort::~SimSerialPort() = default;

void SimSerialPort::Open() {
  if (open_) return;
  // The board is made once and kept across Close and Open, so its state survives reopening.
  if (!board_) board_ = std::make_unique<sim::Board>(board_options_);
  open_ = true;
  pending_.clear();
  pace_.Start(clock_());
  timer_.start();
}

void SimSerialPort::Close() {
  open_ = false;
  timer_.stop();
  pending_.clear();
}

bool SimSerialPort::Write(std::span<const std::uint8_t> bytes) {
  if (!open_) return false;
  board_->Receive(bytes, pending_);
  return true;
}

void SimSerialPort::OnTick() {
  if (!open_) return;
  Run(pace_.Due(clock_()));
}

void SimSerialPort::Advance(int elapsed_ms) {
  Run(std::chrono::milliseconds(elapsed_ms));
}

void SimSerialPort::Run(std::chrono::microseconds elapsed) {
  if (!open_) return;
  board_->Advance(elapsed, pending_);
  if (pending_.empty()) return;
  const QByteArray bytes(reinterpret_cast<const char*>(pending_.data()),
                         static_cast<qsizetype>(pending_.size()));
  pending_.clear();
  emit bytesReceived(bytes);
}

}  // namespace tarvel::platform
