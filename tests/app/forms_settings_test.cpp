// The settings windows opened from the main window, through Forms.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include "app/forms.h"
#include "main/osc.h"
#include "settings/comm_set.h"
#include "settings/dataview_set.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "support/scripted_device_list.h"
#include "support/scripted_file_chooser.h"
#include "widgets/switch_led.h"

namespace tarvel::app {
namespace {

// Each test gets a fresh Forms built on a fake serial port, a scripted file chooser and a scripted
// device list, with its settings file inside a scratch directory of its own.
class FormsSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The immediately invoked lambda fills Services with pointers to the fixture's members, which
    // already exist because they are declared before forms_.
    forms_ = std::make_unique<Forms>(port_, dir_ / "OSC.ini", station::LinkSession::Clock{}, [&] {
      Forms::Services s;
      s.files = &files_;
      s.devices = &devices_;
      return s;
    }());
    // One tick of the main window's Timer_Getdata runs before any test, so each test starts after
    // the window's first timed pass.
    test_support::Tick(osc(), "Timer_Getdata");
  }
  main_window::OSC& osc() { return forms_->osc(); }
  // The log split into lines, so last() is the newest message.
  QStringList LogLines() {
    return test_support::Control<QPlainTextEdit>(osc(), "Text_msg")->toPlainText().split('\n');
  }

  test_support::ScratchDir scratch_{"tarvel_forms_settings_"};
  // A reference into scratch_, which stays valid only because scratch_ is declared, and therefore
  // built, before this member.
  const std::filesystem::path& dir_ = scratch_.path();
  test_support::FakeSerialPort port_;
  test_support::ScriptedFileChooser files_;
  test_support::ScriptedDeviceList devices_;
  // Declared last, so it is destroyed first, while the port and services it was given still exist.
  std::unique_ptr<Forms> forms_;
};

TEST_F(FormsSettingsTest, PortSettingsCloseTheOpenPortAndReport) {
  // The switch click followed by a tick of port_control's Timer4 opens the port, and the assertion
  // guards the open state that the rest of the test relies on.
  test_support::Control<widgets::SwitchLed>(osc(), "iSwitchLedX1")->click();
  test_support::Tick(forms_->station().port_control, "Timer4");
  ASSERT_TRUE(port_.IsOpen());
  // Opening the port settings while the port is open closes it, shows the window and gives the
  // reason in the status bar.
  test_support::Control<QAction>(osc(), "com_set")->trigger();
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_TRUE(forms_->commset().isVisible());
  EXPECT_EQ(osc().statusBar()->currentMessage(), "已关闭串口 COM1，以便修改端口设置");
  EXPECT_EQ(LogLines().last(), ">  115200,n,8,1");
  // Timer4 is still running after the close, and its next tick is what logs the closed port.
  ASSERT_TRUE(
      test_support::Control<platform::Timer>(forms_->station().port_control, "Timer4")->Enabled());
  test_support::Tick(forms_->station().port_control, "Timer4");
  EXPECT_EQ(LogLines().last(), ">  已关闭 COM1 端口");
  // Confirmed settings reach the message log through the station.
  forms_->commset().Com_set_O_Click();
  EXPECT_EQ(LogLines().last(), ">  当前端口设置: [ Com1 115200,n,8,1 ]");
  // A port already closed is not closed by the window: nothing to say.
  osc().statusBar()->clearMessage();
  test_support::Control<QAction>(osc(), "com_set")->trigger();
  EXPECT_TRUE(osc().statusBar()->currentMessage().isEmpty());
}

// Every opening refills both fields from the station's resolutions, so text that was typed but
// never confirmed is thrown away.
TEST_F(FormsSettingsTest, ResolutionsWindowShowsTheValuesInForceEachTime) {
  test_support::Control<QPushButton>(osc(), "Command7")->click();
  settings::dataview_set& w = forms_->dataview_set();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.Text1->text(), "32.8");
  EXPECT_EQ(w.Text2->text(), "16384");
  // view_set_init fills both fields, and Command1 puts them in force in the station.
  w.view_set_init("65.5", "8192");
  w.Command1->click();
  EXPECT_DOUBLE_EQ(forms_->station().resolutions.GYRO_Resolution, 65.5);
  w.Text1->setText("typed, not confirmed");
  test_support::Control<QPushButton>(osc(), "Command7")->click();
  EXPECT_EQ(w.Text1->text(), "65.5");
  EXPECT_EQ(w.Text2->text(), "8192");
}

}  // namespace
}  // namespace tarvel::app
