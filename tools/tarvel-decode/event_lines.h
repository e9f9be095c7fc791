#pragma once
// The JSON lines of tarvel-decode: decode_json's lines, and while a capture file is being read
// the time of the record that completed each event as its last member "time_ns".

#include <cstdint>
#include <optional>
#include <string>

#include "decode_json/json_lines.h"
#include "link/frame_receiver.h"

namespace tarvel::decodetool {

// The receiver's events as JSON lines, each with "time_ns" while a capture is being read.
class EventLines final : public link::FrameEvents {
 public:
  explicit EventLines(std::string& out) : out_(out) {}

  void SetTime(std::optional<std::int64_t> time_ns) { time_ns_ = time_ns; }

  void OnGoodFrame(link::FrameView frame) override {
    decode_json::AppendFrameLine(out_, frame);
    AddTime();
  }
  void OnChecksumError() override {
    decode_json::AppendChecksumErrorLine(out_);
    AddTime();
  }
  void OnHeaderMissing() override {
    decode_json::AppendNoHeaderLine(out_);
    AddTime();
  }

 private:
  void AddTime() {
    if (time_ns_) decode_json::AppendLastMember(out_, "time_ns", *time_ns_);
  }

  std::string& out_;
  std::optional<std::int64_t> time_ns_;
};

}  // namespace tarvel::decodetool
