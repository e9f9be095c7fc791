#pragma once
// Command line of tarvel-decode: the options, their usage text and the checks of how they go
// together.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csv_capture.h"
#include "serial/line_settings.h"

namespace tarvel::decodetool {

struct Options {
  std::vector<std::string_view> inputs;  // in order; "-" is standard input (also when none given)
  bool help = false;                     // -h, --help: print the usage and exit
  bool version = false;                  // -v, --version: print the version and exit
  bool stats = false;                    // --stats: one JSON object for the whole stream
  bool steps = false;                    // --steps: one JSON line per step of the tracking samples
  double step_threshold = 1;             // --step-threshold X: smallest target change that steps
  std::optional<std::int16_t> csv_kind;  // --csv KIND: the CSV log the station records
  std::optional<TimePoint> start;        // --start TIME: local time of the capture's first byte
  serial::LineSettings line;             // --line SETTINGS (default 115200,n,8,1)
  bool line_given = false;
};

// A usage error: the argument it concerns and what is wrong with it.
struct UsageProblem {
  std::string what, why;
};

// The usage text, ending with a newline.
std::string_view Usage();

// Parses the arguments after the program name. --help and --version end the parsing at once.
// Empty on a usage error, described in `problem`.
std::optional<Options> ParseOptions(const std::vector<std::string_view>& args,
                                    UsageProblem& problem);

}  // namespace tarvel::decodetool
