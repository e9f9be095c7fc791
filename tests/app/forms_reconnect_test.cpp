// Forms hands its device list to the station: the program's reconnect looks where the forms'
// devices are.

#include <gtest/gtest.h>

#include "app/forms.h"
#include "main/osc.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "support/scripted_device_list.h"
#include "support/scripted_file_chooser.h"
#include "widgets/switch_led.h"

namespace tarvel::app {
namespace {

TEST(FormsReconnectTest, TheStationWaitsForALostDeviceInTheFormsDeviceList) {
  test_support::ScratchDir scratch{"tarvel_forms_reconnect_"};
  test_support::FakeSerialPort port;
  test_support::ScriptedFileChooser files;
  test_support::ScriptedDeviceList devices;
  devices.devices = {
      {QStringLiteral("/dev/ttyUSB0"), QString(), true, 0x0403, 0x6001, QStringLiteral("FT4XK2")}};
  Forms::Services services;
  services.files = &files;
  services.devices = &devices;
  Forms forms(port, scratch.path() / "OSC.ini", station::LinkSession::Clock{}, services);
  test_support::Tick(forms.osc(), "Timer_Getdata");
  port.SetPort(serial::PortName::Path("/dev/ttyUSB0"));
  test_support::Control<widgets::SwitchLed>(forms.osc(), "iSwitchLedX1")->click();
  ASSERT_TRUE(port.IsOpen());
  EXPECT_EQ(devices.reads, 1);  // the device was identified when the switch opened it
  port.LoseDevice();
  EXPECT_TRUE(forms.station().reconnect.waiting());
  forms.station().reconnect.Poll();
  EXPECT_EQ(devices.reads, 2);
}

}  // namespace
}  // namespace tarvel::app
