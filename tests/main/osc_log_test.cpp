// The message log, its lamps and the start-up greeting.

#include <QLabel>
#include <fstream>

#include <QPushButton>

#include "osc_test_fixture.h"
#include "station/maker_addresses.h"
#include "widgets/diamond_led.h"
#include "widgets/rect_led.h"

namespace tarvel::main_window {
namespace {

// Only the first greeting line carries a running number; later lines get the ">  " prefix while
// the log has text.
const QStringList kWelcome = {
    "1:  AHRS Voranta Flight V2.8 启动成功!",
    ">  --------    开始    --------",
    ">  --1. 检查串口设备是否正确 --",
    ">  --2. 点击 打开端口按钮接收数据",
    QStringLiteral(">  --") + station::kShopAddress + "--",
    QStringLiteral(">  最新版本的软件 到") + station::kSiteHost + " 下载",
};

TEST_F(OscTest, StartUpGreetsWithSixLinesTheFirstNumberedAndRunsOnce) {
  // A line posted before start-up is replaced, since the log afterwards holds exactly the
  // greeting.
  station().log.Post("written by another window before start-up");
  EXPECT_TRUE(Control<platform::Timer>("Timer_Getdata")->Enabled());
  StartUp();
  EXPECT_EQ(LogLines(), kWelcome);
  // Timer_Getdata is enabled from construction and disabled by start-up, so start-up runs only
  // once.
  EXPECT_FALSE(Control<platform::Timer>("Timer_Getdata")->Enabled());
  EXPECT_TRUE(Control<platform::Timer>("Timer1")->Enabled());
  EXPECT_EQ(Control<QLabel>("Label29")->text(), "AX: 0.0 g");
  EXPECT_EQ(Control<QLabel>("Label34")->text(), "GZ: 0.0 dps");
  EXPECT_EQ(station().recorder.motion_csv_part, "0,0,0,0,0,0,0,0,0");
}

TEST_F(OscTest, WithoutSettingsFileTheDefaultsHold) {
  StartUp();
  // With no settings file, the port is number 1 at 115200,n,8,1, with resolutions 16384 and 32.8.
  EXPECT_EQ(port_.port(), serial::PortName::Number(1));
  EXPECT_EQ(port_.SettingsText(), "115200,n,8,1");
  EXPECT_EQ(station().resolutions.ACC_Resolution, 16384.0);
  EXPECT_EQ(station().resolutions.GYRO_Resolution, 32.8);
}

TEST_F(OscTest, StoredSettingsAreApplied) {
  std::ofstream(dir_ / "OSC.ini") << "[COM]\nPort=SIM\nSettings=921600,n,8,1\n"
                                     "GYRO_Resolution=16.4\nACC_Resolution=8192\n";
  StartUp();
  EXPECT_TRUE(port_.port().is_sim());
  EXPECT_EQ(port_.SettingsText(), "921600,n,8,1");
  EXPECT_EQ(station().resolutions.GYRO_Resolution, 16.4);
  EXPECT_EQ(station().resolutions.ACC_Resolution, 8192.0);
  // Settings that can be used add no line after the greeting.
  EXPECT_EQ(LogLines().size(), 6);
}

TEST_F(OscTest, UnusableStoredValueIsReportedAfterTheWelcomeLines) {
  // Port 99 is rejected: one line naming Port follows the greeting, and the default port 1 stays
  // in place.
  std::ofstream(dir_ / "OSC.ini") << "[COM]\nPort=99\nSettings=115200,n,8,1\n";
  StartUp();
  const QStringList lines = LogLines();
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines.mid(0, 6), kWelcome);
  EXPECT_TRUE(lines[6].startsWith(">  ")) << lines[6].toStdString();
  EXPECT_TRUE(lines[6].contains(" Port ")) << lines[6].toStdString();
  EXPECT_EQ(port_.port(), serial::PortName::Number(1));
}

TEST_F(OscTest, ASettingsFileThatCannotBeUsedIsToldAfterTheWelcomeLines) {
  // A directory at the settings path cannot be read, which gives two lines: the read failure, and
  // that changes will not be saved.
  std::filesystem::create_directory(dir_ / "OSC.ini");
  StartUp();
  const QStringList lines = LogLines();
  ASSERT_EQ(lines.size(), 8);
  EXPECT_TRUE(lines[6].contains("无法读取")) << lines[6].toStdString();
  EXPECT_TRUE(lines[7].contains("设置的更改不会保存")) << lines[7].toStdString();
}

TEST_F(OscTest, ClearLeavesAMarkerLineAndTheCountRunsOn) {
  StartUp();
  // Command3 empties the log and leaves only the marker "Clear....".
  Control<QPushButton>("Command3")->click();
  EXPECT_EQ(Control<QPlainTextEdit>("Text_msg")->toPlainText(), "Clear....");
  station().log.Post("next");
  EXPECT_EQ(LogLines(), QStringList({"Clear....", ">  next"}));
  Control<QPlainTextEdit>("Text_msg")->clear();
  station().log.Post("after");
  // The marker is not counted. Six greeting lines plus "next" make seven, so "after" is number 8.
  EXPECT_EQ(LogLines(), QStringList({"8:  after"}));  // the count ran on through the marker
}

TEST_F(OscTest, AnEmptiedLogNumbersItsNextLineWithTheRunningCount) {
  StartUp();
  Control<QPlainTextEdit>("Text_msg")->clear();
  station().log.Post("again");
  // After the six greeting lines, the next post is number 7 once the log is empty.
  EXPECT_EQ(LogLines(), QStringList({"7:  again"}));
}

TEST_F(OscTest, LogKeepsTheNewestLinesOnly) {
  constexpr int kMaxLogLines = 5000;
  StartUp();
  // 5100 posts are made, and only the newest 5000 remain, the last being "5099".
  for (int i = 0; i < kMaxLogLines + 100; ++i)
    station().log.Post(QString::number(i));
  const QStringList lines = LogLines();
  EXPECT_EQ(lines.size(), kMaxLogLines);
  EXPECT_EQ(lines.last(), ">  " + QString::number(kMaxLogLines + 99));
}

// Six greeting lines plus 32761 empty posts reach 32767, so the next post is the 32768th and shows
// as -32768.
TEST_F(OscTest, MessageCounterWrapsLikeASixteenBitInteger) {
  StartUp();  // six lines
  for (int i = 0; i < 32767 - 6; ++i)
    station().log.Post(QString());
  Control<QPlainTextEdit>("Text_msg")->clear();
  station().log.Post("x");  // the 32768th
  EXPECT_EQ(LogLines(), QStringList({"-32768:  x"}));
}

// Each lamp: what lights it, its LED, its one-shot timer with the interval it is armed with.
struct LampCase {
  std::string name;
  // light does whatever should switch the lamp on, using either the station or the fake port.
  std::function<void(station::Station&, test_support::FakeSerialPort&)> light;
  const char* led;
  const char* timer;
  int interval_ms;
};

class OscLampTest : public OscTest, public ::testing::WithParamInterface<LampCase> {};

// The parameter's name becomes the suffix of each test's name.
TEST_P(OscLampTest, StaysLitThroughABurstAndGoesOutOnItsTick) {
  const LampCase& c = GetParam();
  StartUp();
  widgets::Lamp* led = Control<widgets::Lamp>(c.led);
  // Ticking first puts the lamp out, since start-up's greeting may already have lit it.
  Tick(c.timer);
  EXPECT_FALSE(led->IsActive());
  c.light(station(), port_);
  EXPECT_TRUE(led->IsActive());
  platform::Timer& timer = *Control<platform::Timer>(c.timer);
  EXPECT_TRUE(timer.Running());
  EXPECT_EQ(timer.Interval(), c.interval_ms);
  // Lit again while on: the countdown starts over, so the lamp stays lit through a burst.
  const int starts = timer.Starts();
  // Lighting the lamp again while it is lit restarts the timer without ending the lamp early.
  c.light(station(), port_);
  EXPECT_EQ(timer.Starts(), starts + 1);
  Tick(c.timer);
  EXPECT_FALSE(led->IsActive());
  EXPECT_FALSE(timer.Enabled());
}

// The message lamp lights on a log post for 400 ms. RXD lights on a good frame for 300 ms. TXD
// lights on a send over an open port for 200 ms.
INSTANTIATE_TEST_SUITE_P(
    All, OscLampTest,
    ::testing::Values(
        LampCase{"Message", [](station::Station& s, auto&) { s.log.Post("a"); }, "Msg_Led",
                 "LED_Time", 400},
        LampCase{"Rxd",
                 [](auto&, test_support::FakeSerialPort& p) {
                   p.Deliver(std::vector<std::uint8_t>{0xA5, 0x5A, 0x04, 0xE0, 0xE4, 0xAA});
                 },
                 "iLedRectangleX1", "Timer2", 300},
        LampCase{"Txd",
                 [](station::Station& s, test_support::FakeSerialPort& p) {
                   p.Open();
                   s.sender.Send(std::vector<std::uint8_t>{0xA5, 0x5A, 0x04, 0xE0, 0xE4, 0xAA});
                 },
                 "iLedRectangleX2", "Timer3", 200}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tarvel::main_window
