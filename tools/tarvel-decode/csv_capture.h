#pragma once
// What `tarvel-decode --csv` writes: the CSV log the station would have recorded had it
// received the capture live, made by the station's own recorder (csvlog::CsvRecorder), so the
// title, the resolution line, the rows of each kind and their line ends are those of a
// recording.
//
// Only the clock differs: a row is stamped with the time its frame's last byte arrived, the
// start of the capture plus the bytes up to and including that byte at the line's rate
// (bytes x bits per character / baud). The recorder rounds that down to the millisecond, as
// it does with its clock.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "link/frame_receiver.h"
#include "log/csv_recorder.h"
#include "serial/line_settings.h"

namespace tarvel::decodetool {

using TimePoint = std::chrono::system_clock::time_point;

// The record kind of "attitude", "sensor" or "combined" (csvlog::kAttitudeRows ..).
std::optional<std::int16_t> CsvKindFromText(std::string_view text);

// "2026-12-10 12:00:00.000" as local time. "|" may stand for the blank (the form the file's
// time stamps have) and the milliseconds may be left out or have fewer digits (".5" is
// 500 ms). Nothing for any other text, an impossible date, or a time the local clock skips.
std::optional<TimePoint> ParseLocalTime(std::string_view text);

// The time `bytes` take on `line`, rounded down to the nanosecond; exact (no floating point),
// so a frame that ends exactly on a millisecond is stamped with that millisecond.
std::chrono::nanoseconds LineTime(std::uint64_t bytes, const serial::LineSettings& line);

// The start of a capture of `bytes` that ended at `end`: the last byte's row then has the
// time `end`.
TimePoint CaptureStart(TimePoint end, std::uint64_t bytes, const serial::LineSettings& line);

class CsvCapture final : public link::FrameEvents {
 public:
  CsvCapture(std::int16_t kind, const serial::LineSettings& line, TimePoint start);

  // Writes the title and resolution lines to `out` and starts the rows. `receiver` is the
  // one whose events come here; it tells where in each delivery a frame ends.
  void Start(std::FILE* out, const link::FrameReceiver& receiver);
  // Call with every piece of the stream before it is fed to the receiver.
  void OnBytes(std::size_t count) { bytes_ += count; }
  // The time of the delivery about to be fed, when it has one of its own (a capture file's
  // record): its frames are stamped with it instead of their line time.
  void SetDeliveryTime(std::optional<TimePoint> time) { delivery_time_ = time; }
  // Writes the rows collected so far (when the input pauses) or at the end.
  void Flush();
  void Finish();

  void OnGoodFrame(link::FrameView frame) override;
  void OnChecksumError() override {}
  void OnHeaderMissing() override {}

  // Whether a write failed, with the errno and text of the first failure.
  bool write_failed() const { return write_errno_ != 0; }
  int write_errno() const { return write_errno_; }

 private:
  serial::LineSettings line_;
  TimePoint start_;
  TimePoint row_time_;  // the clock of the recorder: the time of the frame being recorded
  csvlog::CsvRecorder recorder_;
  const link::FrameReceiver* receiver_ = nullptr;
  std::uint64_t bytes_ = 0;  // stream bytes up to the end of the delivery being fed
  std::optional<TimePoint> delivery_time_;
  int write_errno_ = 0;
};

}  // namespace tarvel::decodetool
