#pragma once
// What `tarvel-decode --steps` prints: the step responses of the stream's tracking samples
// (TYPE 0x15), one JSON line per step (tuning::StepAnalyzer), in the order the steps end.
//
//   {"time_s":2.0015,"loop":1,"from":0,"to":10,"rise_s":0.2016,"overshoot_pct":21.6,
//    "settling_s":0.5437,"steady_error":0.0021}
//
// "time_s" is the time of the first sample with the new target: of a capture file the time of
// the record that completed its frame, of raw bytes the time the bytes up to the frame's end
// take on the line (which is the board's time only where the line was kept busy). "loop" is
// the loop the last see-PID command (D6..D9) of the capture selected, or before one the loop
// the capture's header names (selected when the recording began), null when neither says
// (raw bytes carry no commands); a command starts the samples afresh, the step in progress
// reported with what it showed. A capture whose header names no loop (one written before
// headers said) keeps the loop the inputs before it left. "rise_s" and "settling_s" are null when
// the response did not get there before the window ended. Each capture file is a timeline of its
// own: the step in progress is reported at its start, and the samples start afresh.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "link/frame_receiver.h"
#include "serial/line_settings.h"
#include "tuning/step_response.h"

namespace tarvel::decodetool {

class StepLines final : public link::FrameEvents {
 public:
  StepLines(std::string& out, double threshold, const serial::LineSettings& line);

  // Raw bytes: call with every piece before it is fed to the receiver.
  void OnBytes(std::size_t count);
  // A capture's records: the time of the received record about to be fed; none after the
  // capture, when the line time of raw bytes takes over again.
  void SetTime(std::optional<std::int64_t> time_ns) {
    timed_ = time_ns.has_value();
    if (time_ns) now_s_ = static_cast<double>(*time_ns) * 1e-9;
  }
  // The commands the station sent (a capture's sent records), in order.
  void OnSent(std::span<const std::uint8_t> bytes);
  // A new timeline begins: reports the step in progress.
  void Restart();
  // A capture file begins (a new timeline); `selected_loop` is the loop its header names.
  void BeginCapture(std::optional<int> selected_loop) {
    Restart();
    if (selected_loop) loop_ = selected_loop;
  }
  // The end of the stream: reports the step in progress.
  void Finish() { Restart(); }

  void OnGoodFrame(link::FrameView frame) override;
  void OnChecksumError() override {}
  void OnHeaderMissing() override {}

 private:
  class Commands final : public link::FrameEvents {
   public:
    explicit Commands(StepLines& lines) : lines_(&lines) {}
    void OnGoodFrame(link::FrameView frame) override;
    void OnChecksumError() override {}
    void OnHeaderMissing() override {}

   private:
    StepLines* lines_;
  };

  void Append(const std::optional<tuning::StepFigures>& step);

  std::string& out_;
  tuning::StepAnalyzer analyzer_;
  serial::LineSettings line_;
  std::uint64_t bytes_ = 0;  // raw bytes so far
  bool timed_ = false;       // a capture's record gives the time
  double now_s_ = 0;
  std::optional<int> loop_;
  Commands commands_{*this};
  link::FrameReceiver command_receiver_{commands_};
};

}  // namespace tarvel::decodetool
