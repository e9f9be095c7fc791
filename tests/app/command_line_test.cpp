// Parsing the station's command line: what each argument list turns into, and what is refused.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "windows/about_windows.h"

namespace tarvel::app {
namespace {

// One argument list and the options it must give; replay defaults to empty, so only the rows with
// a capture name one.
struct Accepted {
  QStringList args;
  std::optional<serial::PortName> port;
  bool connect, help, version;
  QString replay = {};
};

class AcceptedTest : public ::testing::TestWithParam<Accepted> {};

// ok() must hold and every field must match, so each row also checks that the options it does not
// mention stay off.
TEST_P(AcceptedTest, GivesTheOptions) {
  const Accepted& c = GetParam();
  const CommandLineParse r = ParseCommandLine(c.args);
  ASSERT_TRUE(r.ok()) << r.error.toStdString();
  EXPECT_EQ(r.options.port, c.port);
  EXPECT_EQ(r.options.connect, c.connect);
  EXPECT_EQ(r.options.help, c.help);
  EXPECT_EQ(r.options.version, c.version);
  EXPECT_EQ(r.options.replay, c.replay);
}

using serial::PortName;
// The rows show that order does not matter and that both --port value and --port=value work. A
// path keeps its spaces and non-ASCII text, sim is read in either case, and -h or -v does not stop
// the rest from being parsed.
const Accepted kAccepted[] = {
    Accepted{{}, std::nullopt, false, false, false},
    Accepted{{"--port", "3"}, PortName::Number(3), false, false, false},
    Accepted{{"--port=16"}, PortName::Number(16), false, false, false},
    Accepted{{"--connect", "--port", "/dev/ttyUSB0"},
             PortName::Path("/dev/ttyUSB0"),
             true,
             false,
             false},
    Accepted{{"--port", "sim", "--connect"}, PortName::Sim(), true, false, false},
    Accepted{{"--port=/tmp/a b"}, PortName::Path("/tmp/a b"), false, false, false},
    Accepted{{"--port", "/dev/板卡"}, PortName::Path("/dev/板卡"), false, false, false},
    Accepted{{"-h"}, std::nullopt, false, true, false},
    Accepted{{"--help", "--port", "2"}, PortName::Number(2), false, true, false},
    Accepted{{"-v"}, std::nullopt, false, false, true},
    Accepted{{"--version", "--connect"}, std::nullopt, true, false, true},
    // A capture to replay, as a double-click hands it over.
    Accepted{{"C:\\数据\\飞行 1.TCAP"}, std::nullopt, false, false, false, "C:\\数据\\飞行 1.TCAP"},
    Accepted{{"--port", "SIM", "bench.tcap", "--connect"},
             PortName::Sim(),
             true,
             false,
             false,
             "bench.tcap"},
#ifdef _WIN32
    Accepted{{"--port", "COM5"}, PortName::Number(5), false, false, false},
    Accepted{{"--port=com42", "--connect"}, PortName::Number(42), true, false, false},
#endif
};
INSTANTIATE_TEST_SUITE_P(CommandLine, AcceptedTest, ::testing::ValuesIn(kAccepted));

// An argument list that must fail, the text its error must contain, and whether it counts as one
// of Qt's own options.
struct Refused {
  QStringList args;
  const char* mentions;  // the error names what was wrong
  bool qt_option = false;
};

class RefusedTest : public ::testing::TestWithParam<Refused> {};

// Beyond naming the offending text, the error must fit on one line.
TEST_P(RefusedTest, SaysWhy) {
  const Refused& c = GetParam();
  const CommandLineParse r = ParseCommandLine(c.args);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.mentions))) << r.error.toStdString();
  EXPECT_FALSE(r.error.contains('\n'));
  EXPECT_EQ(r.qt_option, c.qt_option);
}

// Port numbers 17 and 0 fail while 3 and 16 pass, so the accepted numbers here run 1..16; on
// Windows COM42 passes and COM257 fails. Options match exactly, case included, flags take no
// value, a lone number is no capture, and the error for a second capture names the second one.
const Refused kRefused[] = {
    Refused{{"--port", "17"}, "17"},
    Refused{{"--port", "0"}, "0"},
    Refused{{"--port=ttyUSB0"}, "ttyUSB0"},  // a relative path is no port
#ifdef _WIN32
    Refused{{"--port", "COM257"}, "COM257"},
#else
    Refused{{"--port", "COM3"}, "COM3"},
#endif
    Refused{{"--port"}, "缺少"},
    Refused{{"--port="}, "缺少"},
    Refused{{"--port", "  "}, "缺少"},
    // The next option is not taken for the port.
    Refused{{"--port", "--connect"}, "缺少"},
    Refused{{"--port", "3", "--port", "4"}, "一次"},
    Refused{{"--bogus"}, "--bogus"},
    Refused{{"-p", "3"}, "-p"},
    Refused{{"--Port", "3"}, "--Port"},
    Refused{{"--connect=yes"}, "--connect"},
    Refused{{"--help=1"}, "--help"},
    Refused{{"3"}, "3"},
    Refused{{"--connect", "--"}, "--"},
    Refused{{"a.tcap", "b.tcap"}, "b.tcap"},
    Refused{{".tcap"}, ".tcap"},
    Refused{{"--x.tcap"}, "--x.tcap"},
    Refused{{"a.tcap.txt"}, "a.tcap.txt"},
    // Qt's own options are marked, so main() parses again once Qt took them.
    Refused{{"-platform", "offscreen"}, "-platform", true},
    Refused{{"--style=fusion"}, "--style", true},
    Refused{{"--connect", "-reverse"}, "-reverse", true},
};
INSTANTIATE_TEST_SUITE_P(CommandLine, RefusedTest, ::testing::ValuesIn(kRefused));

// Help must name every option and both spellings of -h and -v, and both texts end with a newline.
TEST(CommandLineTextTest, HelpListsEveryOptionAndVersionNamesTheProgram) {
  const QString help = HelpText();
  for (const char* option : {"--port", "--connect", "-h, --help", "-v, --version", "SIM", ".tcap"})
    EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
  EXPECT_TRUE(help.endsWith('\n'));
  EXPECT_TRUE(VersionText().startsWith("tarvel-station "));
  EXPECT_TRUE(VersionText().endsWith('\n'));
  // The about window shows the same version as --version.
  windows::about about;
  // trimmed() drops VersionText's closing newline, so the label holds the same words that
  // --version prints.
  EXPECT_EQ(about.Label4->text(), "程序版本: " + VersionText().trimmed());
}

}  // namespace
}  // namespace tarvel::app
