// The status bar's texts from one snapshot of the link's health and the port's state.

#include <gtest/gtest.h>

#include "main/link_status_bar.h"

namespace tarvel::main_window {
namespace {

using station::Nanos;
constexpr Nanos kMs = 1'000'000;

TEST(LinkStatusTexts, StateAndTheTimeSinceTheLastFrameFollowThePort) {
  struct Case {
    PortState state;
    double since_last_s;  // of the newer of two TYPEs
    QString state_text, quiet;
  };
  const Case cases[] = {
      {PortState::kConnected, 0.9, "已连接", ""},
      {PortState::kConnected, 3.24, "已连接", "距上一帧 3.2 s"},
      {PortState::kReplay, 1.5, "回放", "距上一帧 1.5 s"},
      {PortState::kWaiting, 5, "等待重连", ""},  // no frames are expected
      {PortState::kClosed, 5, "已关闭", ""},
  };
  for (const Case& c : cases) {
    station::LinkHealthSnapshot health;
    health.types = {{.type = 0xA1, .since_last_s = c.since_last_s + 2},
                    {.type = 0xA2, .since_last_s = c.since_last_s}};
    const LinkStatusView v = LinkStatusTexts("COM5 115200,n,8,1", c.state, health);
    EXPECT_EQ(v.port, "COM5 115200,n,8,1");
    EXPECT_EQ(v.state, c.state_text);
    EXPECT_EQ(v.quiet, c.quiet) << c.since_last_s;
  }
}

// Rates over the last second, every TYPE together; checksum errors as a share of all checked
// frames, good and bad, as `tarvel-decode --stats` gives them for the same stream.
TEST(LinkStatusTexts, RatesAndChecksumErrorsCountAsTheDecodersStatistics) {
  station::LinkHealth h;
  h.OnBytesReceived(0, 0);  // the watch starts
  h.OnBytesReceived(30, 200 * kMs);
  h.OnGoodFrame(0xA1, 250 * kMs);
  h.OnGoodFrame(0xA2, 500 * kMs);
  h.OnChecksumError();
  h.OnGoodFrame(0xA1, 750 * kMs);
  h.OnBytesReceived(30, 750 * kMs);
  const LinkStatusView v =
      LinkStatusTexts("SIM", PortState::kConnected, h.Snapshot(1000 * kMs, {}));
  EXPECT_EQ(v.rates, "接收 60 B/s   有效帧 3 帧/s   校验错误 25.00%");
}

}  // namespace
}  // namespace tarvel::main_window
