// The link session: one report per good frame to the sinks of its kind, nothing for short or
// unknown frames but the counts, deliveries in order even when a sink re-enters, the one close
// path, and the command sender.

#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/decoders.h"
#include "link/frame.h"
#include "link/frame_types.h"
#include "station/station.h"
#include "support/fake_serial_port.h"

namespace tarvel::station {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Records, in order, every signal of the session by name.
class Recorder {
 public:
  // Each signal is connected with the session as the receiver context, so the slot runs
  // synchronously in emission order and stays connected as long as the session lives. The lambda
  // ignores the signal's arguments, which Qt allows for a functor taking fewer parameters.
  explicit Recorder(LinkSession& s) {
    auto add = [&](auto signal, const char* name) {
      QObject::connect(&s, signal, &s, [this, name] { events << name; });
    };
    add(&LinkSession::imuFrame, "imu");
    add(&LinkSession::motionFrame, "motion");
    add(&LinkSession::pwmInFrame, "pwmIn");
    add(&LinkSession::pwmOutFrame, "pwmOut");
    add(&LinkSession::trackFrame, "track");
    add(&LinkSession::pidFrame, "pid");
    add(&LinkSession::gpsFrame, "gps");
    add(&LinkSession::targetFrame, "target");
    add(&LinkSession::statusFrame, "status");
    add(&LinkSession::magRangeFrame, "magRange");
    add(&LinkSession::flowFrame, "flow");
    add(&LinkSession::checksumError, "checksum");
    add(&LinkSession::headerMissing, "noHeader");
    add(&LinkSession::overflowed, "overflow");
    add(&LinkSession::deviceLost, "deviceLost");
    add(&LinkSession::portClosed, "closed");
    // The type byte is printed as two uppercase hex digits, so a frame of type 0xA1 is recorded as
    // "frame A1", the form the expected lists use.
    QObject::connect(&s, &LinkSession::frameReceived, &s, [this](std::uint8_t type) {
      events << QString::asprintf("frame %02X", type);
    });
  }
  QStringList events;
};

class LinkSessionTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: the port, then the clock value, then the station,
  // which reads the time through the lambda, then the recorder, which needs the session to exist
  // already. A test moves the clock by assigning to now_.
  LinkSessionTest() : station_(port_, [this] { return now_; }), recorder_(station_.session) {}

  // The payload is all zeros, and the port hands the frame to the session at once, inside this
  // call.
  void DeliverFrame(std::uint8_t type, int payload_size) {
    port_.Deliver(link::BuildFrame(type, Bytes(static_cast<std::size_t>(payload_size), 0)));
  }
  LinkSession& session() { return station_.session; }

  test_support::FakeSerialPort port_;
  // One second in nanoseconds, so stamps read from the session come out as 1 in frame_time_s().
  Nanos now_ = 1'000'000'000;
  Station station_;
  Recorder recorder_;
};

struct KindCase {
  std::uint8_t type;
  const char* signal;
};

class LinkSessionKindTest : public LinkSessionTest,
                            public ::testing::WithParamInterface<KindCase> {};

TEST_P(LinkSessionKindTest, AFrameReachesOnlyTheSinksOfItsKindAndAShortOneNobody) {
  const KindCase& c = GetParam();
  // A full frame carries exactly the layout's payload; one byte fewer makes it short.
  const int layout = link::LayoutSize(c.type);
  DeliverFrame(c.type, layout);
  EXPECT_EQ(recorder_.events,
            QStringList({QString::asprintf("frame %02X", c.type), QString(c.signal)}));
  recorder_.events.clear();
  DeliverFrame(c.type, layout - 1);
  EXPECT_EQ(recorder_.events, QStringList({QString::asprintf("frame %02X", c.type)}));
  EXPECT_EQ(station_.health.Snapshot(now_, {}).short_frames, 1u);
  // A short frame still counts as a frame of its TYPE: one full and one short give 2.
  EXPECT_EQ(station_.health.frames_of(c.type), 2u);
}

// Two cases share the signal name "pid", so the index is appended to keep the test names unique.
INSTANTIATE_TEST_SUITE_P(
    All, LinkSessionKindTest,
    ::testing::Values(KindCase{link::kTypeImu, "imu"}, KindCase{link::kTypeMotion, "motion"},
                      KindCase{link::kTypePwmIn, "pwmIn"}, KindCase{link::kTypePwmOut, "pwmOut"},
                      KindCase{link::kTypeTrack, "track"}, KindCase{0xD1, "pid"},
                      KindCase{0xD5, "pid"}, KindCase{link::kTypeGps, "gps"},
                      KindCase{link::kTypeTarget, "target"}, KindCase{link::kTypeStatus, "status"},
                      KindCase{link::kTypeMagRange, "magRange"}, KindCase{link::kTypeFlow, "flow"}),
    [](const auto& info) { return std::string(info.param.signal) + std::to_string(info.index); });

TEST_F(LinkSessionTest, UnknownTypesAndBadFramesAreOnlyReportedAndCounted) {
  DeliverFrame(0xE0, 0);
  DeliverFrame(0xD6, 12);
  // Compared with the gyro-zero command at the end of this file (A5 5A 04 E0 E4 AA), this differs
  // only in the checksum byte, E5 instead of E4.
  port_.Deliver(Bytes{0xA5, 0x5A, 0x04, 0xE0, 0xE5, 0xAA});
  port_.Deliver(Bytes(101, 0x00));
  EXPECT_EQ(recorder_.events, QStringList({"frame E0", "frame D6", "checksum", "noHeader"}));
  const LinkHealthSnapshot h = station_.health.Snapshot(now_, {});
  EXPECT_EQ(h.unknown_types, 2u);
  EXPECT_EQ(h.checksum_errors, 1u);
  EXPECT_EQ(h.header_missing, 1u);
  // A frame adds 6 bytes to its payload: 0 + 6 for 0xE0 and 12 + 6 for 0xD6. The bad frame adds 6
  // and the filler adds 101.
  EXPECT_EQ(h.bytes_received, 6u + 18u + 6u + 101u);
}

// The station fills its telemetry in its own slot, connected before this test's slot. Qt calls the
// slots of one signal in connection order, so the test already sees the new yaw.
TEST_F(LinkSessionTest, TheStationsRecordsAreFilledBeforeOtherSinksRun) {
  float yaw_seen = -1;
  QObject::connect(&session(), &LinkSession::imuFrame, &session(),
                   [&](const link::ImuReport&) { yaw_seen = station_.telemetry.yaw; });
  Bytes imu(14, 0);
  imu[1] = 123;  // yaw 12.3
  port_.Deliver(link::BuildFrame(link::kTypeImu, imu));
  EXPECT_FLOAT_EQ(yaw_seen, 12.3f);
  EXPECT_TRUE(station_.telemetry.imu_new);
  EXPECT_EQ(station_.telemetry.imu_frame_count, 1);
}

// The flow frame delivered from inside the imu slot must wait until the gps frame that was already
// in the first delivery has been handled. That is why "frame 0F" comes last.
TEST_F(LinkSessionTest, BytesDeliveredWhileASinkRunsAreHandledAfterwardsInOrder) {
  bool nested = false;
  QObject::connect(&session(), &LinkSession::imuFrame, &session(), [&] {
    if (nested) return;
    nested = true;  // as if the sink ran the event loop and the port delivered more
    port_.Deliver(link::BuildFrame(link::kTypeFlow, Bytes(4, 0)));
  });
  Bytes two = link::BuildFrame(link::kTypeImu, Bytes(14, 0));
  const Bytes gps = link::BuildFrame(link::kTypeGps, Bytes(15, 0));
  two.insert(two.end(), gps.begin(), gps.end());
  port_.Deliver(two);
  EXPECT_EQ(recorder_.events,
            QStringList({"frame A1", "imu", "frame A3", "gps", "frame 0F", "flow"}));
}

// The flow frame ends 16 bytes before the delivery's last byte, so it is stamped 16 × 10 bits /
// 115200 ≈ 1.39 ms before `now_`. The snapshot lists types in TYPE order, 0x0F before 0xA6.
TEST_F(LinkSessionTest, FramesOfOneDeliveryAreTimedByTheirPlaceInIt) {
  // 115200 8N1: 86.8 us a byte. The delivery arrives with its last byte at `now_`.
  Bytes both = link::BuildFrame(link::kTypeFlow, Bytes(4, 0));             // 10 bytes
  const Bytes status = link::BuildFrame(link::kTypeStatus, Bytes(10, 0));  // 16 bytes
  both.insert(both.end(), status.begin(), status.end());
  port_.Deliver(both);
  const LinkHealthSnapshot h = station_.health.Snapshot(now_, port_.line_settings());
  ASSERT_EQ(h.types.size(), 2u);
  EXPECT_NEAR(h.types[0].since_last_s, 16 * 10 / 115200.0, 1e-7);  // 0x0F, 16 bytes before
  EXPECT_NEAR(h.types[1].since_last_s, 0, 1e-9);                   // 0xA6, the last byte
}

// A frame from the line is stamped at its delivery's arrival; a replay's at the time of the
// record that completed it, a delivery queued behind a sink with the times it came with.
TEST_F(LinkSessionTest, EachFrameIsStampedWithTheTimeOfTheRecordThatCompletedIt) {
  constexpr Nanos kS = 1'000'000'000;
  std::vector<double> stamps;
  bool nested = false;
  // The nested replay delivery happens only on the second pass: on the first, captured is empty
  // because the bytes come from the line.
  QObject::connect(&session(), &LinkSession::frameReceived, &session(), [&](std::uint8_t type) {
    stamps.push_back(session().frame_time_s());
    if (type != link::kTypeFlow || port_.captured.empty() || nested) return;
    nested = true;  // as if the sink ran the event loop and the replay delivered more
    // The nested delivery carries a single record covering its 10 bytes at 4 s. It is handled
    // after the status frame, so 4 is the last stamp.
    port_.captured = {{10, 4 * kS}};
    port_.Deliver(link::BuildFrame(link::kTypeFlow, Bytes(4, 0)));
  });
  Bytes both = link::BuildFrame(link::kTypeFlow, Bytes(4, 0));             // 10 bytes
  const Bytes status = link::BuildFrame(link::kTypeStatus, Bytes(10, 0));  // 16 bytes
  both.insert(both.end(), status.begin(), status.end());
  port_.Deliver(both);
  // The status frame's first two bytes came with the first record, its rest with the second.
  port_.captured = {{12, 2 * kS}, {26, 3 * kS}};
  port_.Deliver(both);
  EXPECT_EQ(stamps, std::vector<double>({1, 1, 2, 3, 4}));
}

// Stamps for frames that come from the line, then from a replay played from its start, sought
// back, and the line again: each stretch as far apart as its source says, never going back.
TEST(StreamTimesTest, EachStretchKeepsItsSpacingAndStampsNeverGoBack) {
  struct Frame {
    Nanos time;
    bool captured;
    Nanos stamp;
  };
  const struct {
    const char* name;
    std::vector<Frame> frames;
  } kCases[] = {
      {"a replay first keeps its times", {{0, true, 0}, {5, true, 5}, {9, true, 9}}},
      {"the line, a replay, a seek back, the line again",
       {{1000, false, 1000},
        {1010, false, 1010},
        {0, true, 1010},
        {5, true, 1015},
        {2, true, 1015},
        {3, true, 1016},
        {1020, false, 1020},
        {1030, false, 1030}}},
      {"a replay played ahead of the line's clock",
       {{100, false, 100}, {0, true, 100}, {500, true, 600}, {200, false, 600}, {210, false, 610}}},
      {"a seek forward keeps the gap", {{0, true, 0}, {10, true, 10}, {400, true, 400}}},
  };
  // A traced example of the rules: a replay begins at the last stamp (0 → 1010) and keeps its
  // spacing (5 → 1015). A seek back holds the stamp (2 → 1015) and spacing resumes from there (3 →
  // 1016). Line time that is behind is held as well (200 → 600, then 210 → 610).
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    StreamTimes times;
    for (const Frame& f : c.frames)
      EXPECT_EQ(times.Next(f.time, f.captured), f.stamp) << f.time;
  }
}

TEST_F(LinkSessionTest, OneClosePathForTheSwitchTheCloseOperationAndALostDevice) {
  port_.Open();
  session().port_open_requested = true;
  // A frame is left half received, so closing has to drop work in progress as well.
  port_.Deliver(Bytes{0xA5, 0x5A, 0x12, 0xA1});
  session().ClosePort();
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_FALSE(session().port_open_requested);
  EXPECT_FALSE(session().receiver().receiving());
  EXPECT_EQ(recorder_.events, QStringList({"closed"}));

  port_.Open();
  session().port_open_requested = true;
  port_.Deliver(Bytes{0xA5, 0x5A, 0x12, 0xA1});
  port_.LoseDevice();
  EXPECT_FALSE(session().port_open_requested);
  EXPECT_FALSE(session().receiver().receiving());
  // A lost device raises deviceLost and then goes through the same close path, emitting closed
  // once more.
  EXPECT_EQ(recorder_.events, QStringList({"closed", "deviceLost", "closed"}));
  EXPECT_EQ(station_.health.Snapshot(now_, {}).device_losses, 1u);
}

TEST_F(LinkSessionTest, OverflowDiscardsOnceAndKeepsTheFrameInProgress) {
  // Three bytes of a frame are left pending when the overflow arrives.
  port_.Deliver(Bytes{0xA5, 0x5A, 0x04});
  const int discards = port_.discards;
  port_.SignalOverflow();
  EXPECT_EQ(port_.discards, discards + 1);
  // The overflow empties the port's buffer once, but the frame the receiver has already begun is
  // kept.
  EXPECT_TRUE(session().receiver().receiving());
  EXPECT_EQ(recorder_.events, QStringList({"overflow"}));
  EXPECT_EQ(station_.health.Snapshot(now_, {}).overflows, 1u);
}

TEST_F(LinkSessionTest, SenderIsSilentWhileClosedAndWritesLogsAndCountsWhileOpen) {
  QStringList log;
  int sent = 0;
  CommandSender& sender = station_.sender;
  QObject::connect(&station_.log, &MessageLog::posted, [&](const QString& l) { log << l; });
  QObject::connect(&sender, &CommandSender::sent, [&] { ++sent; });
  // While the port is closed, both Send calls return false. Nothing is written or logged, and sent
  // is not emitted.
  EXPECT_FALSE(sender.SendLogged(link::GyroZeroCommand(), QStringLiteral("陀螺标零偏")));
  EXPECT_FALSE(sender.Send(link::ReadPidCommand(1)));
  EXPECT_TRUE(port_.written.empty());
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(sent, 0);

  port_.Open();
  EXPECT_TRUE(sender.SendLogged(link::GyroZeroCommand(), QStringLiteral("陀螺标零偏")));
  EXPECT_TRUE(sender.Send(link::ReadPidCommand(1)));
  // In both commands the checksum byte equals length plus type: 04 + E0 = E4 and 04 + D1 = D5.
  EXPECT_EQ(port_.written, (std::vector<Bytes>{{0xA5, 0x5A, 0x04, 0xE0, 0xE4, 0xAA},
                                               {0xA5, 0x5A, 0x04, 0xD1, 0xD5, 0xAA}}));
  // Only SendLogged posts to the log: its label with a fixed suffix, then the bytes in hex. Send
  // posts nothing.
  EXPECT_EQ(log, QStringList({"陀螺标零偏 命令已经发送！", "命令格式(HEX): A5 5A 04 E0 E4 AA"}));
  EXPECT_EQ(sent, 2);
  // Two 6-byte commands give 12 bytes sent.
  EXPECT_EQ(station_.health.Snapshot(now_, {}).bytes_sent, 12u);
}

}  // namespace
}  // namespace tarvel::station
