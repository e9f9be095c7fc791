// When the system's device list may be answered from the last read.

#include <gtest/gtest.h>

#include "platform/device_list.h"

#include "serial/port_name.h"

namespace tarvel::platform {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

TEST(ListReuseTest, ReusesOnlyAnAnswerForTheSameSettledFolder) {
  struct Case {
    const char* what;
    bool stored;
    std::int64_t stored_changed, changed, now;
    bool reusable;
  };
  const Case cases[] = {
      {"nothing read yet", false, 0, 100 * kSecond, 200 * kSecond, false},
      {"unchanged, long settled", true, 100 * kSecond, 100 * kSecond, 200 * kSecond, true},
      {"unchanged, exactly settled", true, 100 * kSecond, 100 * kSecond, 101 * kSecond, true},
      {"a node came or went", true, 100 * kSecond, 150 * kSecond, 200 * kSecond, false},
      // The read may have come in the same coarse time step as a later change.
      {"changed just now", true, 100 * kSecond, 100 * kSecond, 100 * kSecond + kSecond / 2, false},
      {"wall clock put back", true, 100 * kSecond, 100 * kSecond, 50 * kSecond, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListReuse reuse;
    if (c.stored) reuse.Stored(c.stored_changed);
    EXPECT_EQ(reuse.Reusable(c.changed, c.now), c.reusable);
  }
}

TEST(SystemDeviceListTest, AKeptAnswerIsTheSameAsAFreshOne) {
  const SystemDeviceList list;
  const std::vector<SerialDevice> first = list.Devices();
  const std::vector<SerialDevice> again = list.Devices();
  ASSERT_EQ(first.size(), again.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].path, again[i].path);
    EXPECT_EQ(first[i].serial_number, again[i].serial_number);
  }
}

#ifdef _WIN32
// Windows lists COM ports by the names the station opens and shows ("COM1"), and knows a COM
// port that no list reports by its device name.
TEST(SystemDeviceListTest, WindowsPortsAreListedByTheirComNames) {
  for (const SerialDevice& d : SystemDeviceList().Devices()) {
    SCOPED_TRACE(d.path.toStdString());
    const auto port = serial::PortName::FromSystemName(d.path.toStdString());
    if (!d.path.startsWith(QStringLiteral("\\\\"))) {
      ASSERT_TRUE(port.is_number());
      EXPECT_EQ(QString::fromStdString(port.SystemName()), d.path);
      EXPECT_TRUE(DeviceExists(d.path.toStdString()));
    }
  }
  EXPECT_FALSE(DeviceExists("COM250"));
}
#endif

}  // namespace
}  // namespace tarvel::platform
