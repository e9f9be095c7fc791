/*
 * Turns the program's argument list into an Options value for the simulator, or into a one-line
 * error. ParseOptions reads each argument in turn and stores its value in a field of Options or of
 * its board settings. The small helpers in the anonymous namespace check each number and each
 * rate. Once every argument is read, cross-checks decide whether the options describe one valid
 * mode: serving a pseudo-terminal, or writing a fixed duration to a file.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace tarvel::simtool {
namespace {

// One day in seconds (86400); the upper bound for --duration, matching the usage text.
constexpr double kMaxDuration = 24 * 3600;
// Upper bound for --gain-resolution; 0 is allowed and means gains are kept as written.
constexpr double kMaxGainResolution = 1000;

// The whole text as a number, nothing before or after it.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  const char* end = text.data() + text.size();
  // std::from_chars skips no leading whitespace and accepts no leading '+'. Empty text fails with
  // invalid_argument, and a value too large for T fails with result_out_of_range.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Requiring ptr == end rejects trailing text, so "5x" or "5=0" fails even though a number was
  // read.
  return ec == std::errc() && ptr == end;
}

bool ParseReal(std::string_view text, double lo, double hi, double& value) {
  // Both bounds are inclusive. isfinite rejects the "inf" and "nan" spellings that from_chars
  // accepts for double.
  return ParseNumber(text, value) && std::isfinite(value) && value >= lo && value <= hi;
}

// "KIND=HZ" into the matching field of `rates`.
bool ParseRate(std::string_view text, sim::FrameRates& rates) {
  // Splits at the first '=', so "imu=50" gives kind "imu" and 50 Hz. In "imu=5=0" the value is
  // "5=0", which ParseNumber rejects.
  const auto eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  const std::string_view kind = text.substr(0, eq);
  double hz = 0;
  // The rate is checked before the kind is looked up, and `rates` is written only once both are
  // valid, so a failed parse leaves it unchanged.
  if (!ParseReal(text.substr(eq + 1), 0, sim::FrameRates::kMaxRateHz, hz)) return false;
  struct Entry {
    std::string_view name;
    double sim::FrameRates::*field;
  };
  // Each kind name maps to a member pointer into FrameRates. Matching is exact and case-sensitive.
  static constexpr Entry kKinds[] = {
      {"imu", &sim::FrameRates::imu_hz},
      {"motion", &sim::FrameRates::motion_hz},
      {"pwm_in", &sim::FrameRates::pwm_in_hz},
      {"pwm_out", &sim::FrameRates::pwm_out_hz},
      {"gps", &sim::FrameRates::gps_hz},
      {"target", &sim::FrameRates::target_hz},
      {"status", &sim::FrameRates::status_hz},
      {"track", &sim::FrameRates::track_hz},
      {"mag_range", &sim::FrameRates::mag_range_hz},
      {"flow", &sim::FrameRates::flow_hz},
  };
  for (const Entry& e : kKinds) {
    if (e.name == kind) {
      // A later --rate for the same kind overwrites an earlier one.
      rates.*e.field = hz;
      return true;
    }
  }
  // An unknown kind is a parse failure, just like a bad number.
  return false;
}

}  // namespace

std::string Usage() {
  return "usage: tarvel-sim [--link PATH] [--seed N] [--rate KIND=HZ ...] [--corrupt P]\n"
         "                  [--noise P] [--max-noise N] [--gain-resolution R] [--split]\n"
         "                  [--log-commands FILE]\n"
         "       tarvel-sim --output FILE --duration S [--seed N] [--rate KIND=HZ ...]\n"
         "                  [--corrupt P] [--noise P] [--max-noise N] [--gain-resolution R]\n"
         "       tarvel-sim --capture FILE --duration S [--seed N] [--rate KIND=HZ ...]\n"
         "                  [--corrupt P] [--noise P] [--max-noise N] [--gain-resolution R]\n"
         "\n"
         "Simulates the attitude board and its flight controller.\n"
         "\n"
         "Without --output it serves the board on a new pseudo-terminal in real time: the\n"
         "device path is printed on the first line of standard output; open it as the serial\n"
         "port. It runs until interrupted (SIGINT or SIGTERM).\n"
         "\n"
         "  --link PATH      also make PATH a symbolic link to the device (an existing symbolic\n"
         "                   link is replaced; it is removed on exit)\n"
         "  --output FILE    write S seconds of the stream to FILE as fast as possible\n"
         "  --capture FILE   write S seconds of the stream to FILE as a capture (.tcap), as the\n"
         "                   station records one: port SIM, line 115200,n,8,1, each delivery\n"
         "                   stamped with the time its last byte leaves on that line\n"
         "  --duration S     seconds of stream for --output or --capture (up to 86400)\n"
         "  --seed N         seed of the simulation, 0..4294967295 (default 1); the same seed\n"
         "                   and options give the same stream\n"
         "  --rate KIND=HZ   frames per second of one kind, 0 for never (up to 1000); kinds:\n"
         "                   imu motion pwm_in pwm_out gps target status track mag_range flow\n"
         "                   (defaults 50 50 10 10 5 5 2 25 10 20)\n"
         "  --corrupt P      probability that a frame has a wrong checksum (0..1)\n"
         "  --noise P        probability of a burst of random bytes before a frame (0..1)\n"
         "  --max-noise N    longest burst in bytes, 1..1000 (default 16)\n"
         "  --gain-resolution R\n"
         "                   keep each PID gain written as the nearest multiple of R, as a\n"
         "                   fixed-point firmware would, so reading it back answers another\n"
         "                   value (0..1000; default 0: kept as written)\n"
         "  --split          write the stream in small random pieces with short pauses\n"
         "  --log-commands FILE\n"
         "                   write each command frame received from the station to FILE, one\n"
         "                   line each in hex as it came (\"A5 5A 04 E2 E6 AA\"), at once\n"
         "  -h, --help       show this text and exit\n"
         "  -v, --version    show the version and exit\n";
}

// Options not given keep the defaults of Options and BoardOptions. For repeated options the last
// value wins. The first bad argument stops parsing.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool have_duration = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool has_value = false;
    // Only arguments starting with "--" are split at '=', so "--seed=5" gives name "--seed" and
    // value "5". "--link=" gives an empty value, which the path options reject.
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      has_value = true;
    }
    // Without an inline value, the next argument is taken whatever it looks like: in "--link
    // --split", "--split" becomes the link path.
    const auto take_value = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    // Flags take no value, so "--split=1" fails instead of being read as true.
    const auto flag = [&](bool& field) {
      if (has_value) return false;
      field = true;
      return true;
    };

    bool ok = true;
    if (name == "--help" || name == "-h") {
      ok = flag(o.help);
    } else if (name == "--version" || name == "-v") {
      ok = flag(o.version);
    } else if (name == "--split") {
      ok = flag(o.split);
    } else if (name == "--link") {
      ok = take_value() && !value.empty();
      o.link = value;
    } else if (name == "--output") {
      ok = take_value() && !value.empty();
      o.output = value;
    } else if (name == "--capture") {
      ok = take_value() && !value.empty();
      o.capture = value;
    } else if (name == "--log-commands") {
      ok = take_value() && !value.empty();
      o.log_commands = value;
    } else if (name == "--duration") {
      // The range check allows 0, and the extra test then rejects it, so a duration must be
      // positive.
      ok = take_value() && ParseReal(value, 0, kMaxDuration, o.duration) && o.duration > 0;
      have_duration = true;
    } else if (name == "--seed") {
      // The accepted range is whatever fits the type of seed; a negative or oversized number
      // fails.
      ok = take_value() && ParseNumber(value, o.board.seed);
    } else if (name == "--rate") {
      ok = take_value() && ParseRate(value, o.board.rates);
    } else if (name == "--corrupt") {
      ok = take_value() && ParseReal(value, 0, 1, o.board.faults.corrupt_checksum);
    } else if (name == "--noise") {
      ok = take_value() && ParseReal(value, 0, 1, o.board.faults.noise);
    } else if (name == "--gain-resolution") {
      ok = take_value() && ParseReal(value, 0, kMaxGainResolution, o.board.gain_resolution);
    } else if (name == "--max-noise") {
      // The burst length must be from 1 to kMaxNoiseBytes inclusive.
      ok = take_value() && ParseNumber(value, o.board.faults.max_noise_bytes) &&
           o.board.faults.max_noise_bytes >= 1 &&
           o.board.faults.max_noise_bytes <= sim::Faults::kMaxNoiseBytes;
    } else {
      // The message quotes the whole argument, including any "=value" part.
      error = "unknown option '" + args[i] + "'";
      return std::nullopt;
    }
    if (!ok) {
      // Here the name has already lost its "=value" part.
      error = "bad or missing value for " + name;
      return std::nullopt;
    }
  }
  // Help and version skip the mode checks, so "--help --output x" still succeeds.
  if (o.help || o.version) return o;
  if (!o.output.empty() && !o.capture.empty()) {
    error = "--output and --capture do not go together";
    return std::nullopt;
  }
  const bool to_file = !o.output.empty() || !o.capture.empty();
  // --duration belongs only to the file modes: each requires the other.
  if (to_file != have_duration) {
    error = "--output or --capture and --duration go together";
    return std::nullopt;
  }
  // These options apply only when serving a pseudo-terminal, so they are refused in either file
  // mode.
  if (to_file && (!o.link.empty() || o.split || !o.log_commands.empty())) {
    error =
        "--link, --split and --log-commands serve a pseudo-terminal; they do not go with "
        "--output or --capture";
    return std::nullopt;
  }
  return o;
}

}  // namespace tarvel::simtool
