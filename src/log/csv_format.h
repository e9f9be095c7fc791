#pragma once
// The CSV log file: its title lines, the resolution line, the three kinds of data row and the
// time stamp. Plain C++; the recorder, the player and tarvel-decode all use it.
//
// Texts here are UTF-8; EncodeForFile turns the two lines that carry Chinese text into the
// bytes the file holds (see there). Data rows are ASCII in every encoding.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/reports.h"

namespace tarvel::csvlog {

// Record kinds, as `writewath` holds them.
inline constexpr std::int16_t kAttitudeRows = 1;
inline constexpr std::int16_t kSensorRows = 2;
inline constexpr std::int16_t kCombinedRows = 3;

// What the rows of a file hold before any sensor frame of a combined recording has arrived.
inline constexpr std::string_view kNoSensorText = "0,0,0,0,0,0,0,0,0";

// The title line of a kind: 1 attitude, 2 sensor, anything else combined. Columns 2 and 3 are
// named as they are filled: roll, then pitch.
std::string_view TitleLine(int kind);

// "加速度分辨率: 16384LBS/g,陀螺仪分辨率: 32.8LBS/dps" for the default resolutions: the
// numbers with up to 15 significant digits and no trailing zeros.
std::string ResolutionLine(double acc_resolution, double gyro_resolution);

// Columns 1 to 6 of attitude and combined rows: yaw, roll, pitch, altitude and temperature in
// the "0.0" pattern, then the pressure in pascals as a whole number.
std::string AttitudeColumns(const link::ImuReport& imu);

// The nine raw values of a sensor frame, acc_x..mag_z, joined by ",".
std::string SensorText(const link::MotionReport& motion);

// A local date and time of day, to the millisecond.
struct LocalTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;
};

// The local time of one clock reading (date, time and milliseconds from that one reading).
LocalTime ToLocalTime(std::chrono::system_clock::time_point when);

// "2026-12-10|08:05:03.007": the form the title names, milliseconds always three digits.
std::string TimeStamp(const LocalTime& t);

// Time stamps for a stream of rows: converts a clock reading to its text, re-reading the
// calendar only when the second changes (rows come thousands of times a second).
class TimeStamper {
 public:
  // Appends the time stamp of `when` to `out`.
  void Append(std::chrono::system_clock::time_point when, std::string& out);

 private:
  std::int64_t second_ = INT64_MIN;  // the second `prefix_` was made for
  std::string prefix_;               // "yyyy-mm-dd|hh:mm:ss."
};

// The bytes a file holds for the title and resolution lines (each with its CR LF): on Windows
// the system's 8-bit code page where it can hold them all (a Chinese Windows, as spreadsheets
// there expect), elsewhere UTF-8 behind a byte-order mark. The player reads both.
std::string EncodeForFile(std::string_view title_and_resolution_utf8);

#ifdef _WIN32
// EncodeForFile for a given Windows code page.
std::string EncodeForCodePage(std::string_view title_and_resolution_utf8, unsigned code_page);
#endif

}  // namespace tarvel::csvlog
