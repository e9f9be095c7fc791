// The recorder on a full disk: /dev/full, and the process's file-size limit standing in for a
// disk that fills up in the middle of a row. POSIX only.

#include <gmock/gmock.h>
#include <signal.h>
#include <sys/resource.h>
#include <cerrno>

#include <vector>

#include "csv_recorder_fixture.h"
#include "format/system_error.h"

namespace tarvel::csvlog {
namespace {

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
    EXPECT_THAT(reasons, testing::Each(format::SystemErrorText(ENOSPC)));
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

}  // namespace
}  // namespace tarvel::csvlog
