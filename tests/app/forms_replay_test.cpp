// "回放原始数据" through Forms: a capture becomes the station's port until its bar is closed.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <fstream>

#include "app/forms.h"
#include "capture/capture_file.h"
#include "log/playback_bar.h"
#include "main/osc.h"
#include "platform/replay_serial_port.h"
#include "platform/selecting_serial_port.h"
#include "sim/report_encoder.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "support/scripted_file_chooser.h"

namespace tarvel::app {
namespace {

class FormsReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Forms::Services services;
    services.files = &files_;
    services.replay = &replay_;
    services.use_replay = [this](bool on) { port_.UseReplay(on ? &replay_ : nullptr); };
    services.ask_text = [this](const QString&, const QString&, const QString&) {
      return answer_;
    };
    forms_ = std::make_unique<Forms>(port_, scratch_.path() / "OSC.ini",
                                     [this] { return now_; }, services);
    osc().Timer_Getdata_Tick();
  }
  main_window::OSC& osc() { return forms_->osc(); }
  QString LastLog() { return osc().Text_msg->toPlainText().split('\n').last(); }
  void WriteCapture(const std::filesystem::path& path) {
    capture::Writer writer;
    ASSERT_TRUE(writer.Open(path, {}, nullptr));
    for (int i = 0; i < 10; ++i) {
      link::ImuReport r;
      r.yaw = static_cast<float>(i);
      writer.Append(capture::Direction::kReceived, i * 100'000'000LL, sim::EncodeCleanFrame(r));
    }
    ASSERT_TRUE(writer.Close());
  }

  test_support::ScratchDir scratch_{"tarvel_forms_replay_"};
  std::int64_t now_ = 0;
  test_support::FakeSerialPort real_, simulated_;
  platform::SelectingSerialPort port_{real_, simulated_};
  platform::ReplaySerialPort replay_{[this] { return now_; }};
  test_support::ScriptedFileChooser files_;
  QString answer_;
  std::unique_ptr<Forms> forms_;
};

TEST_F(FormsReplayTest, ACaptureReplacesThePortUntilItsBarIsClosed) {
  const auto file = scratch_.path() / "bench.tcap";
  WriteCapture(file);
  files_.answers << QString::fromStdString(file.string());
  osc().raw_replay->trigger();
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_TRUE(port_.IsReplay());
  csvlog::PlaybackBar* bar = forms_->find_replay_bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  osc().Timer4_Tick();
  EXPECT_EQ(LastLog(), ">  端口打开成功 ...");

  replay_.SetSpeed(0);
  replay_.Pump();
  EXPECT_FLOAT_EQ(forms_->station().telemetry.yaw, 9);
  bar->Refresh();
  EXPECT_EQ(bar->row_label->text(), "0.9 s / 0.9 s（已结束）");

  osc().Send_gyro();  // nothing goes out, and the log says why once
  osc().Send_gyro();
  EXPECT_TRUE(real_.written.empty());
  EXPECT_EQ(osc().Text_msg->toPlainText().count("正在回放原始数据，命令不会发送。"), 1);

  bar->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(port_.IsReplay());
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(LastLog(), ">  原始数据回放结束");
}

TEST_F(FormsReplayTest, OtherFilesAskForTheirLineOrAreRefused) {
  const auto raw = scratch_.path() / "raw.bin";
  std::ofstream(raw, std::ios::binary) << "not a capture";
  struct Case {
    QString answer;
    const char* log;  // the last log line, or nullptr when the replay starts
  };
  for (const Case& c : {Case{"", nullptr}, Case{"fast", ">  线路设置无效: fast"},
                        Case{"9600,n,8,1", ">  端口打开成功 ..."}}) {
    SCOPED_TRACE(c.answer.toStdString());
    answer_ = c.answer;
    files_.answers << QString::fromStdString(raw.string());
    osc().raw_replay->trigger();
    if (port_.IsOpen()) osc().Timer4_Tick();
    if (c.log == nullptr) {
      EXPECT_FALSE(port_.IsReplay());  // cancelled
    } else {
      EXPECT_EQ(LastLog(), c.log);
    }
  }
  EXPECT_TRUE(port_.IsReplay());
}

}  // namespace
}  // namespace tarvel::app
