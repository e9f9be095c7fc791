// "回放原始数据" through Forms: a capture becomes the station's port until its bar is closed.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <fstream>
#include <set>

#include "app/forms.h"
#include "capture/capture_file.h"
#include "console/fly_pid.h"
#include "link/commands.h"
#include "log/playback_bar.h"
#include "main/osc.h"
#include "platform/replay_serial_port.h"
#include "platform/selecting_serial_port.h"
#include "settings/program_places.h"
#include "sim/report_encoder.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "support/mixed_capture.h"
#include "support/scratch_dir.h"
#include "support/scripted_file_chooser.h"
#include "windows/link_status.h"

namespace tarvel::app {
namespace {

class FormsReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Forms::Services services;
    services.files = &files_;
    services.replay = &replay_;
    services.use_replay = [this](bool on) { port_.UseReplay(on ? &replay_ : nullptr); };
    services.ask_text = [this](const QString&, const QString&, const QString&) { return answer_; };
    forms_ = std::make_unique<Forms>(
        port_, scratch_.path() / "OSC.ini", [this] { return now_; }, services);
    test_support::Tick(osc(), "Timer_Getdata");
  }
  main_window::OSC& osc() { return forms_->osc(); }
  // The replay's file is read on a thread of its own: until it is taken over (or refused).
  void WaitForLoad() {
    ASSERT_TRUE(QTest::qWaitFor([this] { return !replay_.loading(); }, 10000));
  }
  QString LastLog() {
    return test_support::Control<QPlainTextEdit>(osc(), "Text_msg")
        ->toPlainText()
        .split('\n')
        .last();
  }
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

  // Opens `file` through "回放原始数据".
  void Open(const std::filesystem::path& file) {
    files_.answers << QString::fromStdString(file.string());
    test_support::Control<QAction>(osc(), "raw_replay")->trigger();
    WaitForLoad();
    ASSERT_TRUE(port_.IsReplay());
  }
  // Every read-out of the main window (and the console's, once it exists), after the
  // refresh that shows the newest telemetry; not the frame rate, a count of the last second.
  // Not the console's step figures (Label65..68): a step back starts the measurement afresh
  // (LinkSession::rewound), so they read "--" until the next step, where playing forward
  // showed the last step before that point.
  QStringList Shown() {
    test_support::Tick(osc(), "display_time");
    QStringList texts;
    for (const QLabel* label : osc().findChildren<QLabel*>()) {
      if (label != test_support::Control<QLabel>(osc(), "Label22")) texts << label->text();
    }
    if (console::FlyPID* console = forms_->find_flypid()) {
      const QStringList kStepFigures = {"Label65", "Label66", "Label67", "Label68"};
      for (const QLabel* label : console->findChildren<QLabel*>()) {
        if (!kStepFigures.contains(label->objectName())) texts << label->text();
      }
    }
    return texts;
  }

  // The texts that differ, for a failure's message.
  static std::string Differences(const QStringList& a, const QStringList& b) {
    std::string out;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
      const QString x = i < a.size() ? a[i] : QString(), y = i < b.size() ? b[i] : QString();
      if (x != y) out += "\n  " + x.toStdString() + " | " + y.toStdString();
    }
    return out;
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
  test_support::Control<QAction>(osc(), "raw_replay")->trigger();
  WaitForLoad();
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_TRUE(port_.IsReplay());
  csvlog::PlaybackBar* bar = forms_->find_replay_bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  test_support::Tick(forms_->station().port_control, "Timer4");
  EXPECT_EQ(LastLog(), ">  端口打开成功 ...");

  replay_.SetSpeed(0);
  replay_.Pump();
  EXPECT_FLOAT_EQ(forms_->station().telemetry.yaw, 9);
  bar->Refresh();
  EXPECT_EQ(bar->row_label->text(), "0.9 s / 0.9 s（已结束）");

  for (int i = 0; i < 2; ++i)  // nothing goes out, and the log says why once
    forms_->station().sender.SendLogged(link::GyroZeroCommand(), QStringLiteral("陀螺标零偏"));
  EXPECT_TRUE(real_.written.empty());
  EXPECT_EQ(test_support::Control<QPlainTextEdit>(osc(), "Text_msg")
                ->toPlainText()
                .count("正在回放原始数据，命令不会发送。"),
            1);

  bar->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(port_.IsReplay());
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(LastLog(), ">  原始数据回放结束");
}

// The bar comes with the load and shows how far it got, the live port carrying on meanwhile;
// closing it gives the load up, and the port stays as it was.
TEST_F(FormsReplayTest, TheBarShowsTheLoadAndClosingItGivesTheLoadUp) {
  const auto file = scratch_.path() / "bench.tcap";
  WriteCapture(file);
  forms_->station().port_control.Open();
  forms_->station().replay.Open(QString::fromStdString(file.string()));
  ASSERT_TRUE(replay_.loading());
  csvlog::PlaybackBar* bar = forms_->find_replay_bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(forms_->station().replay.State().loading.has_value());
  EXPECT_TRUE(port_.IsOpen() && !port_.IsReplay());  // live until the file is in
  bar->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(replay_.loading());
  QCoreApplication::processEvents();
  EXPECT_FALSE(port_.IsReplay());
  EXPECT_TRUE(port_.IsOpen());
}

// A file named on the command line: a capture plays without the dialog; a file that cannot be
// read is told in the log at once, without asking for the line of bytes nobody can read.
TEST_F(FormsReplayTest, AFileGivenByNameIsReplayedOrToldInTheLog) {
  const auto missing = QString::fromStdString((scratch_.path() / "gone.tcap").string());
  forms_->station().replay.Open(missing);  // answer_ is empty: had it asked, it would log nothing
  WaitForLoad();
  EXPECT_FALSE(port_.IsReplay());
  EXPECT_TRUE(LastLog().startsWith(">  回放原始数据失败: " + missing + " 原因: "))
      << LastLog().toStdString();

  const auto file = scratch_.path() / "bench.tcap";
  WriteCapture(file);
  forms_->station().replay.Open(QString::fromStdString(file.string()));
  WaitForLoad();
  EXPECT_TRUE(port_.IsReplay());
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_TRUE(files_.asked.empty());  // no file dialog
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
    test_support::Control<QAction>(osc(), "raw_replay")->trigger();
    WaitForLoad();
    if (port_.IsOpen()) test_support::Tick(forms_->station().port_control, "Timer4");
    if (c.log == nullptr) {
      EXPECT_FALSE(port_.IsReplay());  // cancelled
    } else {
      EXPECT_EQ(LastLog(), c.log);
    }
  }
  EXPECT_TRUE(port_.IsReplay());
}

// The mixed capture stepped one frame at a time to its end and back to its start: once every
// TYPE has come, each step back shows what the forward step to that frame showed; nothing is
// logged or counted again on the way back.
TEST_F(FormsReplayTest, SteppingBackShowsTheReadOutsThatPlayingForwardShowed) {
  const auto file = scratch_.path() / "mixed.tcap";
  ASSERT_TRUE(test_support::WriteMixedCapture(file, 5));
  std::set<std::uint8_t> types;
  QObject::connect(&forms_->station().session, &station::LinkSession::frameReceived,
                   [&](std::uint8_t type) { types.insert(type); });
  Open(file);
  replay_.SetPaused(true);
  station::LinkHealth& health = forms_->station().health;
  std::vector<QStringList> forward{Shown()};
  std::size_t all_seen = 0;  // the first frame after which every TYPE has come
  for (;;) {
    const std::uint64_t before = health.good_frames();
    replay_.StepFrame(1);
    if (health.good_frames() == before) break;
    forward.push_back(Shown());
    if (types.size() < 10) all_seen = forward.size();
  }
  ASSERT_EQ(types.size(), 10u);
  ASSERT_LT(all_seen + 100, forward.size());
  const QString log = test_support::Control<QPlainTextEdit>(osc(), "Text_msg")->toPlainText();
  ASSERT_GT(log.count(QStringLiteral("校验失败")), 0);
  test_support::Tick(osc(), "Timer1");  // the frame rate: shown and counted from zero
  ASSERT_NE(test_support::Control<QLabel>(osc(), "Label22")->text(), QStringLiteral("0 帧每秒"));
  const std::uint64_t good = health.good_frames();

  for (std::size_t i = forward.size() - 1; i-- > 0;) {
    replay_.StepFrame(-1);
    const QStringList shown = Shown();
    if (i >= all_seen) {
      ASSERT_TRUE(shown == forward[i]) << "back at frame " << i << Differences(shown, forward[i]);
    }
  }
  EXPECT_EQ(test_support::Control<QPlainTextEdit>(osc(), "Text_msg")->toPlainText(), log);
  EXPECT_EQ(health.good_frames(), good);
  test_support::Tick(osc(), "Timer1");
  EXPECT_EQ(test_support::Control<QLabel>(osc(), "Label22")->text(), QStringLiteral("0 帧每秒"));
}

TEST_F(FormsReplayTest, SeekingBackJustAfterAPointShowsWhatPlayingThereShowed) {
  const auto file = scratch_.path() / "mixed.tcap";
  ASSERT_TRUE(test_support::WriteMixedCapture(file, 5));
  Open(file);
  constexpr std::int64_t kTime = 4'004'000'000;  // the point stands at the first record of 4 s
  now_ = kTime;
  replay_.Pump();
  const QStringList played = Shown();
  replay_.SetSpeed(0);
  replay_.Pump();
  ASSERT_TRUE(replay_.finished());
  const std::uint64_t good = forms_->station().health.good_frames();
  replay_.SeekTime(kTime);
  const QStringList shown = Shown();
  EXPECT_TRUE(shown == played) << Differences(shown, played);
  EXPECT_EQ(forms_->station().health.good_frames() - good, 0u) << "only what the play counted";
}

TEST_F(FormsReplayTest, TheReplayHasTheLineOfItsRecording) {
  // A capture says its line; raw bytes have the one the user gives.
  const auto capture = scratch_.path() / "fast.tcap";
  {
    capture::Writer writer;
    ASSERT_TRUE(writer.Open(capture, {"921600,n,8,1", "SIM", 0}, nullptr));
    writer.Append(capture::Direction::kReceived, 0, sim::EncodeCleanFrame(link::ImuReport{}));
    ASSERT_TRUE(writer.Close());
  }
  const auto raw = scratch_.path() / "raw.bin";
  std::ofstream(raw, std::ios::binary) << "not a capture";
  struct Case {
    std::filesystem::path file;
    QString typed;  // the line asked for raw bytes
    QString line;
  };
  for (const Case& c : {Case{capture, "", "921600,n,8,1"}, Case{raw, "9600,e,8,1", "9600,e,8,1"}}) {
    SCOPED_TRACE(c.line.toStdString());
    answer_ = c.typed;
    Open(c.file);
    test_support::Tick(forms_->station().port_control, "Timer4");
    EXPECT_TRUE(test_support::Control<QPlainTextEdit>(osc(), "Text_msg")
                    ->toPlainText()
                    .contains(QStringLiteral("回放--") + c.line));
    EXPECT_EQ(port_.SettingsText(), c.line);
    forms_->link_status().Refresh();
    EXPECT_TRUE(forms_->link_status().Label1->text().contains(c.line));
    forms_->find_replay_bar()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(port_.SettingsText(), QStringLiteral("115200,n,8,1"));  // the port's own again
  }
  // The dialog starts where the logs are kept, as the CSV dialogs do, and then where the last
  // capture was chosen.
  ASSERT_GE(files_.asked.size(), 2u);
  EXPECT_EQ(files_.asked.front().directory, settings::FileDialogFolder());
  EXPECT_EQ(files_.asked.back().directory,
            QDir::fromNativeSeparators(QString::fromStdU16String(scratch_.path().u16string())));
}

TEST_F(FormsReplayTest, DamagedTimesAreToldOnceAndTheReplayPlays) {
  const auto file = scratch_.path() / "damaged.tcap";
  {
    capture::Writer writer;
    ASSERT_TRUE(writer.Open(file, {}, nullptr));
    for (int i = 0; i < 10; ++i) {
      link::ImuReport r;
      r.yaw = static_cast<float>(i);
      writer.Append(capture::Direction::kReceived,
                    i == 0 ? std::int64_t{1} << 62 : i * 100'000'000LL, sim::EncodeCleanFrame(r));
    }
    ASSERT_TRUE(writer.Close());
  }
  Open(file);
  now_ += 1'000'000'000;
  replay_.Pump();
  EXPECT_FLOAT_EQ(forms_->station().telemetry.yaw, 9);
  EXPECT_EQ(test_support::Control<QPlainTextEdit>(osc(), "Text_msg")
                ->toPlainText()
                .count(QStringLiteral("记录时间已损坏")),
            1);
}

TEST_F(FormsReplayTest, TheSlidersEndIsTheLastRecord) {
  const auto file = scratch_.path() / "odd.tcap";
  {
    capture::Writer writer;
    ASSERT_TRUE(writer.Open(file, {}, nullptr));
    for (int i = 0; i < 10; ++i) {  // half a millisecond past each 100 ms
      link::ImuReport r;
      r.yaw = static_cast<float>(i);
      writer.Append(capture::Direction::kReceived, i * 100'000'000LL + 500'000,
                    sim::EncodeCleanFrame(r));
    }
    ASSERT_TRUE(writer.Close());
  }
  Open(file);
  QSlider* slider = forms_->find_replay_bar()->row_slider;
  slider->setValue(slider->maximum());
  EXPECT_FLOAT_EQ(forms_->station().telemetry.yaw, 9);
}

// A capture whose header is damaged is refused in the user's words; one cut off in the middle
// of a record plays what it holds and says where it ends.
TEST_F(FormsReplayTest, DamagedCapturesAreToldInTheLog) {
  const auto file = scratch_.path() / "cut.tcap";
  WriteCapture(file);
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, 14);
  files_.answers << QString::fromStdString(file.string());
  test_support::Control<QAction>(osc(), "raw_replay")->trigger();
  WaitForLoad();
  EXPECT_FALSE(port_.IsReplay());
  EXPECT_TRUE(LastLog().endsWith(QStringLiteral("原因: 原始数据记录的文件头已损坏")))
      << LastLog().toStdString();

  // The index gone and the last record cut short: nine records play.
  const std::size_t header = capture::EncodeHeader({}).size();
  const std::size_t record =
      capture::kRecordHeaderSize + sim::EncodeCleanFrame(link::ImuReport{}).size();
  const std::size_t cut = header + 10 * record - 3;
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, cut);
  Open(file);
  EXPECT_TRUE(
      test_support::Control<QPlainTextEdit>(osc(), "Text_msg")
          ->toPlainText()
          .contains(
              QStringLiteral(
                  "原始数据记录在第 %1 字节处损坏或中断（应到第 %2 字节），只能回放前 0.800 s")
                  .arg(header + 9 * record)
                  .arg(cut)))
      << test_support::Control<QPlainTextEdit>(osc(), "Text_msg")->toPlainText().toStdString();
  replay_.SetSpeed(0);
  replay_.Pump();
  EXPECT_FLOAT_EQ(forms_->station().telemetry.yaw, 8);
}

}  // namespace
}  // namespace tarvel::app
