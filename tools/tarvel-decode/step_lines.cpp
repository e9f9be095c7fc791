/*
 * Turns tracking frames into JSON step lines: OnGoodFrame decodes each tracking sample and passes
 * it, stamped with the current time, to the analyzer, and Append writes every step it reports. The
 * time comes from counted raw bytes (OnBytes) or from SetTime. The loop comes from the station's
 * command frames, which a second receiver decodes; each such command restarts the analysis.
 */
#include "step_lines.h"

#include "format/number_text.h"
#include "link/decoders.h"
#include "link/frame_types.h"

namespace tarvel::decodetool {
namespace {

// Writes ,"key":value after earlier members, so it never opens an object; an empty value is
// written as null.
void AppendMember(std::string& out, const char* key, const std::optional<double>& value) {
  out += ",\"";
  out += key;
  out += "\":";
  out += value ? format::DecimalText(*value) : "null";
}

}  // namespace

StepLines::StepLines(std::string& out, double threshold, const serial::LineSettings& line)
    : out_(out), analyzer_({.threshold = threshold}), line_(line) {}

// Once a capture supplies the time, byte counts are ignored. With 10 bits per character, 1152
// bytes at 115200 baud give 11520 / 115200 = 0.1 s.
void StepLines::OnBytes(std::size_t count) {
  if (timed_) return;
  bytes_ += count;
  now_s_ = static_cast<double>(bytes_) * line_.BitsPerCharacter() / line_.baud;
}

void StepLines::OnSent(std::span<const std::uint8_t> bytes) {
  command_receiver_.Feed(bytes);
}

void StepLines::Restart() {
  // Finish reports the open step before Reset discards it, so the two must run in this order.
  Append(analyzer_.Finish());
  analyzer_.Reset();
}

void StepLines::Commands::OnGoodFrame(link::FrameView frame) {
  if (!link::IsSelectCommand(frame.type())) return;
  // Restart runs before loop_ changes, so the step in progress is reported under the loop it was
  // recorded with.
  lines_->Restart();
  lines_->loop_ = link::SelectCommandLoop(frame.type());
}

void StepLines::OnGoodFrame(link::FrameView frame) {
  if (frame.type() != link::kTypeTrack) return;
  const std::optional<link::TrackReport> r = link::DecodeTrack(frame.payload());
  // A tracking frame whose payload does not decode is skipped without output.
  if (!r) return;
  Append(analyzer_.Add(now_s_, r->target, r->current));
}

void StepLines::Append(const std::optional<tuning::StepFigures>& step) {
  if (!step) return;
  out_ += "{\"time_s\":" + format::DecimalText(step->time);
  out_ += ",\"loop\":";
  out_ += loop_ ? std::to_string(*loop_) : "null";
  AppendMember(out_, "from", step->from);
  AppendMember(out_, "to", step->to);
  AppendMember(out_, "rise_s", step->rise_s);
  AppendMember(out_, "overshoot_pct", step->overshoot_pct);
  AppendMember(out_, "settling_s", step->settling_s);
  AppendMember(out_, "steady_error", step->steady_error);
  out_ += "}\n";
}

}  // namespace tarvel::decodetool
