// PlaybackFile: the title and encoding at opening, the rows counted by the background index,
// jumps to rows in any index block, a file that grows while it plays, and the playback pace.

#include "log/playback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "format/system_error.h"
#include "log/csv_recorder.h"
#include "support/scratch_dir.h"

namespace tarvel::csvlog {
namespace {

// The title starts with the UTF-8 byte-order mark and has six commas, so every log built by Log
// opens as the attitude kind with play_field_max 6.
const std::string kTitle =
    "\xEF\xBB\xBF偏航角,滚转角,俯仰角,高度[m],温度[C],气压[Pa],时间[yyyy-mm-dd|hh:mm:ss.zzz]";
const std::string kResolution = "加速度分辨率: 16384LBS/g,陀螺仪分辨率: 32.8LBS/dps";

// The text of data row `n` (row 1 is the resolution line, so data rows start at 2).
std::string Row(std::int64_t n) {
  // Each row starts with its own number, so a row read from the wrong place shows in the text, and
  // every row is the same length.
  return std::to_string(n) + ".0,0.0,0.0,0.0,0.0,0,2026-12-10|08:05:03.007";
}

class PlaybackFileTest : public testing::Test {
 protected:
  // A log of `data_rows` rows after the title and resolution lines.
  std::filesystem::path Log(std::int64_t data_rows, const std::string& end = "\r\n",
                            bool end_last = true) {
    // A line end goes before each row, so end_last adds one after the final row, and false leaves
    // that row torn.
    std::string text = kTitle + end + kResolution;
    for (std::int64_t n = 2; n < data_rows + 2; ++n)
      text += end + Row(n);
    if (end_last) text += end;
    return Write(text);
  }
  std::filesystem::path Write(const std::string& bytes) {
    const auto path = dir_.path() / ("log" + std::to_string(files_++) + ".csv");
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
  }

  test_support::ScratchDir dir_{"tarvel-log-playback-"};
  int files_ = 0;
};

TEST_F(PlaybackFileTest, TheIndexCountsEveryRowAfterTheTitle) {
  struct Case {
    const char* name;
    std::int64_t data_rows;
    std::string end;
    bool end_last;
  };
  // Around the index step (16) and its hand-over batch (65,536 rows).
  const std::vector<Case> cases = {
      {"title and resolution only", 0, "\r\n", true},
      {"one row", 1, "\r\n", true},
      {"15 rows", 14, "\r\n", true},
      {"16 rows", 15, "\n", true},
      {"17 rows", 16, "\r", true},
      {"torn last row", 16, "\r\n", false},
      {"one batch", 65535, "\r\n", true},
      {"one batch and one", 65536, "\r\n", false},
  };
  // The cases mix CR LF, LF and CR ends and a torn last row, so the counts must not depend on how
  // lines end. "one batch" is exactly 65,536 played rows counting the resolution line, and the
  // next case is one more.
  for (const Case& c : cases) {
    PlaybackFile file;
    std::string error;
    ASSERT_TRUE(file.Open(Log(c.data_rows, c.end, c.end_last), &error)) << error;
    EXPECT_EQ(file.play_field_max(), 6) << c.name;
    // WaitForIndex blocks until the background index has finished, so rows_indexed is final after
    // it.
    file.WaitForIndex();
    EXPECT_TRUE(file.index_done()) << c.name;
    // N data rows play N + 1 lines: the resolution line first.
    EXPECT_EQ(file.rows_indexed(), c.data_rows + 1) << c.name;
    std::int64_t played = 0;
    std::string line;
    // Reading from the start plays the resolution line as row 1 and then rows 2 onward, so
    // next_row ends one past the last row, at data_rows plus 2.
    while (file.ReadRow(&line)) {
      ++played;
      if (played == 1) {
        EXPECT_EQ(line, kResolution) << c.name;
      }
    }
    EXPECT_EQ(played, c.data_rows + 1) << c.name;
    EXPECT_EQ(file.next_row(), c.data_rows + 2) << c.name;
  }
}

TEST_F(PlaybackFileTest, SeekRowLandsOnTheRowInEveryIndexBlock) {
  constexpr std::int64_t kRows = 70000 + 1;  // resolution line and 70,000 data rows
  PlaybackFile file;
  ASSERT_TRUE(file.Open(Log(kRows - 1), nullptr));
  file.WaitForIndex();
  ASSERT_EQ(file.rows_indexed(), kRows);
  // Rows 16, 17, 18 and 33 sit around the 16-row index step, and 65,536 to 65,553 sit around the
  // batch hand-over. kRows minus 1 and kRows are the last rows, and 1000 and 3 jump backwards.
  for (const std::int64_t row :
       {std::int64_t{2}, std::int64_t{16}, std::int64_t{17}, std::int64_t{18}, std::int64_t{33},
        std::int64_t{65536}, std::int64_t{65537}, std::int64_t{65553}, kRows - 1, kRows,
        std::int64_t{1000}, std::int64_t{3}}) {
    ASSERT_TRUE(file.SeekRow(row)) << row;
    // After SeekRow, next_row is the row asked for, and one ReadRow moves it on by one.
    EXPECT_EQ(file.next_row(), row);
    std::string line;
    ASSERT_TRUE(file.ReadRow(&line)) << row;
    EXPECT_EQ(line, Row(row)) << row;
    EXPECT_EQ(file.next_row(), row + 1);
  }
  ASSERT_TRUE(file.SeekRow(1));
  std::string line;
  ASSERT_TRUE(file.ReadRow(&line));
  EXPECT_EQ(line, kResolution);

  // Rows the file does not have: refused, and playing goes on where it was.
  for (const std::int64_t row :
       {std::int64_t{0}, std::int64_t{-1}, kRows + 1, std::numeric_limits<std::int64_t>::max()}) {
    // Row zero, negative rows, one past the last row and the largest int64 are all refused.
    EXPECT_FALSE(file.SeekRow(row)) << row;
  }
  // After the refused seeks, play resumes where SeekRow(1) and one ReadRow left it, at row 2.
  ASSERT_TRUE(file.ReadRow(&line));
  EXPECT_EQ(line, Row(2));
}

TEST_F(PlaybackFileTest, AFileThatGrowsWhileItPlays) {
  // 99 data rows plus the resolution line make 100 indexed rows, and the last of them is Row(100).
  const auto path = Log(99);
  PlaybackFile file;
  ASSERT_TRUE(file.Open(path, nullptr));
  file.WaitForIndex();
  ASSERT_EQ(file.rows_indexed(), 100);
  // A recording that goes on into the same file.
  {
    std::ofstream more(path, std::ios::binary | std::ios::app);
    for (std::int64_t n = 101; n <= 150; ++n)
      more << Row(n) << "\r\n";
  }
  // The index knows the rows it saw; a jump beyond them is refused rather than guessed.
  EXPECT_FALSE(file.SeekRow(101));
  // Seeking to 99 puts rows 99 and 100, both known to the index, ahead of the appended rows.
  ASSERT_TRUE(file.SeekRow(99));
  // Playing on gives whole rows in order, the new ones too when they are read.
  std::string line;
  std::int64_t row = 99;
  // ReadRow may stop after row 100 or go on through the appended rows up to 150. The bounds
  // therefore only require rows 99 and 100 and forbid anything beyond what was written.
  while (file.ReadRow(&line)) {
    EXPECT_EQ(line, Row(row)) << row;
    ++row;
  }
  EXPECT_GE(row, 101);
  EXPECT_LE(row, 151);
}

TEST_F(PlaybackFileTest, OpeningTellsTheKindAndTheEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    int field_max;
    TextEncoding encoding;
    std::int64_t rows;
  };
  const std::string gbk_title =
      "\xC6\xAB\xBA\xBD\xBD\xC7,\xB9\xF6\xD7\xAA\xBD\xC7,\xB8\xA9\xD1\xF6\xBD\xC7,a,b,c,d";
  const std::vector<Case> cases = {
      {"UTF-8 with a mark", kTitle + "\r\n" + kResolution + "\r\n", 6, TextEncoding::kUtf8, 1},
      {"GB18030 from Windows", gbk_title + "\r\n\xBC\xD3\r\n" + Row(2) + "\r\n", 6,
       TextEncoding::kGb18030, 2},
      {"empty file", "", -1, TextEncoding::kUtf8, 0},
      {"only a mark", "\xEF\xBB\xBF", -1, TextEncoding::kUtf8, 0},
      {"title with 200 commas", std::string(200, ',') + "\n1\n2", 200, TextEncoding::kUtf8, 2},
      {"binary garbage", std::string("\x00\xFF\x80\r\x0A\x1A\xFE", 7), 0, TextEncoding::kGb18030,
       1},
      {"10 MB title without a line end", std::string(10 * 1024 * 1024, ','),
       static_cast<int>(kMaxLineBytes), TextEncoding::kUtf8, 0},
  };
  for (const Case& c : cases) {
    PlaybackFile file;
    std::string error;
    ASSERT_TRUE(file.Open(Write(c.bytes), &error)) << c.name << ": " << error;
    // An empty file and a lone mark give -1 and no rows. The binary case has no comma, a byte that
    // is not UTF-8, a title ended by CR LF and one torn row. The 10 MB title is cut to
    // kMaxLineBytes, so its comma count equals that cap. The GB18030 title has six commas and two
    // rows follow it.
    EXPECT_EQ(file.play_field_max(), c.field_max) << c.name;
    EXPECT_EQ(file.encoding(), c.encoding) << c.name;
    file.WaitForIndex();
    EXPECT_EQ(file.rows_indexed(), c.rows) << c.name;
  }
}

TEST_F(PlaybackFileTest, AFileThatCannotBeOpenedLeavesTheEarlierOnePlaying) {
  PlaybackFile file;
  const auto first = Log(3);
  ASSERT_TRUE(file.Open(first, nullptr));
  std::string error;
  // A failed Open reports the system error text and changes nothing about the file already open.
  EXPECT_FALSE(file.Open(dir_.path() / "missing.csv", &error));
  EXPECT_EQ(error, format::SystemErrorText(ENOENT));
  EXPECT_FALSE(file.Open(dir_.path(), &error));
  EXPECT_EQ(error, format::SystemErrorText(EISDIR));
  EXPECT_TRUE(file.is_open());
  EXPECT_EQ(file.path(), first);
  std::string line;
  // The first row read is still the resolution line, so the failed opens did not move the reading
  // position either.
  ASSERT_TRUE(file.ReadRow(&line));
  EXPECT_EQ(line, kResolution);

  // Closing while the index is still being built ends it.
  ASSERT_TRUE(file.Open(Log(200000), nullptr));
  file.Close();
  EXPECT_FALSE(file.is_open());
  // After Close, ReadRow returns false instead of reading from the closed file.
  EXPECT_FALSE(file.ReadRow(&line));
}

TEST_F(PlaybackFileTest, WhatIsRecordedPlaysBackFieldByField) {
  link::ImuReport imu;
  imu.yaw = -179.9f;
  imu.pitch = 45.5f;
  imu.roll = -0.1f;
  imu.altitude = 3276.7f;
  imu.temperature = -40;
  imu.pressure_field = 10132;
  const link::MotionReport motion{1, -2, 16384, 4, -5, 6, 32767, -32767, 0};
  // The attitude columns are yaw, roll, pitch, altitude, temperature and pressure. pressure_field
  // 10132 is written as 101320, and temperature -40 as -40.0.
  const std::array<std::string, 6> attitude = {"-179.9", "-0.1",  "45.5",
                                               "3276.7", "-40.0", "101320"};
  const std::array<std::string, 9> sensors = {"1", "-2",    "16384",  "4", "-5",
                                              "6", "32767", "-32767", "0"};
  const auto when = std::chrono::system_clock::now();
  for (const std::int16_t kind : {kAttitudeRows, kSensorRows, kCombinedRows}) {
    const auto path = dir_.path() / ("kind" + std::to_string(kind) + ".csv");
    // A fixed clock lets the row's time be compared with TimeStamp(ToLocalTime(when)).
    CsvRecorder recorder([when] { return when; });
    recorder.writewath = kind;
    ASSERT_TRUE(recorder.Start(path, 16384, 32.8, nullptr));
    // Motion comes before Imu so the combined row holds these sensor values instead of zeros. The
    // final ReadRow returning false shows each kind writes exactly one data row.
    recorder.OnMotion(motion);
    recorder.OnImu(imu);
    recorder.Stop();

    PlaybackFile file;
    ASSERT_TRUE(file.Open(path, nullptr));
    // The kind is recovered from the title alone, through play_field_max.
    const LineKind line_kind = KindOfFieldMax(file.play_field_max());
    EXPECT_EQ(line_kind, kind == kAttitudeRows ? LineKind::kAttitude
                         : kind == kSensorRows ? LineKind::kSensor
                                               : LineKind::kCombined);
    std::string line;
    ASSERT_TRUE(file.ReadRow(&line));  // the resolution line
    ASSERT_TRUE(file.ReadRow(&line)) << kind;
    const PlayRow row = PlayLine(line_kind, line);
    if (kind != kSensorRows) {
      EXPECT_EQ(row.attitude, attitude) << kind;
    }
    if (kind != kAttitudeRows) {
      EXPECT_EQ(row.sensors, sensors) << kind;
    }
    EXPECT_EQ(row.time, TimeStamp(ToLocalTime(when))) << kind;
    EXPECT_FALSE(file.ReadRow(&line)) << kind;
  }
}

TEST(PaceTest, EachSpeedPlaysTwentyRowsASecondTimesTheSpeed) {
  struct Case {
    double speed;
    Pace pace;
  };
  // Up to 2x, the interval is 50 divided by the speed in ms, at one row per tick. From 2x on, the
  // interval stays at 25 ms and rows_per_tick grows instead. For example, 8x gives 25 ms with 4
  // rows, which is 160 rows a second, 20 times 8.
  const std::vector<Case> cases = {
      {0.25, {200, 1}},
      {0.5, {100, 1}},
      {1, {50, 1}},
      {2, {25, 1}},
      {4, {25, 2}},
      {8, {25, 4}},
      {16, {25, 8}},
      // Not a speed: the 1x pace.
      {0, {50, 1}},
      {-1, {50, 1}},
      {std::nan(""), {50, 1}},
  };
  for (const Case& c : cases) {
    // Zero, negative and NaN speeds get the 1x pace of 50 ms and one row.
    const Pace pace = PaceOf(c.speed);
    EXPECT_EQ(pace.interval_ms, c.pace.interval_ms) << c.speed;
    EXPECT_EQ(pace.rows_per_tick, c.pace.rows_per_tick) << c.speed;
  }
  // For every offered speed, rows per second equal 20 times the speed, and the interval never
  // drops below 25 ms.
  for (const double speed : kSpeeds) {
    const Pace pace = PaceOf(speed);
    EXPECT_DOUBLE_EQ(1000.0 / pace.interval_ms * pace.rows_per_tick, 20 * speed) << speed;
    EXPECT_GE(pace.interval_ms, 25) << speed;
  }
}

}  // namespace
}  // namespace tarvel::csvlog
