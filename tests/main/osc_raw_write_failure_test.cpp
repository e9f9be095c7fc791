// A raw recording whose writes fail (a pipe whose reader went away): the log says so once and
// again when the recording stops. POSIX only: the failing file is a pipe.

#include <unistd.h>

#include <csignal>
#include <cstring>

#include "osc_test_fixture.h"
#include "sim/report_encoder.h"

namespace tarvel::main_window {
namespace {

std::vector<std::uint8_t> ImuFrame(float yaw) {
  link::ImuReport r;
  r.yaw = yaw;
  return sim::EncodeCleanFrame(r);
}

QString Reason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

class OscRawWriteFailureTest : public OscTest {
 protected:
  void SetUp() override {
    OscTest::SetUp();
    StartUp();
  }
  QString LastLine() const { return LogLines().back(); }
};

TEST_F(OscRawWriteFailureTest, AWriteFailureDuringARecordingIsLoggedOnce) {
  // The recording goes into a pipe whose reader then goes away: its writes fail.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const QString file = QStringLiteral("/proc/self/fd/") + QString::number(pipe_ends[1]);
  files_.answers << file;
  osc_->raw_record_Click();
  ASSERT_TRUE(station().raw.recording());
  ::close(pipe_ends[0]);
  const auto old_handler = std::signal(SIGPIPE, SIG_IGN);
  for (int second = 0; second < 3; ++second) {
    Deliver(ImuFrame(static_cast<float>(second)));
    station().raw.FlushRecording();  // the flush timer's tick
  }
  const QString failed = ">  原始数据写入失败: " + Reason(EPIPE) + "，记录仍在继续";
  EXPECT_EQ(LogLines().count(failed), 1);
  EXPECT_EQ(LastLine(), failed);
  osc_->raw_record_Click();
  std::signal(SIGPIPE, old_handler);
  ::close(pipe_ends[1]);
  EXPECT_EQ(LastLine(), ">  原始数据记录已停止，但写入失败: " + Reason(EPIPE));
  EXPECT_FALSE(station().raw.recording());
}

}  // namespace
}  // namespace tarvel::main_window
