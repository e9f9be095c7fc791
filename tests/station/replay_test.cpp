// Raw captures through the station: the history and recordings of what crossed the line, and
// a capture replayed as the station's port.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <fstream>

#include "capture/capture_file.h"
#include "link/commands.h"
#include "platform/replay_serial_port.h"
#include "sim/report_encoder.h"
#include "station/station.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"

namespace tarvel::station {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t kMs = 1'000'000;

Bytes ImuFrame(float yaw) {
  link::ImuReport r;
  r.yaw = yaw;
  return sim::EncodeCleanFrame(r);
}

// A capture of `frames` attitude frames, yaw 0, 1, 2, ... one every 100 ms; from 1 s on two
// frames arrive in one delivery at the time of the second (10 and 11 at 1.1 s, 12 and 13 at
// 1.3 s, ...), and a command was sent at 1.1 s (a replay does not send it back).
void WriteCapture(const std::filesystem::path& path, int frames) {
  capture::Writer writer;
  ASSERT_TRUE(writer.Open(path, {"115200,n,8,1", "SIM", 0}, nullptr));
  for (int i = 0; i < frames;) {
    Bytes bytes = ImuFrame(static_cast<float>(i));
    std::int64_t time = i * 100 * kMs;
    ++i;
    if (time >= 1000 * kMs && i < frames) {
      const Bytes next = ImuFrame(static_cast<float>(i));
      bytes.insert(bytes.end(), next.begin(), next.end());
      time = i * 100 * kMs;
      ++i;
    }
    writer.Append(capture::Direction::kReceived, time, bytes);
    if (time == 1100 * kMs) writer.Append(capture::Direction::kSent, time, Bytes{0xA5, 0x5A});
  }
  ASSERT_TRUE(writer.Close());
}

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QObject::connect(&replay_, &platform::ReplaySerialPort::rewound, &station_.session,
                     [this] { station_.session.ResetReceiver(); });
    QObject::connect(&station_.session, &LinkSession::imuFrame,
                     [this](const link::ImuReport& r) { yaws_.push_back(r.yaw); });
    WriteCapture(file_, 50);
    ASSERT_TRUE(replay_.Load(file_, std::nullopt, nullptr));
  }
  void Advance(std::int64_t ns) {
    now_ += ns;
    replay_.Pump();
  }

  test_support::ScratchDir scratch_{"tarvel_replay_"};
  std::filesystem::path file_ = scratch_.path() / "fifty.tcap";
  std::int64_t now_ = 0;
  platform::ReplaySerialPort replay_{[this] { return now_; }};
  Station station_{replay_, [this] { return now_; }};
  std::vector<float> yaws_;
};

TEST_F(ReplayTest, PlaysTheCapturesFramesAtTheirTimesScaledByTheSpeed) {
  replay_.Open();
  ASSERT_TRUE(replay_.IsOpen());
  Advance(0);
  EXPECT_EQ(yaws_, std::vector<float>({0}));
  Advance(450 * kMs);
  EXPECT_EQ(yaws_.size(), 5u);  // 0 .. 400 ms
  replay_.SetSpeed(10);
  Advance(100 * kMs);  // one more capture second: up to the pair 12, 13 at 1.3 s
  EXPECT_EQ(yaws_.size(), 14u);
  EXPECT_NEAR(replay_.position_ns(), 1450 * kMs, kMs);
  replay_.SetSpeed(0);  // as fast as the station takes them
  Advance(0);
  ASSERT_EQ(yaws_.size(), 50u);
  for (std::size_t i = 0; i < yaws_.size(); ++i)
    EXPECT_EQ(yaws_[i], static_cast<float>(i));  // the same frames, in order
  EXPECT_TRUE(replay_.finished());
}

TEST_F(ReplayTest, SeekingLandsWithTheDisplaysAsIfPlayedThere) {
  replay_.Open();
  replay_.SeekTime(3050 * kMs);
  EXPECT_FLOAT_EQ(station_.telemetry.yaw, 29);  // 28 and 29 arrived at 2.9 s, 30 comes at 3.1 s
  EXPECT_EQ(replay_.position_ns(), 3050 * kMs);
  replay_.SeekTime(500 * kMs);  // back: replayed from the start
  EXPECT_FLOAT_EQ(station_.telemetry.yaw, 5);
}

TEST_F(ReplayTest, StepsOneGoodFrameOnAndBackWhilePaused) {
  replay_.Open();
  replay_.SeekTime(2000 * kMs);
  ASSERT_FLOAT_EQ(station_.telemetry.yaw, 19);
  replay_.StepFrame(1);  // ignored while playing
  EXPECT_FLOAT_EQ(station_.telemetry.yaw, 19);
  replay_.SetPaused(true);
  for (const float expected : {20.f, 21.f, 22.f}) {
    replay_.StepFrame(1);  // within a delivery of two frames too
    EXPECT_FLOAT_EQ(station_.telemetry.yaw, expected);
  }
  for (const float expected : {21.f, 20.f, 19.f, 18.f}) {
    replay_.StepFrame(-1);  // across an index point as well
    EXPECT_FLOAT_EQ(station_.telemetry.yaw, expected);
  }
  replay_.StepFrame(1);
  EXPECT_FLOAT_EQ(station_.telemetry.yaw, 19);
}

TEST_F(ReplayTest, CommandsAreRefusedOnceAndNothingIsSent) {
  replay_.Open();
  QSignalSpy refused(&replay_, &platform::ReplaySerialPort::commandRefused);
  QSignalSpy sent(&station_.sender, &CommandSender::sent);
  EXPECT_FALSE(station_.sender.Send(link::GyroZeroCommand()));
  EXPECT_FALSE(station_.sender.Send(link::GyroZeroCommand()));
  EXPECT_EQ(refused.count(), 1);
  EXPECT_EQ(sent.count(), 0);
}

TEST_F(ReplayTest, RawBytesArePacedAtTheLineRateTheUserGives) {
  const auto raw = scratch_.path() / "raw.bin";
  {
    std::ofstream out(raw, std::ios::binary);
    for (int i = 0; i < 60; ++i) {
      const Bytes frame = ImuFrame(static_cast<float>(i));
      out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    }
  }
  ASSERT_TRUE(replay_.Load(raw, serial::LineSettings::FromText("9600,n,8,1"), nullptr));
  const auto size = static_cast<double>(std::filesystem::file_size(raw));
  EXPECT_NEAR(replay_.duration_ns() / 1e9, size * 10 / 9600, 1e-3);
  replay_.Open();
  Advance(static_cast<std::int64_t>(replay_.duration_ns() / 2));
  EXPECT_NEAR(static_cast<double>(yaws_.size()), 30, 2);
  replay_.SetSpeed(0);
  Advance(0);
  EXPECT_EQ(yaws_.size(), 60u);
}

TEST(RawCaptureTest, KeepsBothDirectionsAndSavesThemAsACapture) {
  test_support::ScratchDir dir("tarvel_raw_capture_");
  std::int64_t now = 5'000 * kMs;
  test_support::FakeSerialPort port;
  Station station(port, [&] { return now; });
  port.Open();
  ASSERT_TRUE(station.raw.StartRecording(dir.path() / "rec.tcap", nullptr));
  port.Deliver(ImuFrame(1));
  now += 250 * kMs;
  station.sender.Send(link::GyroZeroCommand());
  now += 250 * kMs;
  port.Deliver(ImuFrame(2));
  ASSERT_TRUE(station.raw.StopRecording(nullptr));
  ASSERT_TRUE(station.raw.SaveHistory(dir.path() / "last.tcap", nullptr));
  for (const char* name : {"rec.tcap", "last.tcap"}) {
    SCOPED_TRACE(name);
    capture::Reader reader;
    ASSERT_TRUE(reader.Open(dir.path() / name, nullptr));
    EXPECT_FALSE(reader.index_rebuilt());
    capture::Record r;
    ASSERT_TRUE(reader.Next(&r));
    EXPECT_EQ(r.direction, capture::Direction::kReceived);
    EXPECT_EQ(r.time_ns, 0);
    EXPECT_EQ(r.bytes, ImuFrame(1));
    ASSERT_TRUE(reader.Next(&r));
    EXPECT_EQ(r.direction, capture::Direction::kSent);
    EXPECT_EQ(r.time_ns, 250 * kMs);
    ASSERT_TRUE(reader.Next(&r));
    EXPECT_EQ(r.time_ns, 500 * kMs);
    EXPECT_FALSE(reader.Next(&r));
  }
}

}  // namespace
}  // namespace tarvel::station
