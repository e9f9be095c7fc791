/*
 * Checks how typed text becomes a PortName or a LineSettings and how each is written back. A port
 * name parses from a number, a path or the simulator's word, and gives three forms: Text for
 * OSC.ini, DisplayName for the user and SystemName for opening the device. Line settings parse
 * from "baud,parity,data bits,stop bits" and are written back in one canonical form. The Windows
 * test adds COM names up to COM256, which are stored differently above 16.
 */
#include <gtest/gtest.h>

#include "serial/line_settings.h"
#include "serial/port_name.h"

namespace tarvel::serial {
namespace {

TEST(PortNameTest, ParsesNumbersPathsAndTheSimulator) {
  EXPECT_EQ(PortName::FromText("3"), PortName::Number(3));
  EXPECT_EQ(PortName::FromText(" 16 "), PortName::Number(16));
  EXPECT_EQ(PortName::FromText("/dev/ttyUSB0"), PortName::Path("/dev/ttyUSB0"));
  EXPECT_EQ(PortName::FromText("sim"), PortName::Sim());
  // Each of these is refused: numbers outside 1 to 16, a sign, trailing letters, a fraction, a
  // leading zero, and a word that only starts like the simulator's.
  for (const char* bad : {"", "0", "17", "-1", "3a", "1.5", "simx", "099"}) {
    EXPECT_FALSE(PortName::FromText(bad).has_value()) << bad;
  }
#ifndef _WIN32
  // Outside Windows a COM name is refused, not taken as a path.
  EXPECT_FALSE(PortName::FromText("COM3").has_value());
#endif
}

#ifdef _WIN32
// Ports 1 to 16 are stored as bare digits and higher ones as "COMn". So " com12 " is trimmed, its
// case is ignored, and it is stored as "12", while "Com17" is stored as "COM17". Bare "17" is
// refused because bare numbers stop at 16.
TEST(PortNameTest, WindowsComNamesUpToCom256) {
  struct Case {
    const char* text;
    int number;          // 0: not a port
    const char* stored;  // what OSC.ini keeps
  };
  // clang-format off
  const Case cases[] = {
      {"COM5", 5, "5"},     {" com12 ", 12, "12"},   {"\\\\.\\COM16", 16, "16"},
      {"Com17", 17, "COM17"}, {"COM256", 256, "COM256"},
      {"COM257", 0, ""},    {"COM0", 0, ""},         {"COM05", 0, ""},   {"17", 0, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto port = PortName::FromText(c.text);
    if (c.number == 0) {
      EXPECT_FALSE(port.has_value());
      continue;
    }
    ASSERT_TRUE(port.has_value());
    ASSERT_TRUE(port->is_number());
    EXPECT_EQ(port->number(), c.number);
    EXPECT_EQ(port->Text(), c.stored);
    const std::string com = "COM" + std::to_string(c.number);
    EXPECT_EQ(port->DisplayName(), com);
    // QSerialPort puts "\\.\" before a name that starts with "COM" in capitals only.
    EXPECT_EQ(port->SystemName(), com);
    // Each stored form must parse back to the same port, whichever of its two shapes Text
    // produced.
    EXPECT_EQ(PortName::FromText(port->Text()), port);
    EXPECT_EQ(PortName::FromSystemName(com), port);
  }
  // Other Windows devices are paths, opened as named.
  EXPECT_EQ(PortName::FromText("\\\\.\\CNCA0"), PortName::Path("\\\\.\\CNCA0"));
  EXPECT_EQ(PortName::FromSystemName("\\\\.\\CNCA0"), PortName::Path("\\\\.\\CNCA0"));
}
#endif

TEST(PortNameTest, NamesForStorageDisplayAndTheSystem) {
  const PortName three = PortName::Number(3);
  EXPECT_EQ(three.Text(), "3");
  EXPECT_EQ(three.DisplayName(), "COM3");
#ifndef _WIN32
  // Outside Windows, port n opens /dev/ttyS(n-1), so port 3 opens ttyS2.
  EXPECT_EQ(three.SystemName(), "/dev/ttyS2");
#endif
  const PortName usb = PortName::Path("/dev/ttyUSB0");
  EXPECT_EQ(usb.Text(), "/dev/ttyUSB0");
  EXPECT_EQ(usb.DisplayName(), "/dev/ttyUSB0");
  EXPECT_EQ(usb.SystemName(), "/dev/ttyUSB0");
  EXPECT_EQ(PortName::Sim().DisplayName(), "SIM");
  EXPECT_EQ(PortName::FromText(PortName::Sim().Text()), PortName::Sim());
}

TEST(LineSettingsTest, AcceptsWhatAPortCanUseAndWritesItBackCanonically) {
  // Blanks around fields are dropped, and the parity letter comes back in lower case.
  const auto s = LineSettings::FromText(" 9600, E ,7, 1.5");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->baud, 9600);
  EXPECT_EQ(s->parity, LineSettings::Parity::kEven);
  EXPECT_EQ(s->data_bits, 7);
  EXPECT_EQ(s->stop_bits, LineSettings::StopBits::kOneAndHalf);
  EXPECT_EQ(s->Text(), "9600,e,7,1.5");
  EXPECT_EQ(LineSettings::FromText("921600,n,8,2")->Text(), "921600,n,8,2");
  EXPECT_EQ(LineSettings{}.Text(), kDefaultLineSettings);
}

TEST(LineSettingsTest, RefusesEverythingElse) {
  // Refused cases: fewer or more than four fields, a baud that is not a positive number or is too
  // large, an unknown or doubled parity letter, data bits outside 5 to 8, and stop bits other than
  // 1, 1.5 or 2.
  for (const char* bad : {"", "115200", "115200,n,8", "115200,n,8,1,1", "abc,n,8,1", "0,n,8,1",
                          "115200,x,8,1", "115200,n,9,1", "115200,n,4,1", "115200,n,8,3",
                          "115200,nn,8,1", "99999999,n,8,1", "-9600,n,8,1"}) {
    EXPECT_FALSE(LineSettings::FromText(bad).has_value()) << bad;
  }
}

TEST(LineSettingsTest, BitsPerCharacterCountsStartParityAndStopBits) {
  struct Case {
    const char* text;
    double bits;
  };
  // One start bit, plus the data bits, plus one parity bit unless parity is n, plus the stop bits.
  // For example 9600,o,7,1.5 gives 1+7+1+1.5 = 10.5. Halves are exact in a double, so EXPECT_EQ is
  // enough.
  for (const Case& c :
       {Case{"115200,n,8,1", 10}, Case{"115200,e,8,2", 12}, Case{"9600,o,7,1.5", 10.5},
        Case{"9600,m,8,1", 11}, Case{"9600,s,8,1.5", 11.5}, Case{"300,n,5,1", 7},
        Case{"300,n,5,1.5", 7.5}, Case{"4000000,n,8,2", 11}, Case{"1200,e,7,1", 10}}) {
    const auto s = LineSettings::FromText(c.text);
    ASSERT_TRUE(s.has_value()) << c.text;
    EXPECT_EQ(s->BitsPerCharacter(), c.bits) << c.text;
  }
}

}  // namespace
}  // namespace tarvel::serial
