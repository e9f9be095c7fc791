// Saving the history on a disk that fills up: the process's file-size limit stands in for the
// disk (writes past it are cut short). POSIX only.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "station/station.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"

namespace tarvel::station {
namespace {

TEST(RawCaptureFullDiskTest, AFailedSaveOfTheHistoryLeavesNoFile) {
  test_support::ScratchDir scratch("tarvel_raw_full_");
  const auto path = scratch.path() / "last.tcap";
  std::int64_t now = 1'000'000'000'000;
  test_support::FakeSerialPort port;
  Station station(port, [&] { return now; });
  QObject::disconnect(&port, nullptr, &station.session, nullptr);  // only the history matters
  port.Open();
  for (int i = 0; i < 20; ++i) {
    now += 100'000'000;
    port.Deliver(std::vector<std::uint8_t>(1000, 0x11));
  }
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = before;
  limit.rlim_cur = 4096;  // the header fits, the history does not
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string why;
  const bool saved = station.raw.SaveHistory(path, &why);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tarvel::station
