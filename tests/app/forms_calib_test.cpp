// The calibration and optical-flow windows wired by Forms: "磁标定" through Dialog1 to the
// start command and the calibration window, its unloading by the close box, and flow frames
// that reach their window (made hidden for them) without touching the screen pointer.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include "app/forms.h"
#include "calib/dialog1.h"
#include "calib/hmc5883_calib.h"
#include "link/codec.h"
#include "link/frame.h"
#include "link/frame_types.h"
#include "main/osc.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "support/recording_pointer.h"
#include "support/scratch_dir.h"
#include "support/scripted_confirm_box.h"
#include "support/scripted_file_chooser.h"
#include "widgets/switch_led.h"
#include "windows/optical_flow.h"

namespace tarvel::app {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The two frames the tests count: kBegin goes out when the dialog's OK starts a calibration, and
// kSave when the calibration window's Command1 saves it.
const Bytes kBegin = {0xA5, 0x5A, 0x04, 0xE3, 0xE7, 0xAA};
const Bytes kSave = {0xA5, 0x5A, 0x04, 0xE1, 0xE5, 0xAA};

class FormsCalibTest : public ::testing::Test {
 protected:
  // Forms gets the fake port, an OSC.ini in the scratch directory and the scripted file, confirm
  // and pointer services. The start-up tick runs and the link switch is turned on before each
  // test.
  void SetUp() override {
    forms_ = std::make_unique<Forms>(port_, scratch_.path() / "OSC.ini",
                                     station::LinkSession::Clock{}, [&] {
                                       Forms::Services s;
                                       s.files = &files_;
                                       s.confirm = &confirm_;
                                       s.pointer = &pointer_;
                                       return s;
                                     }());
    test_support::Tick(osc(), "Timer_Getdata");
    test_support::Control<widgets::SwitchLed>(osc(), "iSwitchLedX1")->click();
  }
  main_window::OSC& osc() { return forms_->osc(); }
  // Counts writes equal to the whole frame, so a frame written in pieces would not be counted.
  int Sent(const Bytes& frame) const {
    return static_cast<int>(std::count(port_.written.begin(), port_.written.end(), frame));
  }
  // Flushing deferred deletes first means a window that a test closed is gone before the next
  // find_ call.
  static void SettleEvents() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  tarvel::test_support::ScratchDir scratch_{"tarvel_forms_calib_"};
  tarvel::test_support::FakeSerialPort port_;
  test_support::ScriptedFileChooser files_;
  test_support::ScriptedConfirmBox confirm_;
  test_support::RecordingPointer pointer_;
  std::unique_ptr<Forms> forms_;
};

// The calibration window is made only after OK, not when the dialog opens.
TEST_F(FormsCalibTest, CalibrationButtonConfirmsStartsAndShowsTheWindow) {
  test_support::Control<QPushButton>(osc(), "Command2")->click();
  calib::Dialog1& dialog = forms_->dialog1();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(forms_->find_calibration(), nullptr);
  dialog.OKButton->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Sent(kBegin), 1);
  ASSERT_NE(forms_->find_calibration(), nullptr);
  EXPECT_TRUE(forms_->calibration().isVisible());

  // One scripted yes answers the question Command1 asks when there are no samples; the save frame
  // then goes out once and the window hides.
  confirm_.answers = {true};  // no samples: it asks first
  forms_->calibration().Command1->click();
  EXPECT_EQ(Sent(kSave), 1);
  EXPECT_FALSE(forms_->calibration().isVisible());
}

// max_hx is set to 321 before closing. The closed window is deleted, so the next OK builds a new
// one, which zeroes the extremes and sends kBegin a second time.
TEST_F(FormsCalibTest, CloseBoxUnloadsTheCalibrationSoTheNextShowingZeroesAgain) {
  test_support::Control<QPushButton>(osc(), "Command2")->click();
  forms_->dialog1().OKButton->click();
  forms_->station().mag_extremes.max_hx = 321;
  forms_->calibration().close();
  SettleEvents();
  EXPECT_EQ(forms_->find_calibration(), nullptr);
  test_support::Control<QPushButton>(osc(), "Command2")->click();
  forms_->dialog1().OKButton->click();
  EXPECT_EQ(forms_->station().mag_extremes.max_hx, 0);
  EXPECT_EQ(Sent(kBegin), 2);
}

TEST_F(FormsCalibTest, FlowFramesReachTheirHiddenWindowButNotThePointer) {
  EXPECT_EQ(forms_->find_optical_flow(), nullptr);
  // Two 16-bit values, 3 and -2, fill the four-byte payload of one flow frame.
  Bytes payload(4);
  link::PutSm16(payload.data(), 3);
  link::PutSm16(payload.data() + 2, -2);
  port_.Deliver(link::BuildFrame(link::kTypeFlow, payload));
  windows::Optical_Flow* flow = forms_->find_optical_flow();
  ASSERT_NE(flow, nullptr);
  EXPECT_FALSE(flow->isVisible());
  EXPECT_EQ(flow->flow_x, 3);
  EXPECT_EQ(flow->flow_y, -2);
  // Check1 starts unticked, so the report moves the coordinates but the recording pointer sees no
  // placement.
  EXPECT_TRUE(pointer_.placed.empty());
  // The menu action shows the same window the frame already made, not a new one.
  test_support::Control<QAction>(osc(), "optical")->trigger();
  EXPECT_TRUE(flow->isVisible());
}

}  // namespace
}  // namespace tarvel::app
