// The built-in simulated board keeps its frame rates against a clock the test moves by hand.

#include "platform/sim_serial_port.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "link/frame_receiver.h"
#include "link/frame_types.h"

namespace tarvel::platform {
namespace {

constexpr std::int64_t kMs = 1'000'000;

struct ImuCounter final : link::FrameEvents {
  void OnGoodFrame(link::FrameView frame) override { imu += frame.type() == link::kTypeImu; }
  void OnChecksumError() override {}
  void OnHeaderMissing() override {}
  int imu = 0;
};

TEST(SimSerialPortTest, FrameRateStaysExactWhateverTheTicksAndAStallBurstsOnlyTheCatchUp) {
  // Late ticks, ticks off by odd fractions, ticks far more often than frames.
  for (const std::int64_t tick : {10 * kMs + kMs / 2, 13 * kMs + 1, 3 * kMs + 1}) {
    SCOPED_TRACE(tick);
    std::int64_t now = 123'456'789;
    SimSerialPort port([&] { return now; });
    ImuCounter counter;
    link::FrameReceiver receiver(counter);
    QObject::connect(&port, &SerialPort::bytesReceived, [&](const QByteArray& bytes) {
      receiver.Feed({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                     static_cast<std::size_t>(bytes.size())});
    });
    auto run_for = [&](std::int64_t ms) {
      for (const std::int64_t end = now + ms * kMs; now + tick <= end;) {
        now += tick;
        port.OnTick();
      }
    };
    port.Open();
    run_for(20'000);
    EXPECT_NEAR(counter.imu, 1000, 1);  // 50 a second
    now += 5'000 * kMs;                 // a stall
    const int before_stall = counter.imu;
    port.OnTick();
    EXPECT_LE(counter.imu - before_stall, SimSerialPort::kMaxCatchUpMs / 20 + 1);
    const int after_stall = counter.imu;
    run_for(10'000);
    EXPECT_NEAR(counter.imu - after_stall, 500, 1);
  }
}

}  // namespace
}  // namespace tarvel::platform
