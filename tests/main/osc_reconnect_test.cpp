// The main window while the station waits for a lost serial device: the log lines, the connect
// switch, stopping the wait, and a CSV recording that goes on across the gap.

#include <QAction>
#include <QColor>
#include <fstream>
#include <sstream>

#include "osc_test_fixture.h"
#include "sim/report_encoder.h"
#include "support/scripted_device_list.h"
#include "widgets/switch_led.h"

namespace tarvel::main_window {
namespace {

// All fields but the path are the same for every Board, so two boards at different paths cannot be
// told apart by anything else. This is why IndistinguishableAdaptersAreReportedOnce never picks
// one, and why a single board at a new path is taken as the lost one.
platform::SerialDevice Board(const char* path) {
  return {QString::fromLatin1(path), QString(), true, 0x0403, 0x6001, QStringLiteral("FT4XK2")};
}

// Each report carries the given yaw, and the CSV test finds it as "11.0," and "22.0,". The other
// fields are fixed so every row has values.
link::ImuReport Imu(float yaw) {
  link::ImuReport r;
  r.yaw = yaw;
  r.altitude = 1.5f;
  r.temperature = 20;
  r.pressure_field = 10000;
  r.solution_rate = 50;
  return r;
}

// The clock and device list are set before OscTest::SetUp, because SetUp hands station_clock_ and
// station_devices_ to the Station when it constructs it; setting them afterwards would have no
// effect.
class OscReconnectTest : public OscTest {
 protected:
  void SetUp() override {
    // Time moves only when Looks advances now_, so no reconnect look falls due on its own.
    station_clock_ = [this] { return now_; };
    station_devices_ = &devices_;
    OscTest::SetUp();
    // The settings file is written after the scratch folder exists and before StartUp reads it.
    // The stored 57600,n,8,1 therefore comes back in the log line after reconnecting at
    // /dev/ttyUSB1.
    std::ofstream(dir_ / "OSC.ini") << "[COM]\nPort=/dev/ttyUSB0\nSettings=57600,n,8,1\n";
    StartUp();
    devices_.devices = {Board("/dev/ttyUSB0")};
    Switch();
    Report();
    ASSERT_TRUE(port_.IsOpen());
  }
  // The list is emptied before the loss, so the looks that follow find no device until a test puts
  // one back.
  void Lose() {
    devices_.devices.clear();
    port_.LoseDevice();
    Report();  // the status report the close armed
  }
  // Runs the reconnect's looks as its timer has them due, up to `looks` of them.
  void Looks(int looks) {
    station::Reconnector& r = station().reconnect;
    // The loop ends early once the poll timer stops, either because a device was reopened or
    // because the wait ended. Extra looks after that are harmless.
    for (int i = 0; i < looks && r.poll_timer.Running(); ++i) {
      // Interval() is in milliseconds; for example an interval of 250 moves now_ by 250'000'000
      // ns, exactly one look's worth.
      now_ += station::Nanos{r.poll_timer.Interval()} * 1'000'000;
      r.Poll();
    }
  }
  QString LastLine() const { return LogLines().last(); }

  station::Nanos now_ = 0;
  test_support::ScriptedDeviceList devices_;
};

TEST_F(OscReconnectTest, TheSwitchWaitsThenShowsTheReconnectedPort) {
  // The colour is taken while connected, so the lit waiting lamp can be shown to differ from it
  // and the reopened lamp to match it.
  const QColor connected = Control<widgets::SwitchLed>("iSwitchLedX1")->LedColor();
  Lose();
  // The status report after the close adds nothing to the waiting line.
  EXPECT_EQ(LogLines().mid(LogLines().size() - 2),
            QStringList({">  串口设备 /dev/ttyUSB0 已断开 (设备已移除),端口已关闭",
                         ">  串口设备已断开，等待重新连接 …"}));
  EXPECT_EQ(Control<widgets::SwitchLed>("iSwitchLedX1")->Caption(), "等待重新连接 …");
  EXPECT_TRUE(Control<widgets::SwitchLed>("iSwitchLedX1")->LedActive());
  EXPECT_NE(Control<widgets::SwitchLed>("iSwitchLedX1")->LedColor(), connected);
  // With no device listed, eight looks leave the port closed.
  Looks(8);
  EXPECT_FALSE(port_.IsOpen());
  devices_.devices = {Board("/dev/ttyUSB1")};
  Looks(3);
  ASSERT_TRUE(port_.IsOpen());
  EXPECT_EQ(LastLine(), ">  串口设备已重新连接: /dev/ttyUSB1");
  // The switch's caption and lamp change only through the status report, not at the reopen itself.
  Report();
  EXPECT_EQ(Control<widgets::SwitchLed>("iSwitchLedX1")->Caption(), "端口已打开");
  EXPECT_TRUE(Control<widgets::SwitchLed>("iSwitchLedX1")->LedActive());
  EXPECT_EQ(Control<widgets::SwitchLed>("iSwitchLedX1")->LedColor(), connected);
  EXPECT_EQ(LogLines().mid(LogLines().size() - 2),
            QStringList({">  /dev/ttyUSB1--57600,n,8,1", ">  端口打开成功 ..."}));
}

TEST_F(OscReconnectTest, OperatingTheSwitchWhileWaitingStopsInsteadOfOpening) {
  Lose();
  // The open count proves the switch ended the wait without trying an open.
  const int opens = port_.open_calls;
  Switch();
  EXPECT_EQ(port_.open_calls, opens);
  EXPECT_EQ(LastLine(), ">  已停止等待重新连接，端口保持关闭");
  EXPECT_EQ(Control<widgets::SwitchLed>("iSwitchLedX1")->Caption(), "端口已关闭");
  EXPECT_FALSE(Control<widgets::SwitchLed>("iSwitchLedX1")->LedActive());
  // With the wait stopped, a returning device is not reopened however many looks run.
  devices_.devices = {Board("/dev/ttyUSB0")};
  Looks(10);
  EXPECT_FALSE(port_.IsOpen());
  // The next operation is an ordinary open again.
  Switch();
  EXPECT_TRUE(port_.IsOpen());
}

TEST_F(OscReconnectTest, RecordingPlaybackOrPortSettingsChosenWhileWaitingEndTheWait) {
  bool settings_shown = false;
  // The flag records whether the port settings window was asked for, instead of showing it.
  osc_->open_window = [&](OSC::Window w) { settings_shown = w == OSC::Window::kPortSettings; };
  for (const char* item : {"savecsv", "opencsv", "com_set"}) {
    SCOPED_TRACE(item);
    // The first round starts from SetUp's open port; later rounds find it closed by the previous
    // round's ended wait.
    if (!port_.IsOpen()) {  // opened again, as the user would
      devices_.devices = {Board("/dev/ttyUSB0")};
      Switch();
      Report();
      ASSERT_TRUE(port_.IsOpen());
    }
    Lose();
    // Stop lines are counted rather than matched, so exactly one new stop per menu item is
    // checked.
    const auto stops = [&] { return LogLines().filter("已停止等待重新连接").size(); };
    const auto stops_before = stops();
    Control<QAction>(item)->trigger();  // the playback's file dialog is cancelled
    EXPECT_FALSE(station().reconnect.waiting());
    EXPECT_EQ(stops(), stops_before + 1);
    devices_.devices = {Board("/dev/ttyUSB0")};
    Looks(10);
    EXPECT_FALSE(port_.IsOpen());
  }
  // The port settings then report the closed port, as when they close an open one.
  EXPECT_TRUE(settings_shown);
  // After com_set the report adds the closed-port line after the stop line, as when the settings
  // close an open port.
  Report();
  EXPECT_EQ(LogLines().mid(LogLines().size() - 3),
            QStringList({">  57600,n,8,1", ">  已停止等待重新连接，端口保持关闭",
                         ">  已关闭 /dev/ttyUSB0 端口"}));
  EXPECT_EQ(Control<widgets::SwitchLed>("iSwitchLedX1")->Caption(), "端口已关闭");
  EXPECT_FALSE(Control<widgets::SwitchLed>("iSwitchLedX1")->LedActive());
}

TEST_F(OscReconnectTest, IndistinguishableAdaptersAreReportedOnce) {
  Lose();
  devices_.devices = {Board("/dev/ttyUSB1"), Board("/dev/ttyUSB2")};
  // Twenty looks with two identical boards give a single log line, not one per look, and the wait
  // goes on.
  Looks(20);
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(LogLines().filter("无法区分").size(), 1);
  EXPECT_TRUE(LogLines().contains(
      ">  找到 2 个无法区分的相同串口设备 (/dev/ttyUSB1, /dev/ttyUSB2)，不会自动选择，继续等待 …"));
  EXPECT_EQ(Control<widgets::SwitchLed>("iSwitchLedX1")->Caption(), "等待重新连接 …");
}

TEST_F(OscReconnectTest, ARecordingGoesOnAcrossTheReconnect) {
  const auto file = dir_ / "flight.csv";
  files_.answers << QString::fromStdString(file.string());
  // The file dialog's answer set above gives the recording its path.
  station().csv.Record(csvlog::kAttitudeRows);
  ASSERT_TRUE(station().recorder.log_recording);
  Deliver(sim::EncodeCleanFrame(Imu(11)));
  Lose();
  EXPECT_TRUE(station().recorder.log_recording);
  devices_.devices = {Board("/dev/ttyUSB1")};
  Looks(4);
  ASSERT_TRUE(port_.IsOpen());
  Report();
  Deliver(sim::EncodeCleanFrame(Imu(22)));
  EXPECT_TRUE(station().recorder.log_recording);
  // Flushing writes the buffered rows, so the file read below holds both frames, from before and
  // after the gap.
  station().recorder.Flush();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("11.0,"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("22.0,"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace tarvel::main_window
