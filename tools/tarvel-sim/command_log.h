#pragma once
// --log-commands: every command frame the board receives from the station, one line each, in
// hex as it came over the line ("A5 5A 04 E2 E6 AA"), written at once. Frames with a wrong
// checksum and stray bytes are not logged. Lets a test check the exact bytes a station sends.

#include <cstdint>
#include <fstream>
#include <span>
#include <string>

#include "link/frame_receiver.h"

namespace tarvel::simtool {

class CommandLog final : public link::FrameEvents {
 public:
  // Creates (or empties) the file at `path`. False with a reason in `error` on failure.
  bool Open(const std::string& path, std::string& error);
  // Bytes from the station, in any pieces.
  void Feed(std::span<const std::uint8_t> bytes) { receiver_.Feed(bytes); }

  void OnGoodFrame(link::FrameView frame) override;
  void OnChecksumError() override {}
  void OnHeaderMissing() override {}

 private:
  std::ofstream file_;
  link::FrameReceiver receiver_{*this};
};

}  // namespace tarvel::simtool
