// A named pipe chosen for a CSV playback or a raw replay: refused at once with a reason in the
// log, never opened for reading (which would wait for a writer, the window frozen). POSIX only.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPlainTextEdit>
#include <atomic>
#include <thread>

#include "app/forms.h"
#include "main/osc.h"
#include "platform/file_reason.h"
#include "platform/replay_serial_port.h"
#include "platform/selecting_serial_port.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "support/scripted_file_chooser.h"

namespace tarvel::app {
namespace {

// Opens the pipe for writing, again and again, so that a reader that does open it is not stuck
// (the test then fails instead of hanging). Its own reader end at the close lets it finish.
class PipeWriter {
 public:
  explicit PipeWriter(std::string path)
      : path_(std::move(path)), thread_([this] {
          while (!stop_) {
            const int fd = ::open(path_.c_str(), O_WRONLY);
            if (fd >= 0) ::close(fd);
          }
        }) {}
  ~PipeWriter() {
    stop_ = true;
    const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    thread_.join();
    if (reader >= 0) ::close(reader);
  }

 private:
  std::string path_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

TEST(FormsFifoTest, ANamedPipeIsRefusedWithoutWaiting) {
  test_support::ScratchDir scratch("tarvel_forms_fifo_");
  const std::string pipe = (scratch.path() / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  test_support::FakeSerialPort real, simulated;
  platform::SelectingSerialPort port(real, simulated);
  platform::ReplaySerialPort replay([] { return 0; });
  test_support::ScriptedFileChooser files;
  Forms::Services services;
  services.files = &files;
  services.replay = &replay;
  services.use_replay = [&](bool on) { port.UseReplay(on ? &replay : nullptr); };
  services.ask_text = [](const QString&, const QString&, const QString&) { return QString(); };
  Forms forms(
      port, scratch.path() / "OSC.ini", [] { return std::int64_t{0}; }, services);
  main_window::OSC& osc = forms.osc();
  const auto last_log = [&] {
    return test_support::Control<QPlainTextEdit>(osc, "Text_msg")->toPlainText().split('\n').last();
  };
  const QString name = QString::fromStdString(pipe);
  const QString reason = platform::FileReasonText(std::string(fileio::kNotARegularFile));

  PipeWriter writer(pipe);
  forms.station().replay.Open(name);
  EXPECT_FALSE(port.IsReplay());
  EXPECT_TRUE(last_log().endsWith("回放原始数据失败: " + name + " 原因: " + reason))
      << last_log().toStdString();
  files.answers << name;
  forms.station().csv.Play();
  EXPECT_TRUE(last_log().endsWith("打开AHRS数据日志文件失败: " + name + " 原因: " + reason))
      << last_log().toStdString();
}

}  // namespace
}  // namespace tarvel::app
