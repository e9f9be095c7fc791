/*
 * Tests ResolveStartupSettings by giving it a map through a key lookup, where a missing key reads
 * as an empty string. Values are resolved in pairs: Port with Settings, and GYRO_Resolution with
 * ACC_Resolution. A pair replaces its defaults only when both values are present and usable. An
 * unusable value in a complete pair brings back that pair's defaults and adds one line to ignored.
 */
#include "settings/startup_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tarvel::settings {
namespace {

// The transparent std::less<> lets find take the string_view key without building a std::string.
StartupSettings Resolve(const std::map<std::string, std::string, std::less<>>& file) {
  return ResolveStartupSettings([&](std::string_view key) {
    const auto it = file.find(key);
    // An absent key answers an empty string, so an empty value in the file resolves the same as a
    // missing one.
    return it == file.end() ? std::string() : it->second;
  });
}

TEST(StartupSettingsTest, EmptyFileGivesTheDefaults) {
  const StartupSettings s = Resolve({});
  EXPECT_EQ(s.port, serial::PortName::Number(1));
  EXPECT_EQ(s.line_settings.Text(), "115200,n,8,1");
  EXPECT_EQ(s.acc_resolution, 16384.0);
  EXPECT_EQ(s.gyro_resolution, 32.8);
  EXPECT_TRUE(s.ignored.empty());
}

TEST(StartupSettingsTest, CompletePairsAreUsed) {
  const StartupSettings s = Resolve({{"Port", "3"},
                                     {"Settings", "9600,e,7,2"},
                                     {"GYRO_Resolution", "16.4"},
                                     {"ACC_Resolution", "8192abc"}});
  EXPECT_EQ(s.port, serial::PortName::Number(3));
  EXPECT_EQ(s.line_settings.Text(), "9600,e,7,2");
  EXPECT_EQ(s.gyro_resolution, 16.4);
  // Trailing text after a number is not rejected: "8192abc" resolves to 8192.
  EXPECT_EQ(s.acc_resolution, 8192.0);
  EXPECT_TRUE(s.ignored.empty());
}

TEST(StartupSettingsTest, IncompletePairTakesItsDefaultsSilently) {
  // Settings lacks its Port, and GYRO_Resolution is empty, so both pairs are incomplete and fall
  // back without an ignored line.
  const StartupSettings s =
      Resolve({{"Settings", "9600,n,8,1"}, {"ACC_Resolution", "8192"}, {"GYRO_Resolution", ""}});
  EXPECT_EQ(s.port, serial::PortName::Number(1));
  EXPECT_EQ(s.line_settings.Text(), "115200,n,8,1");
  EXPECT_EQ(s.acc_resolution, 16384.0);
  EXPECT_EQ(s.gyro_resolution, 32.8);
  EXPECT_TRUE(s.ignored.empty());
}

TEST(StartupSettingsTest, DevicePathsAndTheSimulatorAreUsablePorts) {
  EXPECT_EQ(Resolve({{"Port", "/dev/ttyUSB0"}, {"Settings", "921600,n,8,1"}}).port,
            serial::PortName::Path("/dev/ttyUSB0"));
  // "SIM" resolves to the simulator port rather than a number or a path.
  EXPECT_TRUE(Resolve({{"Port", "SIM"}, {"Settings", "115200,n,8,1"}}).port.is_sim());
}

struct BadPair {
  std::map<std::string, std::string, std::less<>> file;
  std::string ignored_key;
};

class StartupSettingsBadValueTest : public ::testing::TestWithParam<BadPair> {};

TEST_P(StartupSettingsBadValueTest, UnusableValueGivesThePairsDefaultsAndOneLine) {
  // Each case fills only one pair, so the other pair is incomplete and silent, and any ignored
  // line comes from the bad value.
  const StartupSettings s = Resolve(GetParam().file);
  EXPECT_EQ(s.port, serial::PortName::Number(1));
  EXPECT_EQ(s.line_settings.Text(), "115200,n,8,1");
  EXPECT_EQ(s.acc_resolution, 16384.0);
  EXPECT_EQ(s.gyro_resolution, 32.8);
  // Asserting the size first stops the test before ignored[0] is read from an empty vector.
  ASSERT_EQ(s.ignored.size(), 1u);
  // The spaces on both sides require the key to stand as a separate word in the message.
  EXPECT_NE(s.ignored[0].find(" " + GetParam().ignored_key + " "), std::string::npos)
      << s.ignored[0];
}

// Port numbers 0 and 17 are rejected here, while 1 and 3 are accepted above.
INSTANTIATE_TEST_SUITE_P(
    Values, StartupSettingsBadValueTest,
    ::testing::Values(
        BadPair{{{"Port", "17"}, {"Settings", "115200,n,8,1"}}, "Port"},
        BadPair{{{"Port", "0"}, {"Settings", "115200,n,8,1"}}, "Port"},
        BadPair{{{"Port", "COMX"}, {"Settings", "115200,n,8,1"}}, "Port"},
        BadPair{{{"Port", "3"}, {"Settings", "fast"}}, "Settings"},
        BadPair{{{"Port", "3"}, {"Settings", "115200,x,8,1"}}, "Settings"},
        BadPair{{{"GYRO_Resolution", "0"}, {"ACC_Resolution", "16384"}}, "GYRO_Resolution"},
        BadPair{{{"GYRO_Resolution", "32.8"}, {"ACC_Resolution", "abc"}}, "ACC_Resolution"},
        BadPair{{{"GYRO_Resolution", "32.8"}, {"ACC_Resolution", "-5"}}, "ACC_Resolution"},
        BadPair{{{"GYRO_Resolution", "1e999"}, {"ACC_Resolution", "16384"}}, "GYRO_Resolution"},
        // Read-outs of hundreds of digits, "inf", or 0.000 whatever the sensor does.
        BadPair{{{"GYRO_Resolution", "1e-300"}, {"ACC_Resolution", "16384"}}, "GYRO_Resolution"},
        BadPair{{{"GYRO_Resolution", "32.8"}, {"ACC_Resolution", "4.9e-324"}}, "ACC_Resolution"},
        BadPair{{{"GYRO_Resolution", "0.00099"}, {"ACC_Resolution", "16384"}}, "GYRO_Resolution"},
        BadPair{{{"GYRO_Resolution", "32.8"}, {"ACC_Resolution", "1000001"}}, "ACC_Resolution"},
        BadPair{{{"GYRO_Resolution", "32.8"}, {"ACC_Resolution", "1e300"}}, "ACC_Resolution"}));

}  // namespace
}  // namespace tarvel::settings
