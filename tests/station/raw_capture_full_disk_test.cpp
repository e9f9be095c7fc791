// Saving the history on a disk that fills up: the process's file-size limit stands in for the
// disk (writes past it are cut short). POSIX only.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "station/station.h"
#include "support/fake_serial_port.h"
#include "support/room_left.h"
#include "support/scratch_dir.h"

namespace tarvel::station {
namespace {

// A save that fails on the way leaves the folder as it was: no file where there was none, the
// earlier save whole where there was one, and no temporary file either way.
TEST(RawCaptureFullDiskTest, AFailedSaveOfTheHistoryLeavesTheFolderAsItWas) {
  for (const bool earlier_save : {false, true}) {
    SCOPED_TRACE(earlier_save ? "over an earlier save" : "a new file");
    test_support::ScratchDir scratch("tarvel_raw_full_");
    const auto path = scratch.path() / "last.tcap";
    std::optional<std::string> earlier;
    if (earlier_save) {
      earlier = "an earlier capture";
      std::ofstream(path, std::ios::binary) << *earlier;
    }
    std::int64_t now = 1'000'000'000'000;
    test_support::FakeSerialPort port;
    Station station(port, [&] { return now; });
    QObject::disconnect(&port, nullptr, &station.session, nullptr);  // only the history matters
    port.Open();
    for (int i = 0; i < 20; ++i) {
      now += 100'000'000;
      port.Deliver(std::vector<std::uint8_t>(1000, 0x11));
    }
    std::string why;
    bool saved = true;
    {
      test_support::RoomLeft room(4096);  // the header fits, the history does not
      saved = station.raw.SaveHistory(path, &why);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(why.empty());
    if (earlier) {
      std::ifstream in(path, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), *earlier);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}),
              earlier ? 1 : 0);
  }
}

}  // namespace
}  // namespace tarvel::station
