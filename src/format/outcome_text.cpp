/*
 * Builds the message-log line of a finished or failed file job by appending its parts in the
 * header's order; an empty detail or after adds nothing.
 */
#include "format/outcome_text.h"

namespace tarvel::format {

std::string DoneLine(std::string_view job, std::string_view file, std::string_view detail) {
  std::string line = "已";
  line.append(job).append(": ").append(file).append(detail);
  return line;
}

std::string FailedLine(std::string_view job, std::string_view file, std::string_view reason,
                       std::string_view after) {
  std::string line(job);
  line.append("失败: ").append(file).append(" 原因: ").append(reason).append(after);
  return line;
}

}  // namespace tarvel::format
