// The receive path, the two main decoders and the connect switch with its status report.

#include <QImage>
#include <QLabel>
#include <algorithm>
#include <fstream>

#include "format/system_error.h"
#include "link/frame_types.h"
#include "osc_test_fixture.h"
#include "widgets/label_instrument.h"
#include "widgets/led_bar.h"
#include "widgets/readout_label.h"
#include "widgets/rect_led.h"
#include "widgets/switch_led.h"
#include "widgets/thermometer.h"

namespace tarvel::main_window {
namespace {

const std::vector<std::uint8_t> kImuExample = {0xA5, 0x5A, 0x12, 0xA1, 0x00, 0x7B, 0x80,
                                               0x2D, 0x00, 0x00, 0x01, 0xF4, 0x00, 0xFA,
                                               0x27, 0x94, 0x00, 0x32, 0xB7, 0xAA};
const std::vector<std::uint8_t> kMotionExample = {0xA5, 0x5A, 0x16, 0xA2, 0x00, 0x78, 0x80, 0x23,
                                                  0x40, 0x00, 0x00, 0x05, 0x80, 0x02, 0x00, 0x00,
                                                  0x80, 0xD2, 0x00, 0x57, 0x81, 0x90, 0x54, 0xAA};

const QString kChecksumLine = ">  校验失败,数据包中存在误码字节,请检查连接线或更换转接器.";

// A good frame lights the RXD lamp, switches the display refresh on and arms Timer6 as a 200 ms
// watchdog that turns the refresh off again once data stops coming.
TEST_F(OscTest, GoodFrameLightsRxdStartsTheRefreshAndArmsTheWatchdog) {
  StartUp();
  // The watchdog tick runs first so the refresh is off, and the delivery below is what has to
  // switch it back on.
  Tick("Timer6");
  EXPECT_FALSE(Control<platform::Timer>("display_time")->Enabled());
  Deliver({0xA5, 0x5A, 0x04, 0xE0, 0xE4, 0xAA});
  EXPECT_TRUE(Control<widgets::RectLed>("iLedRectangleX1")->IsActive());
  EXPECT_TRUE(Control<platform::Timer>("display_time")->Enabled());
  EXPECT_TRUE(Control<platform::Timer>("Timer6")->Running());
  EXPECT_EQ(Control<platform::Timer>("Timer6")->Interval(), 200);
  // Six is the number of start-up greeting lines, so a good frame adds no log line.
  EXPECT_EQ(LogLines().size(), 6);
  // Every delivery starts the watchdog's countdown over, also one without a whole frame.
  const int starts = Control<platform::Timer>("Timer6")->Starts();
  // A single byte makes no frame, yet it still counts as a delivery and restarts the watchdog.
  Deliver({0xA5});
  EXPECT_EQ(Control<platform::Timer>("Timer6")->Starts(), starts + 1);
  // With no further data, one watchdog tick stops the display refresh and disables the watchdog
  // itself.
  Tick("Timer6");
  EXPECT_FALSE(Control<platform::Timer>("display_time")->Enabled());
  EXPECT_FALSE(Control<platform::Timer>("Timer6")->Enabled());
}

// The frame differs from the good one in the first test in a single byte, so it fails its
// checksum.
TEST_F(OscTest, BadChecksumIsLoggedOnceAndDoesNotLightRxd) {
  StartUp();
  Deliver({0xA5, 0x5A, 0x04, 0xE0, 0xE5, 0xAA});
  // Seven lines are the six greeting lines plus one checksum line, so the failure is logged once.
  EXPECT_EQ(LogLines().size(), 7);
  EXPECT_EQ(LogLines().last(), kChecksumLine);
  EXPECT_FALSE(Control<widgets::RectLed>("iLedRectangleX1")->IsActive());
  // The frame is rejected, so the refresh stays off as well as the RXD lamp.
  EXPECT_FALSE(Control<platform::Timer>("display_time")->Enabled());
}

TEST_F(OscTest, HeaderlessStreamLogsTheFourLinesOncePer101Bytes) {
  StartUp();
  // 202 bytes is twice 101, so the four-line "no header" explanation appears twice: 6 + 8 lines.
  Deliver(std::vector<std::uint8_t>(202, 0x00));
  const QStringList lines = LogLines();
  ASSERT_EQ(lines.size(), 6 + 8);
  EXPECT_EQ(lines[6], ">  接收到的数据中,没有找到帧头 A5 5A .可能原因:");
  EXPECT_EQ(lines[7], ">  1. 数据没有按协议发送,相关的协议说明，见本软件的压缩包内");
  EXPECT_EQ(lines[8], ">  2. 选择错误的端口 或者错误的波特率");
  EXPECT_EQ(lines[9], ">  3. 数据转换电路异常,不能可靠传送数据");
  // The second group of four lines repeats the first word for word.
  EXPECT_EQ(lines.mid(10), lines.mid(6, 4));
}

TEST_F(OscTest, OverflowDiscardsTheBuffersAndKeepsTheFrameInProgress) {
  StartUp();
  Deliver({0xA5, 0x5A, 0x04});
  // The discard count is taken first, so the check below proves the overflow discards the buffers
  // exactly once.
  const int discards = port_.discards;
  port_.SignalOverflow();
  EXPECT_EQ(LogLines().last(), ">  缓冲区 溢出!");
  EXPECT_EQ(port_.discards, discards + 1);
  // The partial frame from the three bytes delivered above survives the overflow, and the receiver
  // is still inside it.
  EXPECT_TRUE(station().session.receiver().receiving());
}

TEST_F(OscTest, AttitudeFrameFillsTheBarometerReadOutsAndTheRecord) {
  StartUp();
  Deliver(kImuExample);
  EXPECT_FLOAT_EQ(station().telemetry.yaw, 12.3f);
  EXPECT_FLOAT_EQ(station().telemetry.pitch, -4.5f);
  EXPECT_FLOAT_EQ(station().telemetry.roll, 0.0f);
  EXPECT_FLOAT_EQ(station().telemetry.altitude, 50.0f);
  // imu_frame_count is the per-second counter that Timer1 shows and then clears.
  EXPECT_TRUE(station().telemetry.imu_new);
  EXPECT_EQ(station().telemetry.imu_frame_count, 1);
  // Label3 shows the altitude with one decimal and the unit "m".
  EXPECT_EQ(Control<QLabel>("Label3")->text(), "50.0m");
  EXPECT_EQ(Control<QLabel>("Label16")->text(), "高度:50.0m");
  EXPECT_EQ(Control<QLabel>("Label17")->text(), "温度:25.0度");
  EXPECT_EQ(Control<widgets::LabelInstrument>("iLabelX1")->Caption(), "25.0C");
  EXPECT_EQ(Control<QLabel>("Label18")->text(), "气压:101320Pa");
  EXPECT_EQ(Control<QLabel>("Label24")->text(), "姿态解算:50 次每秒");
  EXPECT_EQ(Control<QLabel>("Label5")->text(), "Roll:0.0");
  EXPECT_EQ(Control<QLabel>("Label6")->text(), "Pitch:-4.5");
  EXPECT_DOUBLE_EQ(Control<widgets::LedBar>("iLedBarX1")->Position(), 50.0);
  EXPECT_DOUBLE_EQ(Control<widgets::Thermometer>("iThermometerX1")->Position(), 25.0);
}

// The CSV holds a header row and one data row with the altitude in the fourth column. Its path is
// queued as the file chooser's answer, the row is played, and one Timer5 tick shows it.
TEST_F(OscTest, AltitudeUnderTheBarIsShownWhole) {
  // A played log row with that altitude (a frame cannot carry the widest).
  const auto ShowAltitude = [this](const char* altitude) {
    const auto log = dir_ / "altitude.csv";
    std::ofstream(log, std::ios::binary)
        << "a,b,c,d,e,f,g\r\n0,0,0," << altitude << ",25.0,10132,t\r\n";
    files_.answers << QString::fromStdString(log.string());
    station().csv.Play();
    station().player.Timer5_Tick();
  };
  auto& label = *qobject_cast<widgets::ReadoutLabel*>(Control<QLabel>("Label3"));
  for (const char* altitude : {"50.0", "-1234.5", "-12345.6"}) {
    SCOPED_TRACE(altitude);
    ShowAltitude(altitude);
    EXPECT_EQ(label.text(), QString(altitude) + "m");
    // The text's ink stays clear of both ends of the label.
    const QImage picture = label.grab().toImage();
    int left = picture.width(), right = -1;
    for (int x = 0; x < picture.width(); ++x)
      for (int y = 0; y < picture.height(); ++y)
        if (qGray(picture.pixel(x, y)) < 100) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    // Ink in column 0 or in column width-1 would mean the text was cut off at that edge.
    EXPECT_GT(left, 0);
    EXPECT_LT(right, picture.width() - 1);
  }
  ShowAltitude("12.3");
  // For a value of ordinary width, the label draws with its own font unchanged.
  EXPECT_EQ(label.DrawnFont(), label.font()) << "an ordinary value looks as it always has";
}

// The heartbeat LED iLedRectangleX3 flips on each attitude frame, and a motion frame leaves it
// alone.
TEST_F(OscTest, HeartbeatTogglesWithEveryAttitudeFrameOnly) {
  StartUp();
  const bool before = Control<widgets::RectLed>("iLedRectangleX3")->IsActive();
  Deliver(kImuExample);
  EXPECT_NE(Control<widgets::RectLed>("iLedRectangleX3")->IsActive(), before);
  Deliver(kMotionExample);
  Deliver(kImuExample);
  EXPECT_EQ(Control<widgets::RectLed>("iLedRectangleX3")->IsActive(), before);
  // The count is 2 because the motion frame in between is not counted as an attitude frame.
  EXPECT_EQ(station().telemetry.imu_frame_count, 2);
}

TEST_F(OscTest, SensorFrameFillsTheRawLabelsAndTheRecord) {
  StartUp();
  station().recorder.writewath = 3;
  Deliver(kMotionExample);
  const QStringList expected = {" AX:120", " AY:-35",  " AZ:16384", " GX:5",   " GY:-2",
                                " GZ:0",   " MX:-210", " MY:87",    " MZ:-400"};
  const QLabel* labels[] = {
      Control<QLabel>("Label7"),  Control<QLabel>("Label8"),  Control<QLabel>("Label9"),
      Control<QLabel>("Label10"), Control<QLabel>("Label11"), Control<QLabel>("Label12"),
      Control<QLabel>("Label13"), Control<QLabel>("Label14"), Control<QLabel>("Label15")};
  // The index is streamed into the failure message so a mismatch names the label.
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(labels[i]->text(), expected[i]) << i;
  EXPECT_EQ(station().telemetry.acc_z, 16384.0);
  EXPECT_EQ(station().telemetry.mag_z, -400.0);
  EXPECT_TRUE(station().telemetry.motion_new);
  // The record part joins the nine raw values in the same order as the labels, separated by
  // commas.
  EXPECT_EQ(station().recorder.motion_csv_part, "120,-35,16384,5,-2,0,-210,87,-400");
}

TEST_F(OscTest, ShortAttitudeFrameIsIgnoredByItsDecoderButLightsRxd) {
  StartUp();
  // The payload is too short for the attitude decoder. The frame still passes the receiver, so RXD
  // lights, but the count stays 0 and Label6 keeps its empty "Pitch:" text.
  DeliverFrame(link::kTypeImu, {0x00, 0x7B, 0x80, 0x2D});
  EXPECT_TRUE(Control<widgets::RectLed>("iLedRectangleX1")->IsActive());
  EXPECT_EQ(station().telemetry.imu_frame_count, 0);
  EXPECT_EQ(Control<QLabel>("Label6")->text(), "Pitch:");
}

TEST_F(OscTest, FrameRateTickShowsAndClearsTheCount) {
  StartUp();
  // Timer1 shows the count as frames per second and then resets it, for example 30 becomes "30
  // 帧每秒" and then 0.
  station().telemetry.imu_frame_count = 30;
  Tick("Timer1");
  EXPECT_EQ(Control<QLabel>("Label22")->text(), "30 帧每秒");
  EXPECT_EQ(station().telemetry.imu_frame_count, 0);
}

// ---- connect switch and status report

TEST_F(OscTest, OpeningAFreePortReportsSuccess) {
  std::ofstream(dir_ / "OSC.ini") << "[COM]\nPort=3\nSettings=115200,n,8,1\n";
  StartUp();
  // The opening line is logged at once, but the outcome waits for the 200 ms report timer.
  Switch();
  EXPECT_EQ(LogLines().last(), ">  正在打开端口 ...");
  EXPECT_TRUE(ReportTimer()->Enabled());
  EXPECT_EQ(ReportTimer()->Interval(), 200);
  EXPECT_EQ(Control<widgets::SwitchLed>("iSwitchLedX1")->Caption(), "连接 AHRS");
  // The report logs the port and its settings, then success. mid(7) skips the six greeting lines
  // and the opening line. Disabling the timer makes the report one-shot.
  Report();
  EXPECT_EQ(LogLines().mid(7), QStringList({">  COM3--115200,n,8,1", ">  端口打开成功 ..."}));
  EXPECT_EQ(Control<widgets::SwitchLed>("iSwitchLedX1")->Caption(), "端口已打开");
  EXPECT_TRUE(Control<widgets::SwitchLed>("iSwitchLedX1")->LedActive());
  EXPECT_FALSE(ReportTimer()->Enabled());
}

// The likely causes name the device the system has (a numbered port is /dev/ttyS6 on Linux), and
// the system's own reason follows, with what to do about a missing permission on Linux.
TEST_F(OscTest, FailedOpenNamesTheDeviceTheLikelyCausesAndTheSystemsReason) {
#ifdef _WIN32
  const QString device = "COM7";
  const QStringList denied;
#else
  const QString device = "/dev/ttyS6";
  const QStringList denied = {
      ">  请把当前用户加入 dialout 组: sudo usermod -aG dialout $USER ，"
      "然后注销并重新登录"};
#endif
  struct Case {
    std::error_code reason;
    QStringList more;
  };
  // A failure with no reason gives only the two likely causes. A busy device adds the system's
  // reason. Denied permission adds the reason and, outside Windows, the dialout hint.
  const Case cases[] = {
      {{}, {}},
      {std::make_error_code(std::errc::device_or_resource_busy),
       {">  系统给出的原因: " + QString::fromStdString(format::SystemErrorText(EBUSY))}},
      {std::make_error_code(std::errc::permission_denied),
       QStringList{">  系统给出的原因: " +
                   QString::fromStdString(format::SystemErrorText(EACCES))} +
           denied},
  };
  std::ofstream(dir_ / "OSC.ini") << "[COM]\nPort=7\nSettings=115200,n,8,1\n";
  StartUp();
  // With fail_open set, every open attempt fails, with the reason set for the current case.
  port_.fail_open = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason.message());
    port_.fail_reason = c.reason;
    // Counting the lines first lets each pass check only the lines it added itself.
    const auto before = LogLines().size();
    Switch();
    Report();
    EXPECT_EQ(LogLines().mid(before),
              QStringList({">  正在打开端口 ...",
                           ">  端口打开失败 ...可能原因:", ">  1. " + device + " 不存在",
                           ">  2. " + device + " 已被其他的程序占用"}) +
                  c.more);
    // After a failure the switch stays off, so the next pass's Switch tries to open the port
    // again.
    EXPECT_EQ(Control<widgets::SwitchLed>("iSwitchLedX1")->Caption(), "端口已关闭");
    EXPECT_FALSE(Control<widgets::SwitchLed>("iSwitchLedX1")->LedActive());
  }
}

TEST_F(OscTest, ClosingReportsTheClosedPortByItsDisplayName) {
  std::ofstream(dir_ / "OSC.ini") << "[COM]\nPort=/dev/ttyUSB0\nSettings=115200,n,8,1\n";
  StartUp();
  Switch();
  Report();
  EXPECT_EQ(LogLines()[7], ">  /dev/ttyUSB0--115200,n,8,1");
  Switch();
  Report();
  // mid(9) skips the greeting, the opening line, the port line and the success line.
  EXPECT_EQ(LogLines().mid(9), QStringList({">  断开连接 ...", ">  已关闭 /dev/ttyUSB0 端口"}));
  EXPECT_FALSE(port_.IsOpen());
}

// Both switch actions log their announcement at once, but the single report describes only the
// final, closed state.
TEST_F(OscTest, TwoSwitchOperationsWithinTheReportDelayGiveOneReport) {
  StartUp();
  Switch();
  Switch();
  Report();
  EXPECT_EQ(LogLines().mid(6),
            QStringList({">  正在打开端口 ...", ">  断开连接 ...", ">  已关闭 COM1 端口"}));
  EXPECT_FALSE(ReportTimer()->Enabled());
}

TEST_F(OscTest, SwitchingResetsAHalfReceivedFrame) {
  StartUp();
  // The five bytes leave the receiver partway through a frame.
  Deliver({0xA5, 0x5A, 0x12, 0xA1, 0x00});
  EXPECT_TRUE(station().session.receiver().receiving());
  Switch();
  EXPECT_FALSE(station().session.receiver().receiving());
}

// Closing a port that was never opened logs nothing and arms no report.
TEST_F(OscTest, ClosePortOnAClosedPortDoesNothing) {
  StartUp();
  station().port_control.Close();
  EXPECT_EQ(LogLines().size(), 6);
  EXPECT_FALSE(ReportTimer()->Enabled());
}

TEST_F(OscTest, ClosePortClosesAnnouncesAndReports) {
  StartUp();
  Switch();
  Report();
  Deliver({0xA5, 0x5A, 0x12});
  // Close both closes the port and clears the open request; its announcement is logged at once,
  // and the closed line comes with the report.
  station().port_control.Close();
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_FALSE(station().session.receiver().receiving());
  EXPECT_FALSE(station().session.port_open_requested);
  Report();
  EXPECT_EQ(LogLines().mid(9), QStringList({">  断开连接 ...", ">  已关闭 COM1 端口"}));
}

TEST_F(OscTest, PulledDeviceIsReportedClosedAndCanBeOpenedAgain) {
  StartUp();
  Switch();
  Report();
  Deliver({0xA5, 0x5A, 0x12});
  port_.LoseDevice();
  const int after_loss = LogLines().size();
  // Ten lines are the nine lines after a successful open plus one line about the loss that names
  // COM1.
  EXPECT_EQ(after_loss, 10);
  EXPECT_TRUE(LogLines().last().contains("COM1")) << LogLines().last().toStdString();
  EXPECT_FALSE(station().session.receiver().receiving());
  Report();
  EXPECT_EQ(LogLines().last(), ">  已关闭 COM1 端口");
  EXPECT_EQ(Control<widgets::SwitchLed>("iSwitchLedX1")->Caption(), "端口已关闭");

  // The loss left the switch off, so this Switch opens the port again.
  Switch();
  Report();
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_EQ(Control<widgets::SwitchLed>("iSwitchLedX1")->Caption(), "端口已打开");
}

}  // namespace
}  // namespace tarvel::main_window
