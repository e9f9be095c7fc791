// The recorder's files byte for byte for each kind, with a scripted clock; when rows reach the
// disk; and what happens when the file cannot be created or written.

#include "log/csv_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace tarvel::csvlog {
namespace {

using std::chrono::milliseconds;
using TimePoint = std::chrono::system_clock::time_point;

// 2026-12-10 08:05:03 UTC; the tests run with TZ=UTC.
const TimePoint kMorning = TimePoint(std::chrono::seconds(1796889903));

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

link::ImuReport Imu(float yaw, float pitch, float roll, float altitude, float temperature,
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

link::MotionReport Motion(int first) {
  return {first, first + 1, first + 2, -first, -first - 1, -first - 2, 100, -200, 300};
}

class CsvRecorderTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }

  // A recorder stamping rows with `now_`.
  CsvRecorder recorder_{[this] { return now_; }};
  TimePoint now_ = kMorning;
  test_support::ScratchDir dir_{"tarvel-log-recorder-"};
};

TEST_F(CsvRecorderTest, EachKindWritesItsTitleAndRows) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string resolution = "加速度分辨率: 16384LBS/g,陀螺仪分辨率: 32.8LBS/dps\r\n";
  struct Case {
    std::int16_t kind;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {kAttitudeRows,
       bom + "偏航角,滚转角,俯仰角,高度[m],温度[C],气压[Pa],时间[yyyy-mm-dd|hh:mm:ss.zzz]\r\n" +
           resolution +
           "12.3,0.0,-4.5,50.0,25.0,101320,2026-12-10|08:05:03.007\r\n"
           "-179.9,90.0,-0.1,-12.5,-40.0,0,2026-12-10|08:05:03.070\r\n"
           "0.0,0.1,0.0,0.0,0.0,-327670,2026-12-10|08:05:04.000\r\n"},
      {kSensorRows,
       bom + "ACCx,ACCy,ACCz,GYROx,GYROy,GYROz,Magx,Magy,Magz,时间[yyyy-mm-dd|hh:mm:ss.zzz]\r\n" +
           resolution +
           "7,8,9,-7,-8,-9,100,-200,300,2026-12-10|08:05:03.008\r\n"
           "-16384,-16383,-16382,16384,16383,16382,100,-200,300,2026-12-10|08:05:03.999\r\n"},
      // Before the first sensor frame the sensor columns hold zeros; then the latest values.
      {kCombinedRows,
       bom +
           "偏航角,滚转角,俯仰角,高度[m],温度[C],气压[Pa],ACCx,ACCy,ACCz,GYROx,GYROy,GYROz,"
           "Magx,Magy,Magz,时间[yyyy-mm-dd|hh:mm:ss.zzz]\r\n" +
           resolution +
           "12.3,0.0,-4.5,50.0,25.0,101320,0,0,0,0,0,0,0,0,0,2026-12-10|08:05:03.007\r\n"
           "-179.9,90.0,-0.1,-12.5,-40.0,0,7,8,9,-7,-8,-9,100,-200,300,"
           "2026-12-10|08:05:03.070\r\n"
           "0.0,0.1,0.0,0.0,0.0,-327670,-16384,-16383,-16382,16384,16383,16382,100,-200,300,"
           "2026-12-10|08:05:04.000\r\n"},
  };
  for (const Case& c : cases) {
    const auto path = dir_.path() / ("kind" + std::to_string(c.kind) + ".csv");
    CsvRecorder recorder([this] { return now_; });
    recorder.writewath = c.kind;
    std::string error;
    ASSERT_TRUE(recorder.Start(path, 16384, 32.8, &error)) << error;
    EXPECT_TRUE(recorder.log_recording);
    now_ = kMorning + milliseconds(7);
    recorder.OnImu(Imu(12.3f, -4.5f, 0.0f, 50, 25, 10132));
    now_ = kMorning + milliseconds(8);
    recorder.OnMotion(Motion(7));
    now_ = kMorning + milliseconds(70);
    recorder.OnImu(Imu(-179.9f, -0.1f, 90, -12.5f, -40, 0));
    now_ = kMorning + milliseconds(999);
    recorder.OnMotion(Motion(-16384));
    now_ = kMorning + milliseconds(1000);
    recorder.OnImu(Imu(0.04f, 0.04f, 0.06f, 0, 0, -32767));
    recorder.Stop();
    EXPECT_FALSE(recorder.log_recording);
    EXPECT_EQ(ReadFile(path), c.expected) << "kind " << c.kind;
  }
}

TEST_F(CsvRecorderTest, RowsReachTheDiskOnFlushAndStop) {
  const auto path = dir_.path() / "flush.csv";
  recorder_.writewath = kAttitudeRows;
  ASSERT_TRUE(recorder_.Start(path, 16384, 32.8, nullptr));
  const std::size_t header = ReadFile(path).size();
  EXPECT_GT(header, 0u);  // the title lines are written at once

  recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));
  recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));
  recorder_.Flush();
  const std::string flushed = ReadFile(path);
  EXPECT_EQ(flushed.size(), header + 2 * std::string("1.0,3.0,2.0,4.0,5.0,60,"
                                                     "2026-12-10|08:05:03.000\r\n")
                                             .size());

  recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));
  recorder_.Stop();
  EXPECT_THAT(ReadFile(path), testing::StartsWith(flushed));
  EXPECT_GT(ReadFile(path).size(), flushed.size());
  recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));  // after Stop: nothing, and no crash
}

TEST_F(CsvRecorderTest, StartFailsWithTheReasonWhenTheFolderIsMissing) {
  std::string error;
  EXPECT_FALSE(recorder_.Start(dir_.path() / "no-such-folder" / "log.csv", 16384, 32.8, &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(recorder_.log_recording);
  EXPECT_FALSE(recorder_.file_open());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "no-such-folder"));
}

TEST_F(CsvRecorderTest, AWriteFailureIsReportedOncePerRecording) {
  std::vector<std::string> reasons;
  recorder_.on_write_failure = [&](const std::string& reason) { reasons.push_back(reason); };
  recorder_.writewath = kCombinedRows;
  for (int recording = 1; recording <= 2; ++recording) {
    ASSERT_TRUE(recorder_.Start("/dev/full", 16384, 32.8, nullptr));
    for (int i = 0; i < 5000; ++i) {  // past the size at which rows are written unasked
      recorder_.OnMotion(Motion(i));
      recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));
    }
    recorder_.Flush();
    recorder_.Stop();
    EXPECT_THAT(reasons, testing::Each(std::string("No space left on device")));
    EXPECT_EQ(reasons.size(), static_cast<std::size_t>(recording));
  }
}

TEST_F(CsvRecorderTest, ARowCutByAFailedWriteIsCompletedBeforeTheNextRows) {
  // The file may grow only to the middle of the second row, as on a disk that fills up.
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit original = limit;

  const auto path = dir_.path() / "torn.csv";
  int failures = 0;
  recorder_.on_write_failure = [&](const std::string&) { ++failures; };
  recorder_.writewath = kAttitudeRows;
  ASSERT_TRUE(recorder_.Start(path, 16384, 32.8, nullptr));
  const std::string row = "1.0,3.0,2.0,4.0,5.0,60,2026-12-10|08:05:03.000\r\n";
  limit.rlim_cur = ReadFile(path).size() + row.size() + 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  for (int i = 0; i < 3; ++i)
    recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));
  recorder_.Flush();
  EXPECT_EQ(failures, 1);

  // Room again: the rows go on after a whole row, not in the middle of one.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &original), 0);
  for (int i = 0; i < 2; ++i)
    recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));
  recorder_.Stop();
  const std::string text = ReadFile(path);
  const std::size_t rows = text.find(row);
  ASSERT_NE(rows, std::string::npos);
  std::string expected;
  for (int i = 0; i < 4; ++i)
    expected += row;  // the first, the torn one made whole, two more
  EXPECT_EQ(text.substr(rows), expected);
}

TEST_F(CsvRecorderTest, AStreamHandedToStartStaysOpen) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  recorder_.writewath = kSensorRows;
  recorder_.Start(out, 16384, 32.8);
  recorder_.OnMotion(Motion(1));
  recorder_.Stop();
  EXPECT_FALSE(recorder_.file_open());
  // Still usable: everything written is there, and more can follow.
  EXPECT_EQ(std::fputs("end", out), 1);
  std::rewind(out);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  EXPECT_THAT(text,
              testing::EndsWith("1,2,3,-1,-2,-3,100,-200,300,2026-12-10|08:05:03.000\r\nend"));
}

}  // namespace
}  // namespace tarvel::csvlog
