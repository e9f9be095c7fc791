// Recordings whose writes fail: the log says so once, and the recording goes on. POSIX only:
// the failing files are /dev/full and a pipe whose reader went away.

#include <unistd.h>

#include <csignal>

#include <QAction>

#include "osc_raw_fixture.h"
#include "settings/program_places.h"
#include "widgets/wave_plot.h"

namespace tarvel::main_window {
namespace {

TEST_F(OscRawTest, ACsvRecordingOntoAFullDiskIsRefusedAndAFailingOneGoesOn) {
  // A disk without room for the title lines: no recording, and the log says only that.
  files_.answers << QStringLiteral("/dev/full");
  station().csv.Record(1);
  EXPECT_FALSE(station().recorder.log_recording);
  EXPECT_TRUE(LastLine().startsWith(">  创建AHRS数据日志文件失败: /dev/full 原因: "));
  EXPECT_TRUE(LogLines().filter("创建成功").isEmpty());
  EXPECT_TRUE(LogLines().filter("写入失败").isEmpty());

  // A recording whose writes start failing (into a pipe whose reader goes away) goes on, and
  // the log says so once.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  files_.answers << QStringLiteral("/proc/self/fd/") + QString::number(pipe_ends[1]);
  station().csv.Record(1);
  ASSERT_TRUE(station().recorder.log_recording);
  ::close(pipe_ends[0]);
  const auto old_handler = std::signal(SIGPIPE, SIG_IGN);
  for (int i = 0; i < 3; ++i) {
    Deliver(ImuFrame(1));
    station().recorder.Flush();
  }
  EXPECT_EQ(LogLines().filter("写入AHRS数据日志文件失败").size(), 1);
  EXPECT_TRUE(station().recorder.log_recording);
  station().recorder.Stop();
  std::signal(SIGPIPE, old_handler);
  ::close(pipe_ends[1]);
}

TEST_F(OscRawTest, AWriteFailureDuringARecordingIsLoggedOnce) {
  // The recording goes into a pipe whose reader then goes away: its writes fail.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const QString file = QStringLiteral("/proc/self/fd/") + QString::number(pipe_ends[1]);
  files_.answers << file;
  station().raw_files.ToggleRecording();
  ASSERT_TRUE(station().raw.recording());
  ::close(pipe_ends[0]);
  const auto old_handler = std::signal(SIGPIPE, SIG_IGN);
  for (int second = 0; second < 3; ++second) {
    Deliver(ImuFrame(static_cast<float>(second)));
    station().raw.FlushRecording();  // the flush timer's tick
  }
  const QString failed =
      ">  写入原始数据失败: " + file + " 原因: " + Reason(EPIPE) + "，记录仍在继续";
  EXPECT_EQ(LogLines().count(failed), 1);
  EXPECT_EQ(LastLine(), failed);
  station().raw_files.ToggleRecording();
  std::signal(SIGPIPE, old_handler);
  ::close(pipe_ends[1]);
  EXPECT_EQ(LastLine(),
            ">  写入原始数据失败: " + file + " 原因: " + Reason(EPIPE) + "，记录已停止");
  EXPECT_FALSE(station().raw.recording());
}

// The plot's export asks where through the window's file dialogs and logs what became of it:
// a full disk is a failure with its reason, never a success.
TEST_F(OscRawTest, ThePlotsExportLogsAFullDiskAsAFailureAndASavedFileAsSaved) {
  files_.answers << QStringLiteral("/dev/full") << File("plot.csv");
  Control<widgets::WavePlot>("iPlotX1")->AppendRow(0, {1.0, 2.0, 3.0});
  for (int i = 0; i < 2; ++i)
    Control<widgets::WavePlot>("iPlotX1")->tools().export_action()->trigger();
  ASSERT_EQ(files_.asked.size(), 2u);
  EXPECT_EQ(files_.asked[0].directory, settings::FileDialogFolder());
  EXPECT_EQ(files_.asked[0].default_suffix, "csv");
  const QStringList lines = LogLines();
  EXPECT_EQ(lines.filter(">  导出数据失败: /dev/full 原因: ").size(), 1)
      << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.filter("已导出数据: /dev/full").isEmpty());
  EXPECT_EQ(LastLine(), ">  已导出数据: " + QDir::toNativeSeparators(File("plot.csv")));
}

}  // namespace
}  // namespace tarvel::main_window
