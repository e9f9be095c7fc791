// The telemetry for other programs: the datagrams a UDP socket receives are tarvel-decode's
// lines of the same stream with the receive time; a choice that cannot send says so once and
// sends nothing; datagrams the socket does not take are counted as dropped.

#include "station/telemetry_out.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStringList>
#include <QThread>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "decode_json/json_lines.h"
#include "link/frame.h"
#include "link/frame_receiver.h"
#include "link/frame_types.h"
#include "station/station.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"

namespace tarvel::station {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t kFirstTime = 1'765'353'903'007'000'000;  // 2025-12-10, in ns

// A socket the system refuses the chosen datagrams of (0 the first), as a full one would.
class RefusingSocket : public platform::UdpSocket {
 public:
  explicit RefusingSocket(std::set<int> refused) : refused_(std::move(refused)) {}
  bool Send(std::span<const char> datagram) override {
    if (refused_.count(count_++) > 0) return false;
    return UdpSocket::Send(datagram);
  }

 private:
  std::set<int> refused_;
  int count_ = 0;
};

// A frame of every TYPE the station decodes with payloads of random bytes, and around them
// what the receiver must get right: noise, a damaged checksum, a frame too short for its
// TYPE and one of a TYPE without a decoder.
Bytes MixedStream() {
  std::mt19937 random(7);
  auto payload = [&](std::size_t n) {
    Bytes p(n);
    for (auto& b : p)
      b = static_cast<std::uint8_t>(random());
    return p;
  };
  Bytes out = {0x00, 0xA5, 0x13, 0x5A};  // noise, a header split by a stray byte
  for (std::uint8_t type :
       {link::kTypeImu, link::kTypeMotion, link::kTypeGps, link::kTypeTarget, link::kTypeStatus,
        link::kTypeMagRange, link::kTypeFlow, link::kTypePwmIn, link::kTypePwmOut, link::kTypeTrack,
        std::uint8_t(link::kTypePidBase + 3)})
    link::AppendFrame(out, type, payload(40));
  Bytes damaged = link::BuildFrame(link::kTypeImu, payload(40));
  damaged[damaged.size() - 2] ^= 0xFF;
  out.insert(out.end(), damaged.begin(), damaged.end());
  link::AppendFrame(out, link::kTypeImu, payload(3));  // too short for its layout
  link::AppendFrame(out, 0x77, payload(5));            // no decoder
  link::AppendFrame(out, link::kTypeMotion, payload(18));
  return out;
}

// Attitude frames one after another, as a fast stream brings them.
Bytes RepeatedImu(int count) {
  Bytes out;
  for (int i = 0; i < count; ++i) {
    Bytes p(18, static_cast<std::uint8_t>(i));
    link::AppendFrame(out, link::kTypeImu, p);
  }
  return out;
}

// tarvel-decode's lines of `stream` (its frame lines: the receiver's other events are not
// frames), each with the receive time the test's clock gives the n-th frame.
std::vector<std::string> DecodeLinesWithTimes(const Bytes& stream) {
  std::string all;
  decode_json::JsonLineWriter writer(all);
  link::FrameReceiver receiver(writer);
  receiver.Feed(stream);
  std::vector<std::string> lines;
  std::int64_t time = kFirstTime;
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t end = all.find('\n', start) + 1;
    std::string line = all.substr(start, end - start);
    start = end;
    if (line.rfind(R"({"event":"frame")", 0) != 0) continue;
    decode_json::AppendLastMember(line, "received_ns", time++);
    lines.push_back(line);
  }
  return lines;
}

class TelemetryOutTest : public ::testing::Test {
 protected:
  TelemetryOutTest() {
    QObject::connect(&station_.log, &MessageLog::posted,
                     [this](const QString& line) { log_ << line; });
  }

  // A listener on a free port of this machine.
  std::uint16_t Listen() {
    platform::UdpEndpoint local;
    EXPECT_EQ(platform::ParseEndpoint("127.0.0.1", "1", &local), platform::EndpointProblem::kNone);
    local.port = 0;
    EXPECT_FALSE(listener_.Bind(local));
    return listener_.local_port();
  }

  // A sender of its own (the station's is off) with a clock that counts up from kFirstTime.
  std::unique_ptr<TelemetryOut> MakeSender(std::unique_ptr<platform::UdpSocket> socket = {}) {
    return std::make_unique<TelemetryOut>(
        station_.session, station_.health, station_.log, nullptr, [this] { return time_++; },
        std::move(socket));
  }

  // Delivers `stream` in pieces of `piece` bytes, taking in every datagram after each.
  void Deliver(const Bytes& stream, std::size_t piece) {
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      const std::size_t n = std::min(piece, stream.size() - at);
      port_.Deliver(std::span(stream).subspan(at, n));
      Drain();
    }
  }
  // Loopback datagrams are there once sent; a short wait covers a slow system (Wine).
  void Drain(int expect_more_ms = 0) {
    QElapsedTimer waited;
    waited.start();
    do {
      while (std::optional<std::string> d = listener_.Receive())
        received_.push_back(*d);
      if (expect_more_ms > 0) QThread::msleep(5);
    } while (waited.elapsed() < expect_more_ms);
  }

  test_support::FakeSerialPort port_;
  Station station_{port_};
  QStringList log_;
  platform::UdpSocket listener_;
  std::vector<std::string> received_;
  std::int64_t time_ = kFirstTime;
};

TEST_F(TelemetryOutTest, DatagramsAreTheDecodersLinesWithTheReceiveTime) {
  struct Case {
    const char* name;
    Bytes stream;
    std::size_t piece;  // bytes per delivery
    bool catching_up;   // a replay delivering again what it had delivered
  };
  const std::vector<Case> cases = {
      {"every TYPE and the receiver's troubles, whole", MixedStream(), 4096, false},
      {"the same, a byte a delivery", MixedStream(), 1, false},
      {"the same, 7 bytes a delivery", MixedStream(), 7, false},
      {"a fast attitude stream", RepeatedImu(100), 64, false},
      {"a replay catching up sends nothing again", MixedStream(), 4096, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received_.clear();
    time_ = kFirstTime;
    const std::uint16_t port = Listen();
    std::unique_ptr<TelemetryOut> out = MakeSender();
    out->Set({true, QStringLiteral("127.0.0.1"), QString::number(port)});
    ASSERT_TRUE(out->sending()) << log_.join('\n').toStdString();
    station_.session.ResetReceiver();
    station_.session.SetCatchingUp(c.catching_up);
    Deliver(c.stream, c.piece);
    station_.session.SetCatchingUp(false);
    const std::vector<std::string> expected =
        c.catching_up ? std::vector<std::string>{} : DecodeLinesWithTimes(c.stream);
    Drain(expected.size() == received_.size() ? 0 : 1000);
    EXPECT_EQ(received_, expected);
    if (!c.catching_up) {
      EXPECT_FALSE(expected.empty());
    }
  }
}

// Not an IP address, or a port outside 1 to 65535: one line, then nothing sent, however many
// frames come; chosen in the window (said at once) or read from the settings (said with the
// first frame, when the message log is shown).
TEST_F(TelemetryOutTest, AChoiceThatCannotSendSaysSoOnceAndSendsNothing) {
  struct Case {
    const char* address;
    const char* port;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"localhost", "9870", "遥测(UDP)未发送: “localhost”不是IP地址"},
      {"192.168.1.300", "9870", "遥测(UDP)未发送: “192.168.1.300”不是IP地址"},
      {"", "9870", "遥测(UDP)未发送: “”不是IP地址"},
      {"127.0.0.1", "70000", "遥测(UDP)未发送: 端口“70000”不在1到65535之间"},
      {"127.0.0.1", "0", "遥测(UDP)未发送: 端口“0”不在1到65535之间"},
      {"::1", "98x", "遥测(UDP)未发送: 端口“98x”不在1到65535之间"},
      {"127.0.0.1", "", "遥测(UDP)未发送: 端口“”不在1到65535之间"},
  };
  test_support::ScratchDir scratch{"tarvel_telemetry_"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + ":" + c.port);
    const TelemetryChoice choice{true, QString::fromUtf8(c.address), QString::fromUtf8(c.port)};
    {  // chosen in the window
      log_.clear();
      station_.health.Reset();
      std::unique_ptr<TelemetryOut> out = MakeSender();
      out->Set(choice);
      EXPECT_EQ(log_, QStringList({QString::fromUtf8(c.line)}));
      Deliver(RepeatedImu(20), 64);
      EXPECT_EQ(log_.size(), 1);
      EXPECT_FALSE(out->sending());
      EXPECT_EQ(station_.health.Snapshot(0, {}).telemetry_sent, 0u);
      EXPECT_EQ(station_.health.Snapshot(0, {}).telemetry_dropped, 0u);
    }
    {  // read from the user's settings
      QSettings settings(QString::fromStdString((scratch.path() / "user.conf").string()),
                         QSettings::IniFormat);
      TelemetryOut(station_.session, station_.health, station_.log, &settings).Set(choice);
      log_.clear();
      station_.health.Reset();
      TelemetryOut out(station_.session, station_.health, station_.log, &settings);
      EXPECT_EQ(out.choice(), choice);
      EXPECT_TRUE(log_.isEmpty());
      Deliver(RepeatedImu(20), 64);
      EXPECT_EQ(log_, QStringList({QString::fromUtf8(c.line)}));
      EXPECT_EQ(station_.health.Snapshot(0, {}).telemetry_sent, 0u);
    }
  }
}

// A datagram the system does not take at once is dropped, never waited for, and counted.
TEST_F(TelemetryOutTest, DatagramsTheSocketRefusesAreCountedAsDropped) {
  struct Case {
    const char* name;
    std::set<int> refused;
  };
  const std::vector<Case> cases = {
      {"none", {}},
      {"some", {0, 3, 4, 9}},
      {"all", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received_.clear();
    station_.health.Reset();
    const std::uint16_t port = Listen();
    std::unique_ptr<TelemetryOut> out = MakeSender(std::make_unique<RefusingSocket>(c.refused));
    out->Set({true, QStringLiteral("127.0.0.1"), QString::number(port)});
    Deliver(RepeatedImu(10), 4096);
    const LinkHealthSnapshot s = station_.health.Snapshot(0, {});
    EXPECT_EQ(s.telemetry_dropped, c.refused.size());
    EXPECT_EQ(s.telemetry_sent, 10 - c.refused.size());
    Drain(received_.size() == s.telemetry_sent ? 0 : 1000);
    EXPECT_EQ(received_.size(), s.telemetry_sent);
  }
}

TEST_F(TelemetryOutTest, TheChoiceIsRememberedAndOffByDefault) {
  test_support::ScratchDir scratch{"tarvel_telemetry_"};
  QSettings settings(QString::fromStdString((scratch.path() / "user.conf").string()),
                     QSettings::IniFormat);
  const TelemetryChoice defaults;
  EXPECT_EQ(TelemetryOut(station_.session, station_.health, station_.log, &settings).choice(),
            defaults);
  EXPECT_FALSE(defaults.send);
  EXPECT_EQ(defaults.address + ":" + defaults.port, "127.0.0.1:9870");
  const TelemetryChoice chosen{true, QStringLiteral("::1"), QStringLiteral("9999")};
  TelemetryOut(station_.session, station_.health, station_.log, &settings).Set(chosen);
  TelemetryOut again(station_.session, station_.health, station_.log, &settings);
  EXPECT_EQ(again.choice(), chosen);
  EXPECT_TRUE(again.sending());
}

}  // namespace
}  // namespace tarvel::station
