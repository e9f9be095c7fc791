// Commands to the board, the gyroscope confirmation, the menus and the help texts.

#include <QAction>
#include <QPushButton>
#include <QStatusBar>

#include "main/dialog2.h"
#include "osc_test_fixture.h"
#include "station/maker_addresses.h"
#include "widgets/rect_led.h"

namespace tarvel::main_window {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Calls StartUp after the base fixture's SetUp, so every test begins with the six log lines that
// the later counts start from.
class OscCommandTest : public OscTest {
 protected:
  void SetUp() override {
    OscTest::SetUp();
    StartUp();
  }
  // Switch opens the port, then Report follows. After this, commands reach port_.written; tests
  // that skip it see a closed port.
  void OpenPort() {
    Switch();
    Report();
  }
  // Finds the confirmation dialog by its object name.
  Dialog2* Confirmation() { return Control<Dialog2>("dialog2"); }
  // Every window this one opens, as its owner is asked to open them.
  std::vector<OSC::Window> opened_;
  // Replaces the window's open_window callback, so open requests are only recorded. It must be set
  // before the action is triggered.
  void RecordOpens() {
    osc_->open_window = [this](OSC::Window w) { opened_.push_back(w); };
  }
};

// How a fixed command is given: the button, and the confirmation's OK where there is one.
struct FixedCommand {
  // Object name of the button to click.
  const char* button;
  // Whether the confirmation's OK must be clicked before the frame goes out.
  bool confirmed;
  // The exact bytes expected on the port.
  Bytes frame;
  // The first log line the command adds, without its ">  " prefix.
  QString first_line;
};

class OscFixedCommandTest : public OscCommandTest,
                            public ::testing::WithParamInterface<FixedCommand> {
 protected:
  void Give(const FixedCommand& c) {
    Control<QPushButton>(c.button)->click();
    if (c.confirmed) Confirmation()->OKButton->click();
  }
};

// The log is counted before the command, so only the two lines it adds are checked: its text, then
// the frame in hex. The transmit LED must light and Timer3 must be started.
TEST_P(OscFixedCommandTest, OpenPortSendsTheFrameLogsTwoLinesAndLightsTxd) {
  OpenPort();
  const int lines = LogLines().size();
  Give(GetParam());
  ASSERT_EQ(port_.written.size(), 1u);
  EXPECT_EQ(port_.written[0], GetParam().frame);
  const QStringList log = LogLines();
  ASSERT_EQ(log.size(), lines + 2);
  EXPECT_EQ(log[lines], ">  " + GetParam().first_line);
  EXPECT_TRUE(log[lines + 1].startsWith(">  命令格式(HEX): A5 5A 04 E"))
      << log[lines + 1].toStdString();
  EXPECT_TRUE(Control<widgets::RectLed>("iLedRectangleX2")->IsActive());
  EXPECT_TRUE(Control<platform::Timer>("Timer3")->Enabled());
}

// Nothing is written, and the log keeps the six lines it had after start-up.
TEST_P(OscFixedCommandTest, ClosedPortMakesTheCommandSilent) {
  Give(GetParam());
  EXPECT_TRUE(port_.written.empty());
  EXPECT_EQ(LogLines().size(), 6);
  EXPECT_FALSE(Control<widgets::RectLed>("iLedRectangleX2")->IsActive());
  // Silent in the log, but the status bar says why nothing happened.
  EXPECT_EQ(osc_->statusBar()->currentMessage(), "串口未打开，命令未发送");
}

// Command1 needs the confirmation's OK; Command4 sends at once.
INSTANTIATE_TEST_SUITE_P(All, OscFixedCommandTest,
                         ::testing::Values(FixedCommand{"Command1",
                                                        true,
                                                        {0xA5, 0x5A, 0x04, 0xE0, 0xE4, 0xAA},
                                                        "陀螺标零偏 命令已经发送！"},
                                           FixedCommand{"Command4",
                                                        false,
                                                        {0xA5, 0x5A, 0x04, 0xE2, 0xE6, 0xAA},
                                                        "气压高度标零 命令已经发送！"}));

// The bytes come out in upper-case hex, one space apart.
TEST_F(OscCommandTest, SecondLineSpellsTheFrameInHex) {
  OpenPort();
  Control<QPushButton>("Command4")->click();
  EXPECT_EQ(LogLines().last(), ">  命令格式(HEX): A5 5A 04 E2 E6 AA");
}

// Cancel hides the dialog and sends nothing. A second click followed by OK sends the frame exactly
// once.
TEST_F(OscCommandTest, GyroZeroIsSentOnlyAfterConfirmation) {
  OpenPort();
  Control<QPushButton>("Command1")->click();
  EXPECT_TRUE(Confirmation()->isVisible());
  EXPECT_TRUE(port_.written.empty());
  Confirmation()->CancelButton->click();
  EXPECT_FALSE(Confirmation()->isVisible());
  EXPECT_TRUE(port_.written.empty());
  Control<QPushButton>("Command1")->click();
  Confirmation()->OKButton->click();
  EXPECT_FALSE(Confirmation()->isVisible());
  ASSERT_EQ(port_.written.size(), 1u);
  EXPECT_EQ(port_.written[0], Bytes({0xA5, 0x5A, 0x04, 0xE0, 0xE4, 0xAA}));
}

// With the port closed, OK still hides the dialog, and the log gains no line.
TEST_F(OscCommandTest, AcceptingWithThePortClosedSendsNothingAndHides) {
  Control<QPushButton>("Command1")->click();
  Confirmation()->OKButton->click();
  EXPECT_FALSE(Confirmation()->isVisible());
  EXPECT_TRUE(port_.written.empty());
  EXPECT_EQ(LogLines().size(), 6);
}

TEST_F(OscCommandTest, AltitudeZeroButtonSendsItsCommand) {
  OpenPort();
  Control<QPushButton>("Command4")->click();
  ASSERT_EQ(port_.written.size(), 1u);
  EXPECT_EQ(port_.written[0], Bytes({0xA5, 0x5A, 0x04, 0xE2, 0xE6, 0xAA}));
}

TEST_F(OscCommandTest, HelpWritesTwoLinesAndOpensNothing) {
  RecordOpens();
  Control<QAction>("Help_F")->trigger();
  const QStringList log = LogLines();
  ASSERT_EQ(log.size(), 8);
  EXPECT_TRUE(
      log[6].startsWith(">  关于程序的通信协议，见压缩包的文件夹内或者发送邮件到作者的邮箱 "));
  EXPECT_TRUE(log[6].endsWith(" 免费索取"));
  EXPECT_EQ(log[7], QStringLiteral(">  二次开发请联系店主 ,") + station::kShopAddress);
  EXPECT_TRUE(opened_.empty());
}

// Each About adds two lines, so two triggers give ten, and the first line repeats at index 8. Each
// trigger asks for the About window.
TEST_F(OscCommandTest, AboutWritesTwoLinesEachTimeAndShowsTheWindow) {
  RecordOpens();
  Control<QAction>("About_P")->trigger();
  Control<QAction>("About_P")->trigger();
  const QStringList log = LogLines();
  ASSERT_EQ(log.size(), 10);
  EXPECT_EQ(log[6], ">   本程序为Tarvel AHRS 专用，不对其他设备使用此软件产生的错误负责！");
  EXPECT_EQ(log[8], log[6]);
  EXPECT_EQ(opened_, std::vector<OSC::Window>(2, OSC::Window::kAbout));
}

// All nine menu actions are enabled right after start-up, with the port never opened.
TEST_F(OscCommandTest, EveryItemAndButtonIsEnabled) {
  for (QAction* a :
       {Control<QAction>("com_set"), Control<QAction>("opencsv"), Control<QAction>("savecsv"),
        Control<QAction>("optical"), Control<QAction>("flycn"), Control<QAction>("Help_F"),
        Control<QAction>("About_P"), Control<QAction>("abfly"), Control<QAction>("ExitC")}) {
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  }
  EXPECT_EQ(Control<QPushButton>("Command1")->text(), "标零偏");
  EXPECT_EQ(Control<QPushButton>("Command4")->text(), "清零");
  EXPECT_EQ(Control<QPushButton>("Command6")->text(), "跟随最新");
}

// Windows are asked for in the order of the clicks: calibration, then optical flow.
TEST_F(OscCommandTest, CalibrationButtonAndOpticalFlowItemOpenTheirWindows) {
  RecordOpens();
  EXPECT_EQ(Control<QPushButton>("Command2")->text(), "磁标定");
  EXPECT_EQ(Control<QAction>("optical")->text(), "光流传感器");
  ASSERT_TRUE(Control<QPushButton>("Command2")->isEnabled());
  Control<QPushButton>("Command2")->click();
  Control<QAction>("optical")->trigger();
  EXPECT_EQ(opened_,
            std::vector<OSC::Window>({OSC::Window::kCalibration, OSC::Window::kOpticalFlow}));
}

}  // namespace
}  // namespace tarvel::main_window
