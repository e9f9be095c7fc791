#include "csv_capture.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <variant>

#include "link/decoders.h"
#include "link/frame_types.h"
#include "log/csv_format.h"

namespace tarvel::decodetool {
namespace {

// The default resolutions of the station's settings, as its resolution line shows them.
constexpr double kAccResolution = 16384;
constexpr double kGyroResolution = 32.8;

// Reads exactly `digits` decimal digits from the front of `text`.
std::optional<int> TakeNumber(std::string_view& text, std::size_t digits) {
  if (text.size() < digits) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  text.remove_prefix(digits);
  return value;
}

bool TakeChar(std::string_view& text, std::string_view allowed) {
  if (text.empty() || allowed.find(text.front()) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::int16_t> CsvKindFromText(std::string_view text) {
  if (text == "attitude") return csvlog::kAttitudeRows;
  if (text == "sensor") return csvlog::kSensorRows;
  if (text == "combined") return csvlog::kCombinedRows;
  return std::nullopt;
}

std::optional<TimePoint> ParseLocalTime(std::string_view text) {
  text = Trimmed(text);
  std::optional<int> year, month, day, hour, minute, second;
  if (!(year = TakeNumber(text, 4)) || !TakeChar(text, "-") || !(month = TakeNumber(text, 2)) ||
      !TakeChar(text, "-") || !(day = TakeNumber(text, 2)) || !TakeChar(text, " |") ||
      !(hour = TakeNumber(text, 2)) || !TakeChar(text, ":") || !(minute = TakeNumber(text, 2)) ||
      !TakeChar(text, ":") || !(second = TakeNumber(text, 2))) {
    return std::nullopt;
  }
  int millisecond = 0;
  if (TakeChar(text, ".")) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    const std::size_t digits = text.size();
    const std::optional<int> fraction = TakeNumber(text, digits);
    if (!fraction) return std::nullopt;
    millisecond = *fraction * (digits == 1 ? 100 : digits == 2 ? 10 : 1);
  }
  if (!text.empty() || *month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) ||
      *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = *year - 1900;
  tm.tm_mon = *month - 1;
  tm.tm_mday = *day;
  tm.tm_hour = *hour;
  tm.tm_min = *minute;
  tm.tm_sec = *second;
  tm.tm_isdst = -1;  // whatever the zone's rules say for that day
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  // mktime moves a time the clock skips (the hour lost to summer time) to another hour; the
  // rows would then not start at the time asked for.
  const TimePoint start = std::chrono::system_clock::from_time_t(t);
  const csvlog::LocalTime back = csvlog::ToLocalTime(start);
  if (back.year != *year || back.month != *month || back.day != *day || back.hour != *hour ||
      back.minute != *minute || back.second != *second) {
    return std::nullopt;
  }
  return start + std::chrono::milliseconds(millisecond);
}

std::chrono::nanoseconds LineTime(std::uint64_t bytes, const serial::LineSettings& line) {
  // Bits per character are whole or half (1.5 stop bits): count half bits, and split the
  // time into whole seconds and the rest so that no product leaves 64 bits.
  const auto half_bits = static_cast<std::uint64_t>(std::lround(2 * line.BitsPerCharacter()));
  const auto half_bits_per_second = 2 * static_cast<std::uint64_t>(line.baud);
  const std::uint64_t total = bytes * half_bits;
  const std::uint64_t seconds = total / half_bits_per_second;
  const std::uint64_t rest = total % half_bits_per_second;
  return std::chrono::seconds(seconds) +
         std::chrono::nanoseconds(rest * 1'000'000'000 / half_bits_per_second);
}

TimePoint CaptureStart(TimePoint end, std::uint64_t bytes, const serial::LineSettings& line) {
  return end - std::chrono::floor<std::chrono::system_clock::duration>(LineTime(bytes, line));
}

CsvCapture::CsvCapture(std::int16_t kind, const serial::LineSettings& line, TimePoint start)
    : line_(line), start_(start), row_time_(start), recorder_([this] { return row_time_; }) {
  recorder_.writewath = kind;
  recorder_.on_write_failure = [this](const std::string&) {
    // errno still holds the failure the recorder has just turned into its reason.
    write_errno_ = errno != 0 ? errno : EIO;
  };
}

void CsvCapture::Start(std::FILE* out, const link::FrameReceiver& receiver) {
  receiver_ = &receiver;
  recorder_.Start(out, kAccResolution, kGyroResolution);
}

void CsvCapture::Flush() {
  recorder_.Flush();
}

void CsvCapture::Finish() {
  recorder_.Stop();
}

void CsvCapture::OnGoodFrame(link::FrameView frame) {
  const std::uint8_t type = frame.type();
  if (type != link::kTypeImu && type != link::kTypeMotion) return;
  const std::uint64_t end = bytes_ - receiver_->bytes_after_event();
  row_time_ =
      delivery_time_
          ? *delivery_time_
          : start_ + std::chrono::floor<std::chrono::system_clock::duration>(LineTime(end, line_));
  // The station's link session decodes every good frame the same way and hands the reports
  // to the recorder; a short frame makes no row there either.
  const link::Report report = link::DecodeFrame(frame);
  if (const auto* imu = std::get_if<link::ImuReport>(&report)) {
    recorder_.OnImu(*imu);
  } else if (const auto* motion = std::get_if<link::MotionReport>(&report)) {
    recorder_.OnMotion(*motion);
  }
}

}  // namespace tarvel::decodetool
