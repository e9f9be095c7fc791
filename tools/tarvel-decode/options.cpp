/*
 * Parses tarvel-decode's command line in two passes: a loop sorts the arguments into file names,
 * flags and raw option values, then checks after the loop decide how the collected values go
 * together. Each failure is recorded in the caller's UsageProblem and yields an empty result.
 * Values stay as text until the loop ends, so where an option sits on the line does not change how
 * it is checked. The usage text lives in a constant that Usage() hands out.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tarvel::decodetool {
namespace {

// Each option listed here is recognised by ParseOptions, and the pairings it describes (--start
// with --csv, --step-threshold with --steps, --line with --stats, --csv or --steps) are enforced
// there.
constexpr std::string_view kUsage =
    "Usage: tarvel-decode [--stats [--line SETTINGS]] [FILE...]\n"
    "       tarvel-decode --csv KIND [--start TIME] [--line SETTINGS] [FILE...]\n"
    "       tarvel-decode --steps [--step-threshold X] [--line SETTINGS] [FILE...]\n"
    "       tarvel-decode --help | --version\n"
    "\n"
    "Decodes a raw capture of the board's serial line into JSON lines on standard output:\n"
    "one object per good frame, checksum error and missing header, in stream order.\n"
    "The FILEs are read one after another as a single stream; with no FILE, or where FILE\n"
    "is -, standard input is read.\n"
    "\n"
    "A FILE is raw bytes, or a capture file (.tcap) as the station and tarvel-sim --capture\n"
    "write them, recognised by its first bytes. Of a capture, the bytes received from the\n"
    "board are decoded, and each line gets \"time_ns\": the capture time in nanoseconds of\n"
    "the delivery that completed the event. Captures must be named files, not standard input.\n"
    "\n"
    "  --stats          print one JSON object for the whole stream instead: bytes, good\n"
    "                   frames per TYPE, checksum errors, missing headers, short frames,\n"
    "                   unknown TYPEs and the time the bytes take on the line\n"
    "  --csv KIND       write the CSV log the station records instead, KIND attitude,\n"
    "                   sensor or combined; each row is stamped with the time its frame\n"
    "                   ended: the start plus the bytes up to its end at the line's rate\n"
    "                   (of a capture file: its start plus the time of that delivery)\n"
    "  --steps          print the step responses of the tracking samples (TYPE 0x15)\n"
    "                   instead, one JSON line per step of the target: time_s, loop (of\n"
    "                   the capture's last see-PID command, else null), from, to, rise_s\n"
    "                   (10 to 90 %), overshoot_pct, settling_s (within 5 %; null when\n"
    "                   not settled) and steady_error (null when not settled); a step is\n"
    "                   a change of the target between two samples larger than the\n"
    "                   threshold, then held 0.3 s\n"
    "  --step-threshold X\n"
    "                   the threshold, in the loop's unit (degrees, metres; default 1)\n"
    "  --start TIME     local time of the capture's first byte, as 2026-12-10 12:00:00.000\n"
    "                   (default: the end of the last input, its modification time or now\n"
    "                   for standard input, minus the time all inputs take on the line;\n"
    "                   a capture file's own start time)\n"
    "  --line SETTINGS  the line for those times, as baud,parity,data,stop\n"
    "                   (default 115200,n,8,1, or for --stats the line the first\n"
    "                   capture file was recorded on; parity n, e, o, m or s); with\n"
    "                   --steps, the times of raw bytes are their times on this line\n"
    "  -h, --help       show this text and exit\n"
    "  -v, --version    show the version and exit\n"
    "  --               treat every later argument as a file name\n"
    "\n"
    "An input that cannot be read is reported and skipped; a frame cut by it is dropped.\n"
    "\n"
    "Exit status: 0 success; 1 an input could not be read (the others are still decoded);\n"
    "2 usage error; 3 standard output could not be written.\n";

}  // namespace

std::string_view Usage() {
  return kUsage;
}

std::optional<Options> ParseOptions(const std::vector<std::string_view>& args,
                                    UsageProblem& problem) {
  // Stores the problem and returns std::nullopt, which turns into an empty std::optional<Options>
  // at each return site.
  const auto fail = [&](std::string what, std::string why) {
    problem = {std::move(what), std::move(why)};
    return std::nullopt;
  };
  Options options;
  bool options_done = false;
  // Option values are kept as text and checked only after the loop, once every flag is known; a
  // repeated option keeps its last value.
  std::optional<std::string_view> line_text, csv_text, start_text, threshold_text;
  // "--name VALUE" or "--name=VALUE"; -1 when the value is missing (a usage error), 0 when
  // `arg` is not that option.
  std::size_t i = 0;
  const auto take_value = [&](std::string_view arg, std::string_view name,
                              std::optional<std::string_view>& value) {
    if (arg == name) {
      // A bare name as the last argument has no value to take; otherwise ++i consumes the value,
      // so the main loop does not also read it as a file name.
      if (i + 1 == args.size()) return -1;
      value = args[++i];
      return 1;
    }
    // The size test keeps arg[name.size()] in range, and the '=' test keeps "--linex" from
    // matching "--line"; for example "--csv=sensor" yields "sensor".
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
      value = arg.substr(name.size() + 1);
      return 1;
    }
    return 0;
  };
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" (too short to be an option), any argument not starting with '-', and every
    // argument after "--" are file names, so "-" reaches inputs as standard input.
    if (options_done || arg.size() < 2 || arg.front() != '-') {
      options.inputs.push_back(arg);
      continue;
    }
    // Help and version return at once, so later arguments are never checked, even malformed ones.
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      return options;
    }
    if (arg == "-v" || arg == "--version") {
      options.version = true;
      return options;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    if (arg == "--stats") {
      options.stats = true;
      continue;
    }
    if (arg == "--steps") {
      options.steps = true;
      continue;
    }
    // Each value option is tried in turn, and only an argument none of them claims is unknown; a
    // missing value is reported against the option that was given.
    int taken = take_value(arg, "--line", line_text);
    if (taken < 0) return fail(std::string(arg), "needs line settings such as 115200,n,8,1");
    if (taken == 0) taken = take_value(arg, "--csv", csv_text);
    if (taken < 0) return fail(std::string(arg), "needs a kind: attitude, sensor or combined");
    if (taken == 0) taken = take_value(arg, "--start", start_text);
    if (taken < 0) {
      return fail(std::string(arg), "needs a time such as \"2026-12-10 12:00:00.000\"");
    }
    if (taken == 0) taken = take_value(arg, "--step-threshold", threshold_text);
    if (taken < 0) return fail(std::string(arg), "needs a number such as 0.5");
    if (taken == 0) return fail(std::string(arg), "unknown option");
  }
  // With no file names, standard input is read, as if "-" had been given.
  if (options.inputs.empty()) options.inputs.push_back("-");

  // --csv is settled first, so csv_kind is already known when --start and --line are checked
  // against it.
  if (csv_text) {
    if (options.stats) return fail("--csv", "does not go with --stats");
    options.csv_kind = CsvKindFromText(*csv_text);
    if (!options.csv_kind) {
      return fail("--csv " + std::string(*csv_text), "not a kind: attitude, sensor or combined");
    }
  }
  if (options.steps && (options.stats || csv_text)) {
    return fail("--steps", "does not go with --stats or --csv");
  }
  if (threshold_text) {
    if (!options.steps) return fail("--step-threshold", "only goes with --steps");
    const char* end = threshold_text->data() + threshold_text->size();
    // from_chars must use up the whole text: "0.5x" stops early and fails the ptr test; "nan" and
    // "inf" parse but fail isfinite, and zero or negatives fail the last test.
    const auto [ptr, ec] = std::from_chars(threshold_text->data(), end, options.step_threshold);
    if (ec != std::errc() || ptr != end || !std::isfinite(options.step_threshold) ||
        options.step_threshold <= 0) {
      return fail("--step-threshold " + std::string(*threshold_text), "not a number above 0");
    }
  }
  if (start_text) {
    // A start time is accepted only together with a CSV kind; without one it is a usage error.
    if (!options.csv_kind) return fail("--start", "only goes with --csv");
    options.start = ParseLocalTime(*start_text);
    if (!options.start) {
      return fail("--start " + std::string(*start_text),
                  "not a local time such as \"2026-12-10 12:00:00.000\"");
    }
  }
  if (line_text) {
    if (!options.stats && !options.csv_kind && !options.steps) {
      return fail("--line", "only goes with --stats, --csv or --steps");
    }
    const std::optional<serial::LineSettings> line = serial::LineSettings::FromText(*line_text);
    if (!line) {
      return fail("--line " + std::string(*line_text), "not line settings such as 115200,n,8,1");
    }
    options.line = *line;
    // Records that the line was set explicitly, since line otherwise keeps its default value.
    options.line_given = true;
  }
  return options;
}

}  // namespace tarvel::decodetool
