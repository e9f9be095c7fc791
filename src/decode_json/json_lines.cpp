/*
 * Turns the link receiver's events into JSON lines appended to a caller's string. Frame lines are
 * built from fixed text, hex digits looked up in two precomputed tables, and integers and reals
 * written as JSON numbers. When a frame decodes to a known report, the per-report Put overloads
 * fill one "fields" object through Fields, which adds the commas and the braces. AppendLastMember
 * works only on a line that one of the Append*Line functions has just finished.
 */
#include "decode_json/json_lines.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

#include "format/number_text.h"
#include "link/decoders.h"

namespace tarvel::decode_json {
namespace {

using HexPairs = std::array<std::array<char, 2>, 256>;

// Each of the 256 byte values maps to its two digits, high nibble first: 0xA7 gives digits[10] and
// digits[7], which is "a7" with the lower-case set.
constexpr HexPairs MakeHexPairs(const char* digits) {
  HexPairs pairs{};
  for (int b = 0; b < 256; ++b) {
    pairs[b] = {digits[b >> 4], digits[b & 15]};
  }
  return pairs;
}

constexpr HexPairs kLowerHex = MakeHexPairs("0123456789abcdef");
constexpr HexPairs kUpperHex = MakeHexPairs("0123456789ABCDEF");

// Appends exactly two characters and never a terminator, because each table entry holds only the
// two digits.
void AppendHexPair(std::string& out, const HexPairs& table, std::uint8_t b) {
  out.append(table[b].data(), 2);
}

// The payload can be a hundred bytes: size the string once and fill it in place.
void AppendLowerHex(std::string& out, std::span<const std::uint8_t> bytes) {
  // The payload's hex starts after whatever `out` already holds, so earlier lines in the string
  // stay intact.
  const std::size_t start = out.size();
  out.resize(start + 2 * bytes.size());
  char* p = out.data() + start;
  for (const std::uint8_t b : bytes) {
    std::memcpy(p, kLowerHex[b].data(), 2);
    p += 2;
  }
}

void AppendInt(std::string& out, long long value) {
  // 24 characters hold any long long: at most 19 digits and a sign, so to_chars cannot run out of
  // room here.
  std::array<char, 24> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

void AppendReal(std::string& out, float value) {
  // JSON has no literal for a non-finite value, so it is written as a quoted string and the line
  // stays valid JSON.
  if (std::isfinite(value)) {
    out += format::DecimalText(value);
  } else {
    out += '"';
    out += format::DecimalText(value);
    out += '"';
  }
}

// Writes the members of one "fields" object in the order they are added.
class Fields {
 public:
  // The brace opens on construction and closes in the destructor, so every Put leaves a complete
  // object. The object must go out of scope before the next text is appended to `out`.
  explicit Fields(std::string& out) : out_(out) { out_ += '{'; }
  ~Fields() { out_ += '}'; }
  Fields(const Fields&) = delete;
  Fields& operator=(const Fields&) = delete;

  void Int(std::string_view name, long long value) {
    Key(name);
    AppendInt(out_, value);
  }
  void Real(std::string_view name, float value) {
    Key(name);
    AppendReal(out_, value);
  }

 private:
  void Key(std::string_view name) {
    // A comma goes before every member except the first, so members can be added in any number
    // without a trailing comma.
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\":";
  }

  std::string& out_;
  bool first_ = true;
};

void Put(Fields& f, const link::ImuReport& r) {
  f.Real("yaw", r.yaw);
  f.Real("pitch", r.pitch);
  f.Real("roll", r.roll);
  f.Real("altitude", r.altitude);
  f.Real("temperature", r.temperature);
  f.Int("pressure", r.pressure_pa());
  f.Int("rate", r.solution_rate);
}

void Put(Fields& f, const link::MotionReport& r) {
  f.Int("acc_x", r.acc_x);
  f.Int("acc_y", r.acc_y);
  f.Int("acc_z", r.acc_z);
  f.Int("gyro_x", r.gyro_x);
  f.Int("gyro_y", r.gyro_y);
  f.Int("gyro_z", r.gyro_z);
  f.Int("mag_x", r.mag_x);
  f.Int("mag_y", r.mag_y);
  f.Int("mag_z", r.mag_z);
}

void Put(Fields& f, const link::PwmInReport& r) {
  static constexpr std::string_view kNames[] = {"inch1", "inch2", "inch3",
                                                "inch4", "inch5", "inch6"};
  // The names are used by index, so a channel array whose size differs from the list of names
  // fails to compile instead of reading past kNames.
  static_assert(std::size(kNames) == std::tuple_size_v<decltype(r.channels)>);
  for (std::size_t i = 0; i < r.channels.size(); ++i)
    f.Real(kNames[i], r.channels[i]);
}

void Put(Fields& f, const link::PwmOutReport& r) {
  static constexpr std::string_view kNames[] = {"outch1", "outch2", "outch3", "outch4",
                                                "outch5", "outch6", "outch7", "outch8"};
  static_assert(std::size(kNames) == std::tuple_size_v<decltype(r.channels)>);
  for (std::size_t i = 0; i < r.channels.size(); ++i)
    f.Real(kNames[i], r.channels[i]);
}

void Put(Fields& f, const link::TrackReport& r) {
  f.Real("target", r.target);
  f.Real("current", r.current);
  f.Real("output", r.output);
}

void Put(Fields& f, const link::PidReport& r) {
  f.Int("loop", r.loop);
  f.Real("p", r.p);
  f.Real("i", r.i);
  f.Real("d", r.d);
}

void Put(Fields& f, const link::GpsReport& r) {
  f.Real("longitude", r.longitude);
  f.Real("latitude", r.latitude);
  f.Real("altitude", r.altitude);
  f.Int("satellites", r.satellites);
  f.Real("course", r.course);
  f.Real("speed", r.speed);
}

void Put(Fields& f, const link::TargetReport& r) {
  f.Real("longitude", r.longitude);
  f.Real("latitude", r.latitude);
  f.Real("altitude", r.altitude);
  f.Real("distance", r.distance);
  f.Real("x_output", r.x_output);
  f.Real("y_output", r.y_output);
}

void Put(Fields& f, const link::StatusReport& r) {
  f.Int("mode", r.mode);
  f.Real("battery", r.battery);
  f.Real("servo_voltage", r.servo_voltage);
  f.Int("error_code", r.error_code);
  f.Int("i2c_errors", r.i2c_errors);
  f.Int("uptime", r.uptime);
}

void Put(Fields& f, const link::MagRangeReport& r) {
  f.Real("max_hx", r.max_hx);
  f.Real("max_hy", r.max_hy);
  f.Real("max_hz", r.max_hz);
  f.Real("min_hx", r.min_hx);
  f.Real("min_hy", r.min_hy);
  f.Real("min_hz", r.min_hz);
}

void Put(Fields& f, const link::FlowReport& r) {
  f.Int("x", r.x);
  f.Int("y", r.y);
}

}  // namespace

bool AppendFields(std::string& out, const link::Report& report) {
  return std::visit(
      [&out](const auto& r) {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, link::UnknownFrame> ||
                      std::is_same_v<T, link::ShortFrame>) {
          // Nothing is appended in this case, so the caller can test the result before it writes a
          // "fields" key.
          return false;
        } else {
          // The closing brace comes from the destructor of `fields`, which runs when this branch's
          // scope ends.
          Fields fields(out);
          Put(fields, r);
          return true;
        }
      },
      report);
}

void AppendFrameLine(std::string& out, link::FrameView frame) {
  // For a TYPE byte of 0xA1 the line so far reads {"event":"frame","type":"0xA1".
  out += R"({"event":"frame","type":"0x)";
  AppendHexPair(out, kUpperHex, frame.type());
  out += R"(","len":)";
  AppendInt(out, frame.len());
  out += R"(,"payload":")";
  AppendLowerHex(out, frame.payload());
  out += '"';

  const link::Report report = link::DecodeFrame(frame);
  // A short frame is marked only as "short"; an unknown frame carries neither "short" nor
  // "fields"; every other report carries its decoded fields.
  if (std::holds_alternative<link::ShortFrame>(report)) {
    out += R"(,"short":true)";
  } else if (!std::holds_alternative<link::UnknownFrame>(report)) {
    out += R"(,"fields":)";
    AppendFields(out, report);
  }
  out += "}\n";
}

void AppendChecksumErrorLine(std::string& out) {
  out += "{\"event\":\"checksum_error\"}\n";
}

void AppendNoHeaderLine(std::string& out) {
  out += "{\"event\":\"no_header\"}\n";
}

void AppendLastMember(std::string& out, std::string_view name, std::int64_t value) {
  // The line ends in "}\n": the member goes in before them.
  out.resize(out.size() - 2);
  out += ",\"";
  out += name;
  out += "\":";
  AppendInt(out, value);
  out += "}\n";
}

}  // namespace tarvel::decode_json
