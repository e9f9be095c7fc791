#include "command_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarvel::simtool {
namespace {

void AppendHex(std::string& line, std::uint8_t byte) {
  char text[4];
  std::snprintf(text, sizeof text, line.empty() ? "%02X" : " %02X", byte);
  line += text;
}

}  // namespace

bool CommandLog::Open(const std::string& path, std::string& error) {
  file_.open(path, std::ios::trunc);
  if (!file_) error = "cannot create " + path + ": " + std::strerror(errno);
  return static_cast<bool>(file_);
}

void CommandLog::OnGoodFrame(link::FrameView frame) {
  // The receiver keeps LEN through SUM; a good frame came with the header before and the tail
  // after them.
  std::string line;
  AppendHex(line, link::kHeader1);
  AppendHex(line, link::kHeader2);
  for (const std::uint8_t b : frame.bytes())
    AppendHex(line, b);
  AppendHex(line, link::kTail);
  file_ << line << std::endl;  // at once: a test reads the file while the board runs
}

}  // namespace tarvel::simtool
