// The automatic reconnect against the real thing: tarvel-sim serves the board on a
// pseudo-terminal behind a symbolic link, is killed while the station is connected and started
// again on the same link. The station must find it by itself and show its data again.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSet>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "main/osc.h"
#include "platform/device_list.h"
#include "platform/qt_serial_port.h"
#include "sim_process.h"
#include "support/controls.h"
#include "widgets/switch_led.h"

namespace tarvel::e2e {
namespace {

template <typename Pred>
bool RunUntil(Pred done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

TEST(StationReconnectTest, RestartedSimulatorIsReconnectedAndItsDataShownAgain) {
  TempDir dir;
  const std::string link = (dir.path / "board").string();
  auto sim = std::make_unique<SimProcess>(std::vector<std::string>{"--link", link});
  ASSERT_FALSE(sim->ReadLine().empty());
  std::ofstream(dir.path / "OSC.ini") << "[COM]\nPort=" << link << "\nSettings=115200,n,8,1\n";

  platform::QtSerialPort port;
  platform::SystemDeviceList devices;
  station::StationServices services;
  services.devices = &devices;
  services.ini_path = dir.path / "OSC.ini";
  station::Station station(port, {}, std::move(services));
  main_window::OSC osc(station);
  test_support::Tick(osc, "Timer_Getdata");
  test_support::Control<widgets::SwitchLed>(osc, "iSwitchLedX1")->click();
  ASSERT_TRUE(port.IsOpen());
  ASSERT_TRUE(RunUntil([&] { return station.telemetry.imu_frame_count >= 5; }, 5000));

  sim->Stop(SIGKILL, std::chrono::seconds(5));
  // A killed simulator leaves its link behind, pointing at a pseudo-terminal number that the
  // next program asking for one gets (another test running beside this one): the station would
  // rightly take that for the board come back. Remove the link, as a simulator that ends
  // normally does; the one started below makes it again.
  std::filesystem::remove(link);
  ASSERT_TRUE(RunUntil([&] { return station.reconnect.waiting(); }, 5000));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(test_support::Control<QPlainTextEdit>(osc, "Text_msg")
                  ->toPlainText()
                  .contains("串口设备已断开，等待重新连接 …"));
  // Some time with nothing there: the station keeps waiting without trouble.
  ASSERT_FALSE(RunUntil([&] { return port.IsOpen(); }, 700));

  sim = std::make_unique<SimProcess>(std::vector<std::string>{"--link", link});
  ASSERT_FALSE(sim->ReadLine().empty());  // the link is in place once the device is announced
  QElapsedTimer since_back;
  since_back.start();
  ASSERT_TRUE(RunUntil([&] { return port.IsOpen(); }, 5000))
      << test_support::Control<QPlainTextEdit>(osc, "Text_msg")->toPlainText().toStdString();
  const qint64 reconnect_ms = since_back.elapsed();
  std::cout << "reconnected " << reconnect_ms << " ms after the simulator was back\n";
  ::testing::Test::RecordProperty("reconnect_ms", static_cast<int>(reconnect_ms));
  EXPECT_LE(reconnect_ms, 2000);  // about 550 ms by design; generous for a loaded machine
  EXPECT_FALSE(station.reconnect.waiting());
  EXPECT_TRUE(test_support::Control<QPlainTextEdit>(osc, "Text_msg")
                  ->toPlainText()
                  .contains(QStringLiteral("串口设备已重新连接: ") + QString::fromStdString(link)));

  // The read-outs move again: new frames arrive and the horizon's texts change.
  const int frames = station.telemetry.imu_frame_count;
  ASSERT_TRUE(RunUntil([&] { return station.telemetry.imu_frame_count >= frames + 5; }, 5000));
  QSet<QString> rolls;
  QElapsedTimer watching;
  watching.start();
  while (watching.elapsed() < 3000 && rolls.size() < 3) {
    RunUntil([] { return false; }, 100);
    test_support::Tick(osc, "display_time");
    rolls.insert(test_support::Control<QLabel>(osc, "Label21")->text() +
                 test_support::Control<QLabel>(osc, "Label20")->text() +
                 test_support::Control<QLabel>(osc, "Label19")->text());
  }
  EXPECT_GE(rolls.size(), 3);
  test_support::Tick(station.port_control, "Timer4");
  EXPECT_EQ(test_support::Control<widgets::SwitchLed>(osc, "iSwitchLedX1")->Caption(),
            "端口已打开");
}

}  // namespace
}  // namespace tarvel::e2e
