// The record-kind chooser and the playback bar, wired to the main window by Forms.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <fstream>

#include "app/forms.h"
#include "log/playback_bar.h"
#include "log/savewacth.h"
#include "main/osc.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "support/scripted_file_chooser.h"
#include "support/window_texts.h"

namespace tarvel::app {
namespace {

class FormsCsvTest : public ::testing::Test {
 protected:
  // Only the file chooser is scripted here; the start-up tick runs before each test.
  void SetUp() override {
    forms_ = std::make_unique<Forms>(port_, dir_ / "OSC.ini", station::LinkSession::Clock{}, [&] {
      Forms::Services s;
      s.files = &files_;
      return s;
    }());
    test_support::Tick(osc(), "Timer_Getdata");
  }
  main_window::OSC& osc() { return forms_->osc(); }
  static void SettleEvents() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  test_support::ScratchDir scratch_{"tarvel_forms_csv_"};
  const std::filesystem::path& dir_ = scratch_.path();
  test_support::FakeSerialPort port_;
  test_support::ScriptedFileChooser files_;
  std::unique_ptr<Forms> forms_;
};

// For kinds 2 and 3, a queued file name answers the file chooser that the tick opens; the click
// starts recording of that kind into that file and unloads the kind chooser.
TEST_F(FormsCsvTest, TheChooserShowsItsTextsAndATickStartsThatKind) {
  test_support::Control<QAction>(osc(), "savecsv")->trigger();
  csvlog::savewacth& chooser = forms_->savewacth();
  ASSERT_TRUE(chooser.isVisible());
  EXPECT_EQ(test_support::WindowTexts(chooser),
            QStringList({"caption: 选择保存的帧类型",
                         "label: 请选择要保存的数据帧类型，能且只能选择以下一种类型",
                         "button: 姿态数据[偏航角,俯仰角,滚转角]",
                         "button: 传感器的ADC值[九轴数据]", "button: 姿态数据+传感器ADC值"}));
  for (int kind : {2, 3}) {
    SCOPED_TRACE(kind);
    // The files are k2.csv and k3.csv in the scratch directory, one for each pass.
    const auto file = dir_ / ("k" + std::to_string(kind) + ".csv");
    files_.answers << QString::fromStdString(file.string());
    QCheckBox* box = kind == 2 ? forms_->savewacth().Check2 : forms_->savewacth().Check3;
    box->click();
    // The chooser goes away through a deferred delete, so posted events are flushed before the
    // checks.
    SettleEvents();
    EXPECT_EQ(forms_->station().recorder.writewath, kind);
    EXPECT_TRUE(forms_->station().recorder.log_recording);
    EXPECT_TRUE(std::filesystem::exists(file));
    test_support::Control<QAction>(osc(), "savecsv")
        ->trigger();  // the chooser was unloaded; this one is loaded anew
    // A fresh chooser starts with no box ticked, shown here by Check1.
    EXPECT_FALSE(forms_->savewacth().Check1->isChecked());
  }
}

// Closing without ticking a box asks for no file and records nothing.
TEST_F(FormsCsvTest, ClosingTheChooserStartsNothing) {
  test_support::Control<QAction>(osc(), "savecsv")->trigger();
  forms_->savewacth().close();
  SettleEvents();
  EXPECT_TRUE(files_.asked.empty());
  EXPECT_FALSE(forms_->station().recorder.log_recording);
}

TEST_F(FormsCsvTest, ThePlaybackBarFollowsAndControlsThePlayback) {
  const auto file = dir_ / "bar.csv";
  // A seven-title header and three rows whose first fields are 1, 2 and 3, with CRLF line ends.
  std::ofstream(file, std::ios::binary) << "a,b,c,d,e,f,g\r\n1,0,0\r\n2,0,0\r\n3,0,0\r\n";
  files_.answers << QString::fromStdString(file.string());
  test_support::Control<QAction>(osc(), "opencsv")->trigger();
  csvlog::PlaybackBar* bar = forms_->find_playback_bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->windowTitle(), "回放控制");
  EXPECT_EQ(bar->file_label->text(), "文件: bar.csv");
  // Waiting for the index before the tick makes this first Timer5_Tick play row 1 on every run.
  forms_->station().player.file().WaitForIndex();
  forms_->station().player.Timer5_Tick();
  bar->Refresh();
  EXPECT_EQ(bar->row_label->text(), "第 1 行 / 共 3 行");
  // Stepping is disabled while playing; the next_button click below only moves the row because the
  // pause came first.
  EXPECT_FALSE(bar->next_button->isEnabled());

  bar->pause_button->click();
  EXPECT_FALSE(forms_->station().player.Timer5.Enabled());
  EXPECT_EQ(bar->pause_button->text(), "继续");
  bar->next_button->click();
  EXPECT_EQ(forms_->station().player.position(), 2);
  bar->back_button->click();
  EXPECT_EQ(forms_->station().player.position(), 1);
  // Moving the slider to row 3 plays that row into the main window, whose heading label then shows
  // the row's first field, 3.
  bar->row_slider->setValue(3);
  EXPECT_EQ(test_support::Control<QLabel>(osc(), "Label19")->text(), "航向:3");
  bar->speed_list->setCurrentIndex(0);
  // QComboBox emits activated only for a user's choice, not on setCurrentIndex, so the test emits
  // it as a choice would.
  emit bar->speed_list->activated(0);
  // 0.25× gives 200 ms and 2× gives 25 ms, both matching 50 ms at 1× divided by the speed.
  EXPECT_EQ(forms_->station().player.Timer5.Interval(), 200);  // 0.25×

  // From row 3, the next step passes the last row.
  bar->next_button->click();  // meets the end: the playback and its bar are over
  SettleEvents();
  EXPECT_FALSE(forms_->station().player.active());
  EXPECT_EQ(forms_->find_playback_bar(), nullptr);
}

// Each pass opens the file anew; closing the bar, paused or not, leaves the player unpaused with
// its timer on at the chosen speed.
TEST_F(FormsCsvTest, ClosingTheBarLeavesThePlaybackRunningAtItsSpeed) {
  const auto file = dir_ / "closed.csv";
  std::ofstream(file, std::ios::binary) << "a,b,c,d,e,f,g\r\n1,0,0\r\n2,0,0\r\n3,0,0\r\n";
  for (const bool paused : {true, false}) {
    SCOPED_TRACE(paused ? "paused" : "running");
    files_.answers << QString::fromStdString(file.string());
    test_support::Control<QAction>(osc(), "opencsv")->trigger();
    csvlog::PlaybackBar* bar = forms_->find_playback_bar();
    ASSERT_NE(bar, nullptr);
    // findData picks the item whose data is 2.0 instead of relying on a fixed index.
    emit bar->speed_list->activated(bar->speed_list->findData(2.0));
    if (paused) bar->pause_button->click();
    ASSERT_EQ(forms_->station().player.Timer5.Enabled(), !paused);
    bar->close();
    SettleEvents();
    EXPECT_EQ(forms_->find_playback_bar(), nullptr);
    EXPECT_FALSE(forms_->station().player.paused());
    EXPECT_TRUE(forms_->station().player.Timer5.Enabled());
    EXPECT_EQ(forms_->station().player.Timer5.Interval(), 25);  // 2×
    forms_->station().player.Timer5_Tick();
    // The reopened playback starts before row 1, so one tick plays row 1 in both passes.
    EXPECT_EQ(forms_->station().player.position(), 1);
  }
}

}  // namespace
}  // namespace tarvel::app
