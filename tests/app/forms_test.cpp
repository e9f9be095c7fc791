// The program's windows wired together by Forms: the console's frames through the station, the
// windows' life (created on first use, unloaded by the close box) and ending the program.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <vector>

#include "app/forms.h"
#include "big3d/big3d.h"
#include "calib/dialog1.h"
#include "console/fly_pid.h"
#include "console/servo_mid_dialog.h"
#include "link/codec.h"
#include "link/frame.h"
#include "link/frame_types.h"
#include "log/savewacth.h"
#include "main/dialog2.h"
#include "main/osc.h"
#include "settings/comm_set.h"
#include "settings/dataview_set.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "support/scripted_file_chooser.h"
#include "widgets/readout_label.h"
#include "widgets/round_led.h"
#include "widgets/switch_led.h"
#include "windows/about_windows.h"
#include "windows/link_status.h"

namespace tarvel::app {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The bytes the port receives each time the console loads on an open port; tests count loads by
// comparing port_.written against copies of it.
const Bytes kSelectRoll = {0xA5, 0x5A, 0x04, 0xD6, 0xDA, 0xAA};

// SetUp leaves the fake port open, so that frames the tests deliver reach the station.
class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms_ = std::make_unique<Forms>(port_, dir_ / "OSC.ini", station::LinkSession::Clock{}, [&] {
      Forms::Services s;
      s.files = &files_;
      return s;
    }());
    test_support::Tick(osc(), "Timer_Getdata");
    // The click, then a tick of port_control's Timer4, opens the port; the F5 test's first
    // assertion depends on this.
    test_support::Control<widgets::SwitchLed>(osc(), "iSwitchLedX1")->click();
    test_support::Tick(forms_->station().port_control, "Timer4");
  }
  // Forms is destroyed in TearDown, before the destructors of port_ and files_, which it holds a
  // reference and a pointer to.
  void TearDown() override { forms_.reset(); }
  main_window::OSC& osc() { return forms_->osc(); }
  // Wraps the payload in a complete frame with link::BuildFrame and hands it to the port as
  // received bytes.
  void DeliverFrame(std::uint8_t type, const Bytes& payload) {
    port_.Deliver(link::BuildFrame(type, payload));
  }
  // Lets deferred deletions (a window unloaded by its close box) happen.
  static void SettleEvents() {
    // Pending deleteLater requests are run explicitly, because processEvents called outside a
    // running event loop may leave them pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  test_support::ScratchDir scratch_{"tarvel_forms_"};
  const std::filesystem::path& dir_ = scratch_.path();
  test_support::FakeSerialPort port_;
  test_support::ScriptedFileChooser files_;
  std::unique_ptr<Forms> forms_;
};

TEST_F(FormsTest, PwmAndForeignFramesLeaveTheConsoleUncreated) {
  // The values are read high byte first: bytes 0x03,0xE8 give 1000 in inch[2] and 0x07,0xD0 give
  // 2000 in inch[3], as the assertions below check.
  DeliverFrame(link::kTypePwmIn,
               {0x05, 0xDC, 0x05, 0xDC, 0x03, 0xE8, 0x07, 0xD0, 0x05, 0xDC, 0x05, 0xDC});
  DeliverFrame(0xE0, {});
  DeliverFrame(0xD6, {1, 2, 3});
  DeliverFrame(link::kTypeGps, {1, 2, 3});  // shorter than its layout: reaches nobody
  EXPECT_EQ(forms_->find_flypid(), nullptr);
  // The PWM frame updates the station's channels even though no console exists.
  EXPECT_FLOAT_EQ(forms_->station().console_channels.inch[2], 1000.0f);
  EXPECT_FLOAT_EQ(forms_->station().console_channels.inch[3], 2000.0f);
}

TEST_F(FormsTest, GpsFrameLoadsTheConsoleOnceHiddenAndFillsIt) {
  Bytes gps(15, 0);
  // The raw 1200122 shows in Label29 as 120.0122, which is the value divided by 10000.
  link::PutS32(&gps[0], 1200122);
  DeliverFrame(link::kTypeGps, gps);
  console::FlyPID* fly = forms_->find_flypid();
  ASSERT_NE(fly, nullptr);
  EXPECT_TRUE(fly->loaded());
  EXPECT_FALSE(fly->isVisible());
  EXPECT_EQ(test_support::Control<QLabel>(*fly, "Label29")->text(), "经度:120.0122度");
  // Loading on the open port wrote one kSelectRoll; the second GPS frame finds the console already
  // loaded and writes nothing more.
  EXPECT_EQ(port_.written, std::vector<Bytes>{kSelectRoll});  // the load step, on the open port
  DeliverFrame(link::kTypeGps, gps);
  EXPECT_EQ(port_.written.size(), 1u);
}

// Each of these frames toggles its own lamp of the console, and only that one.
TEST_F(FormsTest, GpsTargetAndStatusFramesEachToggleTheirConsoleLamp) {
  struct Case {
    std::uint8_t type;
    int payload_size;
    const char* lamp;
  };
  const Case cases[] = {{link::kTypeGps, 15, "iLedRoundX1"},
                        {link::kTypeTarget, 16, "iLedRoundX2"},
                        {link::kTypeStatus, 10, "iLedRoundX3"}};
  // flypid() is used where the console may not exist yet, whereas find_flypid() returns null when
  // there is none.
  console::FlyPID& fly = forms_->flypid();
  const auto lamp = [&fly](const char* name) {
    return test_support::Control<widgets::RoundLed>(fly, name)->IsActive();
  };
  // For each frame the test records all three lamps first and then requires a change in exactly
  // the lamp of that frame's type; comparing with the earlier state lets a lamp toggle either way.
  for (const Case& c : cases) {
    std::vector<bool> before;
    for (const Case& other : cases)
      before.push_back(lamp(other.lamp));
    DeliverFrame(c.type, Bytes(c.payload_size, 0));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const bool now = lamp(cases[i].lamp);
      EXPECT_EQ(now != before[i], cases[i].type == c.type) << int(c.type) << " lamp " << i;
    }
  }
}

TEST_F(FormsTest, PidFrameFillsItsLoopAndEnablesWriting) {
  // The three floats at offsets 0, 4 and 8 appear in Text6, Text5 and Text4 in that order, each to
  // three decimals.
  Bytes pid(12, 0);
  link::PutF32(&pid[0], 1.5f);
  link::PutF32(&pid[4], 0.02f);
  link::PutF32(&pid[8], 0.3f);
  DeliverFrame(0xD2, pid);
  console::FlyPID& fly = forms_->flypid();
  EXPECT_EQ(test_support::Control<QLineEdit>(fly, "Text6")->text(), "1.500");
  EXPECT_EQ(test_support::Control<QLineEdit>(fly, "Text5")->text(), "0.020");
  EXPECT_EQ(test_support::Control<QLineEdit>(fly, "Text4")->text(), "0.300");
  EXPECT_TRUE(test_support::Control<QPushButton>(fly, "Command3")->isEnabled());
}

TEST_F(FormsTest, ConsoleCloseBoxUnloadsItAndTheNextOpeningLoadsItAgain) {
  test_support::Control<QAction>(osc(), "flycn")->trigger();
  console::FlyPID* first = forms_->find_flypid();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  test_support::Control<QLineEdit>(*first, "Text1")->setText("9.9");
  // Opening the console from the menu on the open port loaded it once.
  EXPECT_EQ(port_.written.size(), 1u);
  // The channels are set to 1200 before the close; after the reload, inch[0] is back at 1500.
  forms_->station().console_channels.inch.fill(1200);

  first->close();
  // find_flypid() forgets the window as soon as close() returns, even before the deferred deletion
  // is run.
  EXPECT_EQ(forms_->find_flypid(), nullptr);
  SettleEvents();

  test_support::Control<QAction>(osc(), "flycn")->trigger();
  console::FlyPID* second = forms_->find_flypid();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->isVisible());
  // The typed "9.9" is gone, which proves this is a new window and not the old one.
  EXPECT_EQ(test_support::Control<QLineEdit>(*second, "Text1")->text(), "0");  // a fresh window
  EXPECT_EQ(port_.written, (std::vector<Bytes>{kSelectRoll, kSelectRoll}));    // loaded again
  EXPECT_FLOAT_EQ(forms_->station().console_channels.inch[0], 1500.0f);
}

// Command1 only hides the window, so the menu brings back the same object; the close box unloads
// it, and the menu then makes a visible one again.
TEST_F(FormsTest, HiddenByItsButtonAWindowKeepsItsContent) {
  test_support::Control<QAction>(osc(), "About_P")->trigger();
  windows::about* a = &forms_->about();
  EXPECT_TRUE(a->isVisible());
  a->Command1->click();
  EXPECT_FALSE(a->isVisible());
  test_support::Control<QAction>(osc(), "About_P")->trigger();
  EXPECT_EQ(&forms_->about(), a);
  EXPECT_TRUE(a->isVisible());
  a->close();
  SettleEvents();
  test_support::Control<QAction>(osc(), "About_P")->trigger();
  EXPECT_TRUE(forms_->about().isVisible());
}

TEST_F(FormsTest, LinkStatusFromTheMenuCountsTheStationsOwnLink) {
  DeliverFrame(link::kTypeImu, Bytes(14, 0));
  DeliverFrame(link::kTypeImu, Bytes(14, 0));
  // These raw bytes are not built by BuildFrame; the health snapshot counts them as one checksum
  // error, and they add no row to Table2.
  port_.Deliver(Bytes{0xA5, 0x5A, 0x04, 0xE0, 0xE5, 0xAA});
  test_support::Control<QAction>(osc(), "link_status")->trigger();
  windows::LinkStatus& w = forms_->link_status();
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(w.Table2->rowCount(), 1);
  EXPECT_EQ(w.Table2->item(0, 0)->text(), "0xA1");
  EXPECT_EQ(w.Table2->item(0, 1)->text(), "2");
  EXPECT_EQ(forms_->station().health.Snapshot(forms_->station().session.Now(), {}).checksum_errors,
            1u);
}

TEST_F(FormsTest, ThreeDButtonOpensTheWindowOnceAndTheCloseBoxUnloadsIt) {
  // The old Forms is destroyed before the new one is built on the same port; assigning alone would
  // construct the new one while the old one still existed.
  forms_.reset();
  forms_ = std::make_unique<Forms>(port_, dir_ / "OSC.ini", station::LinkSession::Clock{}, [&] {
    Forms::Services s;
    s.files = &files_;
    s.model_file = TARVEL_MODEL_FILE;
    return s;
  }());
  EXPECT_EQ(forms_->find_big3D(), nullptr);
  // Writing str_roll with no window makes no window; the value appears later as the window's first
  // text line.
  forms_->station().big3D.str_roll = "1.0";  // the refresh writes the fields, nothing is made
  EXPECT_EQ(forms_->find_big3D(), nullptr);
  ASSERT_TRUE(test_support::Control<QPushButton>(osc(), "Command5")->isEnabled());
  EXPECT_EQ(test_support::Control<QPushButton>(osc(), "Command5")->text(), "3D显示");
  test_support::Control<QPushButton>(osc(), "Command5")->click();
  big3d::big3D* w = forms_->find_big3D();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->loaded());
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->Timer1.Enabled());
  EXPECT_TRUE(w->FinishGeometry());
  EXPECT_EQ(w->TextLines()[0].text, "横滚 = 1.0");
  // A second press only brings the window forward, and geometry_loads stays at 1.
  test_support::Control<QPushButton>(osc(), "Command5")
      ->click();  // pressed twice: brought forward, loaded once
  EXPECT_EQ(forms_->find_big3D(), w);
  EXPECT_EQ(w->geometry_loads, 1);
  // A window shown again after Command1 hid it renders at 50 ms, while a newly made one starts at
  // 60 ms, as the end of the test checks.
  w->Command1->click();  // "返回" hides it; the button shows it again, rendering at 50 ms
  test_support::Control<QPushButton>(osc(), "Command5")->click();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Timer1.Interval(), 50);
  EXPECT_EQ(w->geometry_loads, 1);
  w->close();
  SettleEvents();
  EXPECT_EQ(forms_->find_big3D(), nullptr);
  test_support::Control<QPushButton>(osc(), "Command5")->click();  // made and loaded anew
  big3d::big3D* again = forms_->find_big3D();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->geometry_loads, 1);
  EXPECT_EQ(again->Timer1.Interval(), 60);
  EXPECT_TRUE(again->isVisible());
}

// Runs the application's event loop after `action`; true when the loop was asked to quit
// within two seconds.
bool QuitsAfter(const std::function<void()>& action) {
  QCoreApplication::processEvents();  // nothing left over from earlier tests may count
  bool timed_out = false;
  QTimer guard;
  guard.setSingleShot(true);
  // After two seconds the guard marks a timeout and exits the loop with code 1, so a run that
  // never quits fails instead of hanging.
  QObject::connect(&guard, &QTimer::timeout, [&] {
    timed_out = true;
    QCoreApplication::exit(1);
  });
  guard.start(2000);
  // Queued with a zero delay so the action runs inside the exec() below and the loop sees any quit
  // it causes.
  QTimer::singleShot(0, action);
  QCoreApplication::exec();
  return !timed_out;
}

// Closing the main window must end the program and close the port even while the console and the
// about window are still open.
TEST_F(FormsTest, ClosingTheMainWindowEndsTheProgramWhileOtherWindowsAreOpen) {
  osc().show();
  test_support::Control<QAction>(osc(), "flycn")->trigger();
  test_support::Control<QAction>(osc(), "About_P")->trigger();
  EXPECT_TRUE(QuitsAfter([this] { osc().close(); }));
  EXPECT_FALSE(port_.IsOpen());
}

TEST_F(FormsTest, TheConsoleGreysByTheStationsLookAtTheLink) {
  station::LinkHealthSnapshot health;
  health.types = {{.type = link::kTypeGps, .frames = 3, .stale = true}};
  // With no console, the signal creates none.
  emit forms_->station().ticker.checked(health);  // no console yet: nothing is made for it
  EXPECT_EQ(forms_->find_flypid(), nullptr);
  // The console is created and loaded, so the second signal finds Label29 and marks it stale.
  forms_->flypid().EnsureLoaded();
  emit forms_->station().ticker.checked(health);
  EXPECT_TRUE(static_cast<widgets::ReadoutLabel*>(
                  test_support::Control<QLabel>(forms_->flypid(), "Label29"))
                  ->stale());
}

// Presses `key` in `window` as the user does: in the active window.
void Press(QWidget& window, QKeyCombination key) {
  window.show();
  window.activateWindow();
  // If the window never becomes active, the ASSERT returns from Press before any key is sent.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, key.key(), key.keyboardModifiers());
}

TEST_F(FormsTest, F5OperatesTheConnectSwitchAndCtrlQExits) {
  ASSERT_TRUE(port_.IsOpen());
  // The switch state is read first, so each F5 press is checked against this value rather than a
  // fixed state.
  const bool lever = test_support::Control<widgets::SwitchLed>(osc(), "iSwitchLedX1")->isChecked();
  Press(osc(), Qt::Key_F5);
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_NE(test_support::Control<widgets::SwitchLed>(osc(), "iSwitchLedX1")->isChecked(), lever);
  Press(osc(), Qt::Key_F5);
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_EQ(test_support::Control<widgets::SwitchLed>(osc(), "iSwitchLedX1")->isChecked(), lever);
  EXPECT_TRUE(QuitsAfter([this] { Press(osc(), Qt::CTRL | Qt::Key_Q); }));
  EXPECT_FALSE(port_.IsOpen());
}

// Esc in each confirmation and settings window does what its cancel button (or, without one,
// its close box) does: the window goes, nothing is sent, started or put in force.
TEST_F(FormsTest, EscLeavesEachConfirmationAndSettingsWindowAsItsCancelDoes) {
  // Each entry pairs a name with a lambda that opens the window the way the user does and returns
  // it; servomid is found as a child of the console.
  const std::pair<const char*, std::function<QWidget*()>> windows[] = {
      {"Dialog2",
       [&] {
         test_support::Control<QPushButton>(osc(), "Command1")->click();
         return test_support::Control<QWidget>(osc(), "dialog2");
       }},
      {"Dialog1",
       [&] {
         test_support::Control<QPushButton>(osc(), "Command2")->click();
         return &forms_->dialog1();
       }},
      {"servomid",
       [&] {
         test_support::Control<QPushButton>(forms_->flypid(), "Command12")->click();
         return forms_->flypid().findChild<console::servomid*>();
       }},
      {"CommSet",
       [&] {
         test_support::Control<QAction>(osc(), "com_set")->trigger();
         return &forms_->commset();
       }},
      {"dataview_set",
       [&] {
         test_support::Control<QPushButton>(osc(), "Command7")->click();
         return &forms_->dataview_set();
       }},
      {"savewacth",
       [&] {
         test_support::Control<QAction>(osc(), "savecsv")->trigger();
         return &forms_->savewacth();
       }},
  };
  const serial::PortName port = port_.port();
  const station::Resolutions resolutions = forms_->station().resolutions;
  for (const auto& [name, open] : windows) {
    // The port is reopened when an earlier window closed it (opening the port settings closes an
    // open port), so every window is tested with the port open.
    if (!port_.IsOpen()) forms_->station().port_control.Open();
    // The QPointer turns null if Esc deletes the window, so the check below accepts a window that
    // is either deleted or hidden.
    QPointer<QWidget> window = open();
    ASSERT_TRUE(window && window->isVisible()) << name;
    // The count is taken after the window opens, so only what Esc sends is compared.
    const std::size_t written = port_.written.size();
    Press(*window, Qt::Key_Escape);
    SettleEvents();
    EXPECT_TRUE(!window || !window->isVisible()) << name;
    EXPECT_EQ(port_.written.size(), written) << name;
  }
  // Afterwards there is no calibration window, no recording file is open, the port name and ACC
  // resolution are unchanged, and no file was asked for.
  EXPECT_EQ(forms_->find_calibration(), nullptr);
  EXPECT_FALSE(forms_->station().recorder.file_open());
  EXPECT_EQ(port_.port(), port);
  EXPECT_EQ(forms_->station().resolutions.ACC_Resolution, resolutions.ACC_Resolution);
  EXPECT_TRUE(files_.asked.empty());
}

TEST_F(FormsTest, ExitEndsTheProgramAndClosesThePort) {
  osc().show();
  test_support::Control<QAction>(osc(), "flycn")->trigger();
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_TRUE(QuitsAfter([this] { test_support::Control<QAction>(osc(), "ExitC")->trigger(); }));
  EXPECT_FALSE(port_.IsOpen());
}

}  // namespace
}  // namespace tarvel::app
