// The station's record of the line: the ten-minute history sized for the line in force, only
// what crossed the line to the board (never a replay's bytes), recordings on disk at every
// flush tick, and failed starts that leave nothing half open.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "capture/capture_file.h"
#include "link/commands.h"
#include "platform/replay_serial_port.h"
#include "platform/selecting_serial_port.h"
#include "sim/report_encoder.h"
#include "station/station.h"
#include "support/fake_serial_port.h"
#include "support/read_capture.h"
#include "support/scratch_dir.h"

namespace tarvel::station {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1'000 * kMs;

Bytes ImuFrame(float yaw) {
  link::ImuReport r;
  r.yaw = yaw;
  return sim::EncodeCleanFrame(r);
}

std::size_t Bound(const char* line) {
  return RawCapture::HistoryBound(*serial::LineSettings::FromText(line));
}

using test_support::ReadCapture;

class RawRecordTest : public ::testing::Test {
 protected:
  test_support::ScratchDir scratch_{"tarvel_raw_"};
  std::int64_t now_ = 1'000 * kSecond;
  test_support::FakeSerialPort port_;
  Station station_{port_, [this] { return now_; }};
};

TEST_F(RawRecordTest, TheHistoryIsSizedForTheLineInForceAndKeepsWhatItHolds) {
  // Only the history is looked at: the session need not decode 60 MB of filler.
  QObject::disconnect(&port_, nullptr, &station_.session, nullptr);
  const capture::HistoryRing& ring = station_.raw.history();
  EXPECT_EQ(ring.capacity_bytes(), Bound("115200,n,8,1"));
  const std::int64_t first = now_;
  port_.Open();
  port_.Deliver(Bytes(100, 1));
  // The main window applies the stored line after the station was made; the port may also
  // be reopened on another line at any time.
  ASSERT_TRUE(port_.SetLineSettings("921600,n,8,1"));
  int dropped_early = 0;  // steps where the ring had lost a record younger than ten minutes
  std::size_t largest = 0;
  const auto run = [&](int steps, const Bytes& delivery) {
    for (int i = 0; i < steps; ++i) {
      now_ += 100 * kMs;
      port_.Deliver(delivery);
      largest = std::max(largest, ring.capacity_bytes());
      if (ring.oldest_ns() > std::max(first, now_ - 600 * kSecond + 100 * kMs)) ++dropped_early;
    }
  };
  run(1, Bytes(9216, 2));
  EXPECT_EQ(ring.capacity_bytes(), Bound("921600,n,8,1"));
  EXPECT_EQ(ring.records(), 2u);  // the delivery on the slower line is still there
  run(6600, Bytes(9216, 2));      // eleven minutes of a full 921,600-baud line
  EXPECT_EQ(ring.oldest_ns(), now_ - 600 * kSecond);
  // Back on a slower line the faster line's bytes stay until they leave the window; then the
  // ring shrinks to the slower line's bound.
  ASSERT_TRUE(port_.SetLineSettings("115200,n,8,1"));
  run(10, Bytes(1152, 3));
  EXPECT_EQ(ring.capacity_bytes(), Bound("921600,n,8,1"));
  run(6000, Bytes(1152, 3));
  EXPECT_EQ(ring.capacity_bytes(), Bound("115200,n,8,1"));
  EXPECT_EQ(ring.oldest_ns(), now_ - 600 * kSecond);
  EXPECT_EQ(dropped_early, 0);
  EXPECT_EQ(largest, Bound("921600,n,8,1"));
}

// The select command that chose the tracked loop went out before the capture's time 0: the
// header names the loop in force there, for a recording begun later and for a history whose
// ring has lost the command.
TEST_F(RawRecordTest, ACaptureNamesTheLoopSelectedBeforeItBegan) {
  port_.Open();
  const auto select = [&](std::uint8_t loop) {
    ASSERT_TRUE(station_.sender.Send(link::SelectPidCommand(loop)));
  };
  const auto loop_of = [&](const char* name) {
    capture::Header header;
    const auto records = ReadCapture(scratch_.path() / name, &header);
    return std::pair(header.selected_loop, records.size());
  };
  const auto record = [&](const char* name, const std::function<void()>& meanwhile) {
    ASSERT_TRUE(station_.raw.StartRecording(scratch_.path() / name, nullptr));
    meanwhile();
    ASSERT_TRUE(station_.raw.StopRecording(nullptr));
  };
  record("before_any.tcap", [] {});
  select(2);
  select(0);  // "loop 0" chooses none: the board stays on loop 2
  now_ += kSecond;
  record("two.tcap", [&] { select(3); });  // 3 is a record of the capture
  now_ += 300 * kSecond;
  select(4);
  now_ += 301 * kSecond;
  port_.Deliver(ImuFrame(1));
  ASSERT_TRUE(station_.raw.SaveHistory(scratch_.path() / "history.tcap", nullptr));
  now_ += 301 * kSecond;
  port_.Deliver(ImuFrame(2));
  ASSERT_TRUE(station_.raw.SaveHistory(scratch_.path() / "later.tcap", nullptr));

  using Seen = std::pair<std::optional<int>, std::size_t>;  // the loop, and how many records
  EXPECT_EQ(loop_of("before_any.tcap"), Seen(std::nullopt, 0));
  EXPECT_EQ(loop_of("two.tcap"), Seen(2, 1));
  // The ring has lost every command up to the 3; the 4 came after its oldest record.
  EXPECT_EQ(loop_of("history.tcap"), Seen(3, 2));
  EXPECT_EQ(loop_of("later.tcap"), Seen(4, 2));
  EXPECT_EQ(station_.raw.selected_loop(), 4);
}

TEST(RawRecordReplayTest, AReplayEntersNeitherTheHistoryNorARecording) {
  test_support::ScratchDir dir("tarvel_raw_replay_");
  std::int64_t now = 1'000 * kSecond;
  test_support::FakeSerialPort real, simulated;
  platform::SelectingSerialPort port(real, simulated);
  port.SetPort(serial::PortName::Path("/dev/ttyUSB0"));
  Station station(port, [&] { return now; });
  int frames = 0;
  QObject::connect(&station.session, &LinkSession::imuFrame, [&] { ++frames; });

  const auto replayed = dir.path() / "bench.tcap";
  {
    capture::Writer writer;
    ASSERT_TRUE(writer.Open(replayed, {"115200,n,8,1", "SIM", 0}, nullptr));
    for (int i = 0; i < 20; ++i)
      writer.Append(capture::Direction::kReceived, i * 100 * kMs, ImuFrame(100.0f + i));
    ASSERT_TRUE(writer.Close());
  }
  platform::ReplaySerialPort replay([&] { return now; });
  ASSERT_TRUE(replay.Load(replayed, std::nullopt, nullptr));

  port.Open();
  ASSERT_TRUE(station.raw.StartRecording(dir.path() / "rec.tcap", nullptr));
  real.Deliver(ImuFrame(1));
  now += kSecond;
  port.UseReplay(&replay);
  port.Open();
  replay.SetSpeed(0);
  for (int i = 0; i < 100 && !replay.finished(); ++i)
    replay.Pump();
  station.sender.Send(link::GyroZeroCommand());  // refused by the replay
  ASSERT_EQ(frames, 21);                         // the replay did reach the station
  now += kSecond;
  port.UseReplay(nullptr);
  port.Open();
  real.Deliver(ImuFrame(2));
  ASSERT_TRUE(station.raw.StopRecording(nullptr));
  ASSERT_TRUE(station.raw.SaveHistory(dir.path() / "last.tcap", nullptr));

  for (const char* name : {"rec.tcap", "last.tcap"}) {
    SCOPED_TRACE(name);
    capture::Header header;
    const auto records = ReadCapture(dir.path() / name, &header);
    EXPECT_EQ(header.port_name, "/dev/ttyUSB0");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].bytes, ImuFrame(1));
    EXPECT_EQ(records[1].bytes, ImuFrame(2));
    EXPECT_EQ(records[1].time_ns - records[0].time_ns, 2 * kSecond);
  }
}

TEST_F(RawRecordTest, AFailedStartLeavesNoRecordingAndEveryFailureSaysWhy) {
  for (const std::filesystem::path& path :
       {std::filesystem::path("/dev/full"), scratch_.path() / "missing" / "x.tcap"}) {
    SCOPED_TRACE(path.string());
    std::string why;
    EXPECT_FALSE(station_.raw.StartRecording(path, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(station_.raw.recording());
    EXPECT_FALSE(station_.raw.flush_timer().Enabled());
    why.clear();
    EXPECT_FALSE(station_.raw.SaveHistory(path, &why));
    EXPECT_FALSE(why.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "missing"));
}

TEST_F(RawRecordTest, ARecordingIsOnDiskAfterEveryFlushTick) {
  const auto path = scratch_.path() / "rec.tcap";
  port_.Open();
  ASSERT_TRUE(station_.raw.StartRecording(path, nullptr));
  EXPECT_TRUE(station_.raw.flush_timer().Enabled());
  EXPECT_LE(station_.raw.flush_timer().Interval(), 1000);
  const auto on_disk = [&] { return ReadCapture(path).size(); };
  std::size_t expected = 0;
  for (int second = 0; second < 3; ++second) {
    port_.Deliver(ImuFrame(static_cast<float>(second)));
    now_ += 400 * kMs;
    station_.sender.Send(link::GyroZeroCommand());
    EXPECT_EQ(on_disk(), expected);  // collected, not yet written
    station_.raw.FlushRecording();   // the timer's tick
    expected += 2;
    EXPECT_EQ(on_disk(), expected);
  }
  ASSERT_TRUE(station_.raw.StopRecording(nullptr));
  EXPECT_FALSE(station_.raw.flush_timer().Enabled());
  capture::Reader reader;
  ASSERT_TRUE(reader.Open(path, nullptr));
  EXPECT_FALSE(reader.index_rebuilt());
}

}  // namespace
}  // namespace tarvel::station
