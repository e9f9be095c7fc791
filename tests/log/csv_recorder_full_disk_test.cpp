// The recorder on a full disk: the process's file-size limit stands in for a disk with little
// room left, /dev/full for one with none. POSIX only.

#include <gmock/gmock.h>

#include <cerrno>
#include <vector>

#include "csv_recorder_fixture.h"
#include "format/system_error.h"
#include "support/room_left.h"

namespace tarvel::csvlog {
namespace {

using test_support::RoomLeft;

TEST_F(CsvRecorderTest, ADiskWithoutRoomForTheTitleLinesRefusesTheRecordingAndKeepsNoFile) {
  recorder_.writewath = kCombinedRows;
  const auto path = dir_.path() / "full.csv";
  for (const std::filesystem::path& target : {path, std::filesystem::path("/dev/full")}) {
    SCOPED_TRACE(target.string());
    RoomLeft room(20);  // less than the title line
    std::string reason;
    EXPECT_FALSE(recorder_.Start(target, 16384, 32.8, &reason));
    EXPECT_FALSE(reason.empty());
    // In the user's words, whatever the system's language.
    EXPECT_THAT(reason, testing::Not(testing::ContainsRegex("[A-Za-z]")));
    EXPECT_FALSE(recorder_.log_recording);
    recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));
    recorder_.Flush();
  }
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing half-made is left behind
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));  // and nothing else is removed
}

TEST_F(CsvRecorderTest, AWriteFailureIsReportedOncePerRecording) {
  std::vector<std::string> reasons;
  recorder_.on_write_failure = [&](const std::string& reason) { reasons.push_back(reason); };
  recorder_.writewath = kCombinedRows;
  for (int recording = 1; recording <= 2; ++recording) {
    const auto path = dir_.path() / ("r" + std::to_string(recording) + ".csv");
    RoomLeft room(400);  // the title lines, then no more
    ASSERT_TRUE(recorder_.Start(path, 16384, 32.8, nullptr));
    for (int i = 0; i < 5000; ++i) {  // past the size at which rows are written unasked
      recorder_.OnMotion(Motion(i));
      recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));
    }
    recorder_.Flush();
    recorder_.Stop();
    EXPECT_EQ(reasons.size(), static_cast<std::size_t>(recording));
  }
}

TEST_F(CsvRecorderTest, ARowCutByAFailedWriteIsCompletedBeforeTheNextRows) {
  const auto path = dir_.path() / "torn.csv";
  int failures = 0;
  recorder_.on_write_failure = [&](const std::string&) { ++failures; };
  recorder_.writewath = kAttitudeRows;
  ASSERT_TRUE(recorder_.Start(path, 16384, 32.8, nullptr));
  const std::string row = "1.0,3.0,2.0,4.0,5.0,60,2026-12-10|08:05:03.000\r\n";
  // The file may grow only to the middle of the second row, as on a disk that fills up.
  RoomLeft room(ReadFile(path).size() + row.size() + 10);
  for (int i = 0; i < 3; ++i)
    recorder_.OnImu(Imu(1, 2, 3, 4, 5, 6));
  recorder_.Flush();
  EXPECT_EQ(failures, 1);

  // Room again: the rows go on after a whole row, not in the middle of one.
  room.Lift();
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

}  // namespace
}  // namespace tarvel::csvlog
