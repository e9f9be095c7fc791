// A capture recording on a disk that fills up in the middle of a record and has room again
// later: the file-size limit of the process stands in for the disk (writes past it are cut
// short, as on a full disk). POSIX only.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "capture/capture_file.h"
#include "support/scratch_dir.h"

namespace tarvel::capture {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t kSecond = 1'000'000'000;

// Flushes while the disk is still full (the station flushes every second) write nothing; the
// rest of the torn record must still come first once there is room.
TEST(CaptureFullDiskTest, AFullDiskLosesRecordsButNeverLeavesHalfOfOne) {
  for (const int flushes_while_full : {0, 2}) {
    SCOPED_TRACE(flushes_while_full);
    test_support::ScratchDir scratch("tarvel_capture_");
    const std::filesystem::path file = scratch.path() / "a.tcap";
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    const auto limit_file_to = [&](rlim_t bytes) {
      rlimit limit = before;
      limit.rlim_cur = std::min(bytes, before.rlim_max);
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    };
    const auto record = [](int i) { return Bytes(100, static_cast<std::uint8_t>(i)); };
    Writer writer;
    ASSERT_TRUE(writer.Open(file, {"115200,n,8,1", "SIM", 0}, nullptr));
    const std::uint64_t header = std::filesystem::file_size(file);
    constexpr std::uint64_t kRecord = kRecordHeaderSize + 100;
    // Seconds 0 and 1 fit, second 2 is cut in the middle, seconds 3 and 4 find the disk full.
    limit_file_to(header + 2 * kRecord + 50);
    for (int i = 0; i < 5; ++i)
      writer.Append(Direction::kReceived, i * kSecond, record(i));
    EXPECT_FALSE(writer.Flush());
    EXPECT_FALSE(writer.error().empty());
    for (int i = 0; i < flushes_while_full; ++i)
      EXPECT_FALSE(writer.Flush());
    limit_file_to(before.rlim_cur);  // room again
    for (int i = 5; i < 7; ++i)
      writer.Append(Direction::kReceived, i * kSecond, record(i));
    EXPECT_FALSE(writer.Close());  // the failure stands, but the file is whole
    std::signal(SIGXFSZ, old_handler);

    Reader reader;
    ASSERT_TRUE(reader.Open(file, nullptr));
    EXPECT_FALSE(reader.ends_early());
    EXPECT_FALSE(reader.index_rebuilt());
    std::vector<std::int64_t> seconds;
    for (Record r; reader.Next(&r);) {
      seconds.push_back(r.time_ns / kSecond);
      EXPECT_EQ(r.bytes, record(static_cast<int>(r.time_ns / kSecond)));
    }
    EXPECT_EQ(seconds, (std::vector<std::int64_t>{0, 1, 2, 5, 6}));
    Record r;
    reader.SeekTime(5 * kSecond);
    ASSERT_TRUE(reader.Next(&r));
    EXPECT_EQ(r.time_ns, 5 * kSecond);
  }
}

}  // namespace
}  // namespace tarvel::capture
