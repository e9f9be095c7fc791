#pragma once
// What the recorder's tests share: a recorder stamping rows with a clock the test sets, a
// scratch folder, and the reports it records.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "log/csv_recorder.h"
#include "support/scratch_dir.h"
#include "support/utc.h"

namespace tarvel::csvlog {

using std::chrono::milliseconds;
using TimePoint = std::chrono::system_clock::time_point;

// 2026-12-10 08:05:03 UTC; the tests run with TZ=UTC.
inline const TimePoint kMorning = TimePoint(std::chrono::seconds(1796889903));

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline link::ImuReport Imu(float yaw, float pitch, float roll, float altitude, float temperature,
                           int pressure_field) {
  link::ImuReport r;
  r.yaw = yaw;
  r.pitch = pitch;
  r.roll = roll;
  r.altitude = altitude;
  r.temperature = temperature;
  r.pressure_field = pressure_field;
  return r;
}

inline link::MotionReport Motion(int first) {
  return {first, first + 1, first + 2, -first, -first - 1, -first - 2, 100, -200, 300};
}

class CsvRecorderTest : public testing::Test {
 protected:
  void SetUp() override { test_support::UseUtc(); }

  // A recorder stamping rows with `now_`.
  CsvRecorder recorder_{[this] { return now_; }};
  TimePoint now_ = kMorning;
  test_support::ScratchDir dir_{"tarvel-log-recorder-"};
};

}  // namespace tarvel::csvlog
