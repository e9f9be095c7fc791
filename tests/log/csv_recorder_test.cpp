// The recorder's files byte for byte for each kind, with a scripted clock; when rows reach the
// disk; and what happens when the file cannot be created or written.

#include "log/csv_recorder.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <fstream>

#include "csv_recorder_fixture.h"
#include "format/system_error.h"
#include "support/log_text.h"

namespace tarvel::csvlog {
namespace {

TEST_F(CsvRecorderTest, EachKindWritesItsTitleAndRows) {
  // Start's 16384 and 32.8 arguments reappear as written in the resolution line, which follows the
  // title in every kind.
  const std::string resolution = "加速度分辨率: 16384LBS/g,陀螺仪分辨率: 32.8LBS/dps\r\n";
  struct Case {
    std::int16_t kind;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {kAttitudeRows,
       "偏航角,滚转角,俯仰角,高度[m],温度[C],气压[Pa],时间[yyyy-mm-dd|hh:mm:ss.zzz]\r\n" +
           resolution +
           "12.3,0.0,-4.5,50.0,25.0,101320,2026-12-10|08:05:03.007\r\n"
           "-179.9,90.0,-0.1,-12.5,-40.0,0,2026-12-10|08:05:03.070\r\n"
           "0.0,0.1,0.0,0.0,0.0,-327670,2026-12-10|08:05:04.000\r\n"},
      {kSensorRows,
       "ACCx,ACCy,ACCz,GYROx,GYROy,GYROz,Magx,Magy,Magz,时间[yyyy-mm-dd|hh:mm:ss.zzz]\r\n" +
           resolution +
           "7,8,9,-7,-8,-9,100,-200,300,2026-12-10|08:05:03.008\r\n"
           "-16384,-16383,-16382,16384,16383,16382,100,-200,300,2026-12-10|08:05:03.999\r\n"},
      // Before the first sensor frame the sensor columns hold zeros; then the latest values.
      {kCombinedRows,
       "偏航角,滚转角,俯仰角,高度[m],温度[C],气压[Pa],ACCx,ACCy,ACCz,GYROx,GYROy,GYROz,"
       "Magx,Magy,Magz,时间[yyyy-mm-dd|hh:mm:ss.zzz]\r\n" +
           resolution +
           "12.3,0.0,-4.5,50.0,25.0,101320,0,0,0,0,0,0,0,0,0,2026-12-10|08:05:03.007\r\n"
           "-179.9,90.0,-0.1,-12.5,-40.0,0,7,8,9,-7,-8,-9,100,-200,300,"
           "2026-12-10|08:05:03.070\r\n"
           "0.0,0.1,0.0,0.0,0.0,-327670,-16384,-16383,-16382,16384,16383,16382,100,-200,300,"
           "2026-12-10|08:05:04.000\r\n"},
  };
  // Each kind gets a fresh recorder and file, and all are fed the same five events at the same
  // scripted times, so writewath is the only difference between cases.
  for (const Case& c : cases) {
    const auto path = dir_.path() / ("kind" + std::to_string(c.kind) + ".csv");
    // The clock lambda reads now_, so every timestamp in a row is the value now_ held when that
    // event arrived.
    CsvRecorder recorder([this] { return now_; });
    recorder.writewath = c.kind;
    std::string error;
    ASSERT_TRUE(recorder.Start(path, 16384, 32.8, &error)) << error;
    EXPECT_TRUE(recorder.log_recording);
    // Attitude reports arrive at 7, 70 and 1000 ms and motion reports at 8 and 999 ms. The
    // expected rows show the pattern: attitude files add a row per OnImu, sensor files a row per
    // OnMotion, and combined files a row per OnImu carrying the latest motion values.
    now_ = kMorning + milliseconds(7);
    // The expected rows list the first three Imu arguments in the order first, third, second,
    // matching the yaw, roll, pitch columns. The last argument appears times ten in the pressure
    // column, so 10132 becomes 101320.
    recorder.OnImu(Imu(12.3f, -4.5f, 0.0f, 50, 25, 10132));
    now_ = kMorning + milliseconds(8);
    recorder.OnMotion(Motion(7));
    now_ = kMorning + milliseconds(70);
    recorder.OnImu(Imu(-179.9f, -0.1f, 90, -12.5f, -40, 0));
    now_ = kMorning + milliseconds(999);
    recorder.OnMotion(Motion(-16384));
    now_ = kMorning + milliseconds(1000);
    // 0.04 and 0.06 print as 0.0 and 0.1, so angles are rounded to one decimal. The 1000 ms stamp
    // carries into the next second and ends in .000.
    recorder.OnImu(Imu(0.04f, 0.04f, 0.06f, 0, 0, -32767));
    recorder.Stop();
    EXPECT_FALSE(recorder.log_recording);
    EXPECT_EQ(test_support::LogText(ReadFile(path)), c.expected) << "kind " << c.kind;
  }
}

#ifdef _WIN32
// The Chinese title lines in a code page that holds them, else UTF-8 with a mark: a Western
// code page would write "?" for every Chinese character.
TEST(EncodeForCodePage, KeepsAChineseCodePageAndOtherwiseWritesUtf8) {
  const std::string title = "偏航角,ACCx\r\n加速度分辨率: 16384LBS/g\r\n";
  struct Case {
    unsigned code_page;
    std::string expected;
  };
  // Code page 936 keeps the text in that page's own bytes with no mark. Any other page, 1252 and
  // UTF-8 alike, gets the UTF-8 byte-order mark followed by the unchanged UTF-8 text.
  const std::vector<Case> cases = {
      {936,
       "\xC6\xAB\xBA\xBD\xBD\xC7,ACCx\r\n\xBC\xD3\xCB\xD9\xB6\xC8\xB7\xD6\xB1\xE6\xC2\xCA: "
       "16384LBS/g\r\n"},
      {1252, "\xEF\xBB\xBF" + title},
      {CP_UTF8, "\xEF\xBB\xBF" + title},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeForCodePage(title, c.code_page), c.expected) << "code page " << c.code_page;
  }
}
#endif

TEST_F(CsvRecorderTest, RowsReachTheDiskOnFlushAndStop) {
  const auto path = dir_.path() / "flush.csv";
  recorder_.writewath = kAttitudeRows;
  ASSERT_TRUE(recorder_.Start(path, 16384, 32.8, nullptr));
  // The size right after Start is the header length that the row sizes below are added to.
  const std::size_t header = ReadFile(path).size();
  EXPECT_GT(header, 0u);  // the title lines are written at once

  recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));
  recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));
  recorder_.Flush();
  const std::string flushed = ReadFile(path);
  // Every row here has the same length, since the values repeat and the timestamp is fixed-width.
  // The template only supplies that length, so its digits need not match the clock.
  EXPECT_EQ(flushed.size(), header + 2 * std::string("1.0,3.0,2.0,4.0,5.0,60,"
                                                     "2026-12-10|08:05:03.000\r\n")
                                             .size());

  // This third row is only checked after Stop, which must write it out while leaving the flushed
  // bytes unchanged in front of it.
  recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));
  recorder_.Stop();
  EXPECT_THAT(ReadFile(path), testing::StartsWith(flushed));
  EXPECT_GT(ReadFile(path).size(), flushed.size());
  recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));  // after Stop: nothing, and no crash
}

TEST_F(CsvRecorderTest, StartFailsWithTheReasonWhenTheFolderIsMissing) {
  std::string error;
  // Start does not create a missing folder. It fails with the ENOENT text, leaves recording off
  // and holds no file open.
  EXPECT_FALSE(recorder_.Start(dir_.path() / "no-such-folder" / "log.csv", 16384, 32.8, &error));
  EXPECT_EQ(error, format::SystemErrorText(ENOENT));
  EXPECT_FALSE(recorder_.log_recording);
  EXPECT_FALSE(recorder_.file_open());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "no-such-folder"));
}

TEST_F(CsvRecorderTest, AStreamHandedToStartStaysOpen) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  recorder_.writewath = kSensorRows;
  // Given a caller's stream, the recorder writes into it, but Stop only detaches: file_open turns
  // false while the stream stays writable and is closed by the test.
  recorder_.Start(out, 16384, 32.8);
  recorder_.OnMotion(Motion(1));
  recorder_.Stop();
  EXPECT_FALSE(recorder_.file_open());
  // Still usable: everything written is there, and more can follow.
  EXPECT_GE(std::fputs("end", out), 0);
  std::rewind(out);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  // The Motion(1) row ends just before the text appended after Stop, so Stop wrote it out before
  // handing the stream back.
  EXPECT_THAT(text,
              testing::EndsWith("1,2,3,-1,-2,-3,100,-200,300,2026-12-10|08:05:03.000\r\nend"));
}

}  // namespace
}  // namespace tarvel::csvlog
