#pragma once
// A main window on the test-double port with its own settings file, started up as the program
// starts it (the deferred start-up tick is driven by the test). Controls and timers are found
// by their window names.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <vector>

#include "link/frame.h"
#include "main/osc.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "support/scripted_file_chooser.h"
#include "widgets/switch_led.h"

namespace tarvel::main_window {

class OscTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station::StationServices services;
    services.ini_path = dir_ / "OSC.ini";
    services.files = &files_;
    services.devices = station_devices_;
    station_ = std::make_unique<station::Station>(port_, station_clock_, std::move(services));
    osc_ = std::make_unique<OSC>(*station_);
  }
  void TearDown() override {
    osc_.reset();
    station_.reset();
  }

  void StartUp() { Tick("Timer_Getdata"); }

  station::Station& station() { return *station_; }
  // The main window's control (or timer) of that name.
  template <class T = QWidget>
  T* Control(const char* name) const {
    return test_support::Control<T>(*osc_, name);
  }
  // The tick of the main window's timer of that name, at once.
  void Tick(const char* timer) { test_support::Tick(*osc_, timer); }
  // The port's status report (the port control's Timer4), at once.
  void Report() { test_support::Tick(station_->port_control, "Timer4"); }
  platform::Timer* ReportTimer() {
    return test_support::Control<platform::Timer>(station_->port_control, "Timer4");
  }
  // The station's once-a-second look at the link's health, at once.
  void HealthTick() { test_support::Tick(station_->ticker, "Timer_status"); }
  // The user operates the connect switch.
  void Switch() { Control<widgets::SwitchLed>("iSwitchLedX1")->click(); }
  QStringList LogLines() const {
    return Control<QPlainTextEdit>("Text_msg")->toPlainText().split('\n');
  }

  void Deliver(const std::vector<std::uint8_t>& bytes) { port_.Deliver(bytes); }
  void DeliverFrame(std::uint8_t type, const std::vector<std::uint8_t>& payload) {
    Deliver(link::BuildFrame(type, payload));
  }

  station::LinkSession::Clock station_clock_;        // set by a derived fixture's constructor
  platform::DeviceList* station_devices_ = nullptr;  // likewise: the reconnect's devices
  test_support::ScratchDir scratch_{"tarvel_osc_"};
  const std::filesystem::path& dir_ = scratch_.path();
  test_support::FakeSerialPort port_;
  test_support::ScriptedFileChooser files_;
  std::unique_ptr<station::Station> station_;
  std::unique_ptr<OSC> osc_;
};

}  // namespace tarvel::main_window
