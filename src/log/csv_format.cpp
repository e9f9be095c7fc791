/*
 * Builds the pieces of a CSV log file: the title and resolution lines, the attitude and sensor
 * columns of a row, and the row's time stamp. TimeStamper keeps the text of the current second and
 * goes through ToLocalTime and TimeStamp again only when the second changes. EncodeForFile turns
 * the UTF-8 header lines into file bytes, either UTF-8 behind a byte-order mark or, on Windows,
 * the ANSI code page when that page can hold every character.
 */
#include "log/csv_format.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "format/number_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvel::csvlog {

// kCombinedRows and any unknown kind both fall to the default, the combined title.
std::string_view TitleLine(int kind) {
  switch (kind) {
    case kAttitudeRows:
      return "偏航角,滚转角,俯仰角,高度[m],温度[C],气压[Pa],时间[yyyy-mm-dd|hh:mm:ss.zzz]";
    case kSensorRows:
      return "ACCx,ACCy,ACCz,GYROx,GYROy,GYROz,Magx,Magy,Magz,时间[yyyy-mm-dd|hh:mm:ss.zzz]";
    default:
      return "偏航角,滚转角,俯仰角,高度[m],温度[C],气压[Pa],ACCx,ACCy,ACCz,GYROx,GYROy,GYROz,"
             "Magx,Magy,Magz,时间[yyyy-mm-dd|hh:mm:ss.zzz]";
  }
}

namespace {

// A double as the settings show it: 15 significant digits, no trailing zeros, no exponent for
// the values a resolution takes.
std::string ResolutionText(double value) {
  char text[64];
  // %.15g drops trailing zeros: 32.8 gives "32.8" and 16384 gives "16384".
  std::snprintf(text, sizeof text, "%.15g", value);
  const std::string_view shown = text;
  // Huge or tiny values come out with an exponent; the shortest plain text is still exact.
  if (shown.find_first_of("eE") != std::string_view::npos) return format::DecimalText(value);
  return std::string(shown);
}

void AppendTwoDigits(int value, std::string& out) {
  // The % 10 on the tens keeps one digit for values up to 999, so 123 gives "23", as Append needs
  // after writing the hundreds.
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string ResolutionLine(double acc_resolution, double gyro_resolution) {
  return "加速度分辨率: " + ResolutionText(acc_resolution) + "LBS/g,陀螺仪分辨率: " +
         ResolutionText(gyro_resolution) + "LBS/dps";
}

std::string AttitudeColumns(const link::ImuReport& imu) {
  std::string row = format::FormatFixed(imu.yaw, 1);
  for (const float value : {imu.roll, imu.pitch, imu.altitude, imu.temperature}) {
    row += ',';
    row += format::FormatFixed(value, 1);
  }
  row += ',';
  // The value is widened to 64 bits before the times ten so the product cannot overflow an int;
  // 10132 gives "101320".
  row += std::to_string(static_cast<std::int64_t>(imu.pressure_field) * 10);
  return row;
}

std::string SensorText(const link::MotionReport& m) {
  const std::array<int, 9> values = {m.acc_x,  m.acc_y,  m.acc_z, m.gyro_x, m.gyro_y,
                                     m.gyro_z, m.mag_x, m.mag_y, m.mag_z};
  std::string text;
  text.reserve(64);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(values[i]);
  }
  return text;
}

LocalTime ToLocalTime(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<milliseconds>(when.time_since_epoch());
  // Floor, so a reading just before 1970 still has its milliseconds in 0..999.
  const auto seconds = floor<std::chrono::seconds>(since_epoch);
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm tm{};
#ifdef _WIN32
  // localtime_s and localtime_r are the reentrant forms; their arguments come in opposite order.
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  // Milliseconds are the remainder after the floor and stay in 0..999; -1 ms gives second -1 with
  // 999 ms.
  return {tm.tm_year + 1900,
          tm.tm_mon + 1,
          tm.tm_mday,
          tm.tm_hour,
          tm.tm_min,
          tm.tm_sec,
          static_cast<int>((since_epoch - seconds).count())};
}

std::string TimeStamp(const LocalTime& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d|%02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return text;
}

void TimeStamper::Append(std::chrono::system_clock::time_point when, std::string& out) {
  using namespace std::chrono;
  const auto ms = floor<milliseconds>(when.time_since_epoch()).count();
  // Floor division done by hand: ms -1 and ms -1000 both give second -1 and ms -1001 gives -2, so
  // the remainder below stays in 0..999.
  const std::int64_t second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  // second_ starts at INT64_MIN, so the first call always builds the prefix.
  if (second != second_) {
    std::string stamp = TimeStamp(ToLocalTime(when));
    // Dropping the last three characters of the full stamp leaves "yyyy-mm-dd|hh:mm:ss.".
    prefix_ = stamp.substr(0, stamp.size() - 3);
    second_ = second;
  }
  out += prefix_;
  const int millisecond = static_cast<int>(ms - second * 1000);
  // The hundreds digit, then the tens and ones: 7 ms appends "007".
  out += static_cast<char>('0' + millisecond / 100);
  AppendTwoDigits(millisecond, out);
}

#ifdef _WIN32
std::string EncodeForCodePage(std::string_view text, unsigned code_page) {
  // Every fallback below returns this UTF-8 text with its byte-order mark.
  const std::string utf8 = "\xEF\xBB\xBF" + std::string(text);
  // The UTF-8 code page takes neither the flag nor the question below; UTF-8 it is anyway.
  if (code_page == CP_UTF8) return utf8;
  const int wide_size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                      wide_size);
  // Best-fit mappings and the default character would turn the Chinese into "?" or look-alikes:
  // a code page that cannot hold every character gets UTF-8 instead.
  BOOL lossy = FALSE;
  const int size = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size,
                                       nullptr, 0, nullptr, &lossy);
  // A size of 0 for non-empty input means the conversion failed, and that also falls back to
  // UTF-8.
  if (lossy || (size == 0 && wide_size > 0)) return utf8;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size, bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}
#endif

std::string EncodeForFile(std::string_view text) {
#ifdef _WIN32
  // GetACP gives the system's ANSI code page.
  return EncodeForCodePage(text, GetACP());
#else
  return "\xEF\xBB\xBF" + std::string(text);
#endif
}

}  // namespace tarvel::csvlog
