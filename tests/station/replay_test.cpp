// Raw captures through the station: the history and recordings of what crossed the line, and
// a capture replayed as the station's port.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <random>

#include "capture/capture_file.h"
#include "format/system_error.h"
#include "link/commands.h"
#include "platform/replay_serial_port.h"
#include "platform/selecting_serial_port.h"
#include "sim/report_encoder.h"
#include "station/station.h"
#include "support/fake_serial_port.h"
#include "support/mixed_capture.h"
#include "support/read_capture.h"
#include "support/scratch_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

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
    station_.FollowReplay(replay_);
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

// However the replay gathers records into deliveries, each frame is stamped with its record's
// time; sought back, the stamps go on from the last and keep the capture's spacing.
TEST_F(ReplayTest, FramesAreStampedAtTheirRecordsTimes) {
  std::map<float, std::vector<double>> stamps;  // by yaw: each time it was delivered
  double last = 0;
  bool back = false;
  QObject::connect(&station_.session, &LinkSession::imuFrame, [&](const link::ImuReport& r) {
    const double t = station_.session.frame_time_s();
    back = back || t < last;
    last = t;
    stamps[r.yaw].push_back(t);
  });
  // Frame i's record: its own up to 0.9 s, then the pair it is in, at the pair's second.
  const auto record_s = [](int i) { return (i < 10 || i % 2 == 1 ? i : i + 1) * 0.1; };
  replay_.Open();
  replay_.SetSpeed(0);
  Advance(0);
  ASSERT_TRUE(replay_.finished());
  for (int i = 0; i < 50; ++i)
    EXPECT_NEAR(stamps[static_cast<float>(i)].at(0), record_s(i), 1e-12) << i;
  QSignalSpy rewound(&station_.session, &LinkSession::rewound);
  replay_.SeekTime(3050 * kMs);
  replay_.SeekTime(1250 * kMs);  // back: from the start
  EXPECT_EQ(rewound.count(), 2);  // for the displays that keep what they measured
  Advance(0);
  ASSERT_TRUE(replay_.finished());
  EXPECT_FALSE(back);
  const double moved = stamps[13.0f].back() - record_s(13);
  EXPECT_GE(moved, 4.9 - 1.3);
  for (int i = 14; i < 50; ++i)
    EXPECT_NEAR(stamps[static_cast<float>(i)].back() - moved, record_s(i), 1e-9) << i;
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

TEST_F(ReplayTest, RecordsWithoutBytesAreSteppedOver) {
  {
    capture::Writer writer;
    ASSERT_TRUE(writer.Open(file_, {"115200,n,8,1", "SIM", 0}, nullptr));
    for (int i = 0; i < 3; ++i) {
      writer.Append(capture::Direction::kReceived, i * 100 * kMs, Bytes{});
      writer.Append(capture::Direction::kReceived, i * 100 * kMs + 50 * kMs, ImuFrame(i + 1.f));
    }
    writer.Append(capture::Direction::kReceived, 300 * kMs, Bytes{});
    ASSERT_TRUE(writer.Close());
  }
  ASSERT_TRUE(replay_.Load(file_, std::nullopt, nullptr));
  replay_.Open();
  replay_.SetPaused(true);
  for (const float expected : {1.f, 2.f, 3.f, 3.f}) {
    replay_.StepFrame(1);
    EXPECT_FLOAT_EQ(station_.telemetry.yaw, expected);
  }
  for (const float expected : {2.f, 1.f, 0.f}) {
    replay_.StepFrame(-1);
    EXPECT_FLOAT_EQ(station_.telemetry.yaw, expected);
  }
  EXPECT_EQ(yaws_, std::vector<float>({1, 2, 3, 1, 2, 1}));  // going back: again from the start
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

TEST_F(ReplayTest, EachReplayChosenAgainDeliversItsBytesOnce) {
  test_support::FakeSerialPort real, simulated;
  platform::SelectingSerialPort port(real, simulated);
  qsizetype delivered = 0;
  QObject::connect(&port, &platform::SerialPort::bytesReceived,
                   [&](const QByteArray& bytes) { delivered += bytes.size(); });
  for (int replay = 1; replay <= 3; ++replay) {
    SCOPED_TRACE(replay);
    delivered = 0;
    ASSERT_TRUE(replay_.Load(file_, std::nullopt, nullptr));
    port.UseReplay(&replay_);
    port.Open();
    replay_.SetSpeed(0);
    replay_.Pump();
    ASSERT_TRUE(replay_.finished());
    EXPECT_EQ(delivered, 50 * static_cast<qsizetype>(ImuFrame(0).size()));
    port.UseReplay(nullptr);
  }
}

// A file that cannot be replayed is refused with the reason in the user's words, as a capture
// and as raw bytes alike, and the replay loaded before stays.
TEST_F(ReplayTest, AFileThatCannotBeReplayedIsRefusedWithAChineseReason) {
  struct Case {
    const char* what;
    std::filesystem::path file;
    std::error_code why;
  };
  std::vector<Case> cases = {
      {"missing", scratch_.path() / "missing.tcap",
       std::make_error_code(std::errc::no_such_file_or_directory)},
      {"a folder", scratch_.path(), std::make_error_code(std::errc::is_a_directory)},
  };
#ifndef _WIN32
  const auto pipe = scratch_.path() / "pipe.tcap";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  cases.push_back({"a named pipe", pipe, format::NotARegularFileError()});
#endif
  for (const Case& c : cases) {
    for (const bool raw : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (raw ? " as raw bytes" : " as a capture"));
      std::string error;
      EXPECT_FALSE(replay_.Load(
          c.file, raw ? serial::LineSettings::FromText("9600,n,8,1") : std::nullopt, &error));
      EXPECT_EQ(error, format::SystemErrorText(c.why));
      EXPECT_EQ(replay_.file(), file_);
    }
  }
}

TEST_F(ReplayTest, RawBytesArePacedAtTheLineRateTheUserGives) {
  const auto raw = scratch_.path() / "raw.bin";
  {
    std::ofstream out(raw, std::ios::binary);
    for (int i = 0; i < 60; ++i) {
      const Bytes frame = ImuFrame(static_cast<float>(i));
      out.write(reinterpret_cast<const char*>(frame.data()),
                static_cast<std::streamsize>(frame.size()));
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

// What the station shows: its records, and the last frame of each TYPE its sinks were given
// since the replay last went back (what a display that starts afresh then shows).
struct Shown {
  std::vector<double> records;
  std::map<std::uint8_t, Bytes> frames;
  bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* out) {
  *out << "records";
  for (const double v : s.records)
    *out << ' ' << v;
  *out << "; frames of " << s.frames.size() << " types";
}

// The mixed capture (every kind of frame, some rarer than the points, noise, bad checksums,
// frames across deliveries) through a station that follows the replay.
class MixedReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::WriteMixedCapture(file_, 5));
    station_.FollowReplay(replay_);
    QObject::connect(&replay_, &platform::ReplaySerialPort::rewound, [this] { frames_.clear(); });
    QObject::connect(&station_.session, &LinkSession::frameReceived, [this](std::uint8_t type) {
      const auto bytes = station_.session.receiver().last_frame();
      frames_[type].assign(bytes.begin(), bytes.end());
    });
    QObject::connect(&station_.session, &LinkSession::checksumError, [this] { ++checksum_logs_; });
    ASSERT_TRUE(replay_.Load(file_, std::nullopt, nullptr));
  }
  Shown Now() const {
    const TelemetryState& t = station_.telemetry;
    Shown s{{t.yaw, t.pitch, t.roll, t.altitude, t.acc_x, t.acc_y, t.acc_z, t.gyro_x, t.gyro_y,
             t.gyro_z, t.mag_x, t.mag_y, t.mag_z},
            frames_};
    for (const float v : station_.console_channels.inch)
      s.records.push_back(v);
    for (const float v : station_.console_channels.outch)
      s.records.push_back(v);
    const MagExtremes& m = station_.mag_extremes;
    s.records.insert(s.records.end(), {m.max_hx, m.max_hy, m.max_hz, m.min_hx, m.min_hy, m.min_hz});
    s.records.push_back(station_.flow_sample.x);
    s.records.push_back(station_.flow_sample.y);
    return s;
  }
  // The counts a repeat must leave alone.
  std::vector<std::uint64_t> Counted() const {
    const LinkHealthSnapshot h = station_.health.Snapshot(now_, replay_.LineInUse());
    return {h.bytes_received,
            h.good_frames,
            h.checksum_errors,
            h.header_missing,
            static_cast<std::uint64_t>(station_.telemetry.imu_frame_count),
            checksum_logs_};
  }
  // Plays from the start at 1x up to `time`, as a user would.
  Shown PlayedTo(std::int64_t time) {
    EXPECT_TRUE(replay_.Load(file_, std::nullopt, nullptr));
    replay_.Close();
    replay_.SetSpeed(1);
    replay_.Open();
    now_ += time;
    replay_.Pump();
    return Now();
  }

  test_support::ScratchDir scratch_{"tarvel_mixed_replay_"};
  std::filesystem::path file_ = scratch_.path() / "mixed.tcap";
  std::int64_t now_ = 0;
  platform::ReplaySerialPort replay_{[this] { return now_; }};
  Station station_{replay_, [this] { return now_; }};
  std::map<std::uint8_t, Bytes> frames_;
  std::uint64_t checksum_logs_ = 0;
};

TEST_F(MixedReplayTest, SteppingBackShowsEachFrameAsPlayingForwardToItDid) {
  replay_.Open();
  replay_.SetPaused(true);
  std::vector<Shown> forward{Now()};  // before the first frame
  for (;;) {
    const std::uint64_t before = station_.health.good_frames();
    replay_.StepFrame(1);
    if (station_.health.good_frames() == before) break;
    forward.push_back(Now());
  }
  ASSERT_GT(forward.size(), 500u);
  EXPECT_GT(checksum_logs_, 0u);
  const std::vector<std::uint64_t> counted = Counted();
  // Back one frame at a time to before the first, across every point: each shows what playing
  // forward to that frame showed, and nothing is counted or logged again.
  for (std::size_t i = forward.size() - 1; i-- > 0;) {
    replay_.StepFrame(-1);
    ASSERT_EQ(Now(), forward[i]) << "back at frame " << i;
  }
  EXPECT_EQ(Counted(), counted);
  for (std::size_t i = 1; i < 30; ++i) {  // and forward again, counted as they come
    replay_.StepFrame(1);
    ASSERT_EQ(Now(), forward[i]) << "on at frame " << i;
  }
  EXPECT_EQ(Counted()[1], counted[1] + 29);
  // N on, M back, across a point.
  for (const auto& [on, back] : {std::pair{200, 7}, std::pair{13, 60}}) {
    for (int i = 0; i < on; ++i)
      replay_.StepFrame(1);
    for (int i = 0; i < back; ++i)
      replay_.StepFrame(-1);
  }
  EXPECT_EQ(Now(), forward[29 + 200 - 7 + 13 - 60]);
}

TEST_F(MixedReplayTest, SeekingEitherWayShowsWhatPlayingToThatTimeShows) {
  constexpr std::int64_t kMs = 1'000'000;
  // Before the first delivery, just after points (which stand at the first delivery of each
  // second), between them, at the end.
  for (const std::int64_t time : {std::int64_t{3} * kMs, 1003 * kMs, 2011 * kMs, 2500 * kMs,
                                  3995 * kMs, 4001 * kMs, 5000 * kMs}) {
    SCOPED_TRACE(time);
    const Shown played = PlayedTo(time);
    replay_.SetSpeed(0);
    replay_.Pump();  // to the end
    ASSERT_TRUE(replay_.finished());
    const std::vector<std::uint64_t> counted = Counted();
    replay_.SeekTime(time);  // back
    EXPECT_EQ(Now(), played);
    replay_.SeekTime(0);
    replay_.SeekTime(time);  // on
    EXPECT_EQ(Now(), played);
    EXPECT_EQ(Counted(), counted);
  }
}

// A capture of two attitude frames and then ten minutes of bytes without a frame (a recording
// at the wrong line rate), as a capture or raw bytes. Stepping back from its end must not read
// it all again from every point before.
TEST(ReplayStepBackTest, ReadsAboutASecondOfStreamWhateverLiesBefore) {
  test_support::ScratchDir scratch("tarvel_sparse_replay_");
  struct Case {
    const char* name;
    std::optional<serial::LineSettings> raw_line;  // none: a capture at 115,200 baud
    double bytes_per_second;
    bool still = false;  // the capture's times stand still after the frames (damaged)
  };
  for (const Case& c : {Case{"capture", std::nullopt, 11'520},
                        Case{"raw", serial::LineSettings::FromText("9600,n,8,1"), 960},
                        Case{"times standing still", std::nullopt, 11'520, true}}) {
    SCOPED_TRACE(c.name);
    const auto file = scratch.path() / c.name;
    std::mt19937 random(3);
    const auto noise = [&](std::size_t n) {
      Bytes bytes(n);
      for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random() % 0xA5);  // never a header
      return bytes;
    };
    const auto per_10ms = static_cast<std::size_t>(c.bytes_per_second / 100);
    if (c.raw_line) {
      std::ofstream out(file, std::ios::binary);
      for (const float yaw : {1.f, 2.f}) {
        const Bytes frame = ImuFrame(yaw);
        out.write(reinterpret_cast<const char*>(frame.data()),
                  static_cast<std::streamsize>(frame.size()));
      }
      const Bytes rest = noise(per_10ms * 100 * 600);
      out.write(reinterpret_cast<const char*>(rest.data()),
                static_cast<std::streamsize>(rest.size()));
    } else {
      capture::Writer writer;
      ASSERT_TRUE(writer.Open(file, {"115200,n,8,1", "SIM", 0}, nullptr));
      writer.Append(capture::Direction::kReceived, 10 * kMs, ImuFrame(1));
      writer.Append(capture::Direction::kReceived, 20 * kMs, ImuFrame(2));
      for (std::int64_t step = 3; step <= 100 * 600; ++step)
        writer.Append(capture::Direction::kReceived, c.still ? 20 * kMs : step * 10 * kMs,
                      noise(per_10ms));
      ASSERT_TRUE(writer.Close());
    }
    std::int64_t now = 0;
    platform::ReplaySerialPort replay([&] { return now; });
    Station station(replay, [&] { return now; });
    station.FollowReplay(replay);
    ASSERT_TRUE(replay.Load(file, c.raw_line, nullptr));
    replay.Open();
    replay.SetSpeed(0);
    replay.Pump();
    ASSERT_TRUE(replay.finished());
    ASSERT_FLOAT_EQ(station.telemetry.yaw, 2);
    replay.SetPaused(true);
    const std::uint64_t read = replay.bytes_read();
    replay.StepFrame(-1);
    EXPECT_FLOAT_EQ(station.telemetry.yaw, 1);
    // The stretch from the last point, the one from the start to the frame shown, and the way
    // back to the frame before it: a second or less each, or 2 KiB where a second holds less
    // (256 KiB where times stand still).
    const double stretch = c.still ? 256 * 1024 : std::max(c.bytes_per_second, 2048.0);
    EXPECT_LE(replay.bytes_read() - read, 3 * stretch + 1000);
    replay.StepFrame(-1);  // before the first frame: nothing shown
    EXPECT_FLOAT_EQ(station.telemetry.yaw, 0);
    replay.StepFrame(1);
    EXPECT_FLOAT_EQ(station.telemetry.yaw, 1);
  }
}

// Times no recording can have: the replay goes on, each such record right after the one
// before it, the later ones counting on from the last good time, and says where the times
// went wrong.
TEST(ReplayTimesTest, ImplausibleTimesPlayRightAfterTheRecordBefore) {
  test_support::ScratchDir scratch("tarvel_replay_times_");
  constexpr std::int64_t kDay = 86'400'000'000'000;
  struct Case {
    const char* name;
    std::vector<std::int64_t> times;  // of ten attitude frames, yaw 0..9
    std::int64_t duration, damaged_at;
    std::size_t by_450ms;  // frames delivered after 450 ms at 1x
  };
  std::vector<std::int64_t> far_first, gap, spike, back, set_back;
  for (std::int64_t i = 0; i < 10; ++i) {
    far_first.push_back(i == 0 ? std::int64_t{1} << 62 : i * 100 * kMs);
    gap.push_back(i < 5 ? i * 100 * kMs : 2 * kDay + i * 100 * kMs);  // two days with nothing
    spike.push_back(i == 5 ? 2 * kDay : i * 100 * kMs);
    back.push_back(i == 5 ? 50 * kMs : i * 100 * kMs);
    set_back.push_back(i < 5 ? i * 100 * kMs : (i - 5) * 100 * kMs);  // the clock set back
  }
  for (const Case& c : {Case{"far future first", far_first, 900 * kMs, 0, 5},
                        Case{"two days between", gap, 800 * kMs, 400 * kMs, 6},
                        Case{"one time ahead", spike, 900 * kMs, 400 * kMs, 6},
                        Case{"one time back", back, 900 * kMs, 400 * kMs, 6},
                        Case{"the clock set back", set_back, 800 * kMs, 400 * kMs, 6}}) {
    SCOPED_TRACE(c.name);
    const auto file = scratch.path() / "times.tcap";
    {
      // Written as damaged as it is (the writer would never let a time fall).
      std::string bytes = capture::EncodeHeader({"115200,n,8,1", "SIM", 0});
      for (std::size_t i = 0; i < c.times.size(); ++i)
        capture::AppendRecord(bytes, capture::Direction::kReceived, c.times[i],
                              ImuFrame(static_cast<float>(i)));
      std::ofstream(file, std::ios::binary) << bytes;
    }
    std::int64_t now = 0;
    platform::ReplaySerialPort replay([&] { return now; });
    Station station(replay, [&] { return now; });
    std::size_t frames = 0;
    QObject::connect(&station.session, &LinkSession::imuFrame, [&] { ++frames; });
    ASSERT_TRUE(replay.Load(file, std::nullopt, nullptr));
    EXPECT_EQ(replay.duration_ns(), c.duration);
    EXPECT_EQ(replay.times_damaged_at(), c.damaged_at);
    replay.Open();
    now += 450 * kMs;
    replay.Pump();
    EXPECT_EQ(frames, c.by_450ms);
    now += 500 * kMs;
    replay.Pump();
    EXPECT_EQ(frames, 10u);
    EXPECT_TRUE(replay.finished());
  }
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
    bool index_rebuilt = true;
    const auto r = test_support::ReadCapture(dir.path() / name, nullptr, &index_rebuilt);
    EXPECT_FALSE(index_rebuilt);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].direction, capture::Direction::kReceived);
    EXPECT_EQ(r[0].time_ns, 0);
    EXPECT_EQ(r[0].bytes, ImuFrame(1));
    EXPECT_EQ(r[1].direction, capture::Direction::kSent);
    EXPECT_EQ(r[1].time_ns, 250 * kMs);
    EXPECT_EQ(r[2].time_ns, 500 * kMs);
  }
}

}  // namespace
}  // namespace tarvel::station
