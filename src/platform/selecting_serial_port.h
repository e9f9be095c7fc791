#pragma once
// The station's serial port: a real port for numbers and device paths, the simulated board for
// SIM, or a replay of a capture while one is chosen. The choice is made at each Open() from
// the port name (or the replay), so the windows deal with one port whatever the user picks.

#include "platform/serial_port.h"

namespace tarvel::platform {

class SelectingSerialPort final : public SerialPort {
  Q_OBJECT

 public:
  // Both backends must outlive this port.
  SelectingSerialPort(SerialPort& real, SerialPort& simulated, QObject* parent = nullptr);

  // Replays `replay` from the next Open() on, instead of the port named; null goes back to the
  // named port. The port is closed first. `replay` must outlive this port.
  void UseReplay(SerialPort* replay);
  bool replaying() const { return replay_ != nullptr; }

  bool IsOpen() const override { return active_->IsOpen(); }
  bool IsReplay() const override { return active_->IsReplay(); }
  std::span<const CapturedStretch> captured_times() const override {
    return active_->captured_times();
  }
  void Open() override;
  void Close() override { active_->Close(); }
  bool Write(std::span<const std::uint8_t> bytes) override { return active_->Write(bytes); }
  void DiscardBuffers() override { active_->DiscardBuffers(); }
  std::error_code OpenError() const override { return active_->OpenError(); }
  // While a replay is chosen, its recording's line; the chosen settings stay for the next port.
  serial::LineSettings LineInUse() const override {
    return replay_ ? replay_->LineInUse() : line_settings();
  }

 protected:
  bool ApplyLineSettings(const serial::LineSettings& settings) override {
    return active_->SetLineSettings(settings.Text());
  }

 private:
  void Forward(SerialPort& backend);

  SerialPort& real_;
  SerialPort& simulated_;
  SerialPort* active_;
  SerialPort* replay_ = nullptr;
};

}  // namespace tarvel::platform
