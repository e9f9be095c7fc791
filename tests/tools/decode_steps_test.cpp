// tarvel-decode --steps on captures of the simulated board: the figures of every step are
// those of the second-order system the tracked loop's gains make, and the loop is the one the
// capture's last see-PID command selected.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "capture/capture_file.h"
#include "decode_runner.h"
#include "e2e/sim_process.h"
#include "json_value.h"
#include "link/commands.h"
#include "sim/board.h"
#include "sim/loop_response.h"
#include "tuning/analytic_step.h"

namespace tarvel::decode_json {
namespace {

using DecodeStepsTest = test::DecodeRunTest;

// Checks every line of `out` against the analytic figures of `loop` with the board's gains.
void ExpectModelSteps(const std::string& out, int loop, bool loop_known, std::size_t count) {
  const sim::SecondOrder s = sim::LoopResponse(loop, sim::FlightController(1).gains(loop));
  const tuning::StepFigures want = tuning::Analytic(tuning::SecondOrder(s.wn, s.zeta), 2);
  std::istringstream lines(out);
  std::size_t n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    SCOPED_TRACE(line);
    const auto json = test::JsonReader::Read(line);
    ASSERT_TRUE(json && json->object());
    const auto& o = *json->object();
    const auto number = [&](const char* key) { return o.at(key).number().value_or(NAN); };
    EXPECT_NEAR(std::fmod(number("time_s"), 2.0), 0, 0.03) << "a step every 2 s";
    EXPECT_EQ(o.at("loop").number(), loop_known ? std::optional<double>(loop) : std::nullopt);
    EXPECT_NEAR(number("rise_s"), *want.rise_s, 0.03 * *want.rise_s);
    EXPECT_NEAR(number("overshoot_pct"), want.overshoot_pct, 0.03 * want.overshoot_pct);
    EXPECT_NEAR(number("settling_s"), *want.settling_s, 0.03 * *want.settling_s);
    EXPECT_NEAR(number("steady_error"), 0, 0.02 * std::fabs(number("to") - number("from")));
  }
  EXPECT_EQ(n, count);
}

TEST_F(DecodeStepsTest, SimulatorCaptureGivesTheModelsFigures) {
  for (const char* rate : {"track=25", "track=200"}) {
    SCOPED_TRACE(rate);
    const auto path = dir_ / "sim.tcap";
    const e2e::RunResult sim =
        e2e::RunSim({"--capture", path.string(), "--duration", "7.9", "--rate", rate});
    ASSERT_EQ(sim.exit_code, 0) << sim.err;
    const test::Result r = Run("--steps " + Quoted(path));
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectModelSteps(r.out, 1, false, 3);
  }
}

// A capture as the station records one: the loop the header says was selected when the
// recording began, and the see-PID commands it sent meanwhile, then what the board sent. The
// last command wins over the header; the header speaks when the capture holds none.
TEST_F(DecodeStepsTest, LoopIsTheOneTheCaptureSelected) {
  const struct {
    const char* name;
    std::optional<int> header;
    bool select_sent;
  } kCases[] = {
      {"command only", std::nullopt, true},
      {"header only (recording begun after the select)", 3, false},
      {"command over the header", 1, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto path = dir_ / "yaw.tcap";
    capture::Writer writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, {"115200,n,8,1", "SIM", 0, c.header}, &error)) << error;
    sim::Board board;
    std::vector<std::uint8_t> out;
    const auto select = link::SelectPidCommand(3);
    if (c.select_sent) writer.Append(capture::Direction::kSent, 0, select);
    board.Receive(select, out);
    for (int ms = 5; ms <= 7900; ms += 5) {
      out.clear();
      board.Advance(std::chrono::milliseconds(5), out);
      if (!out.empty()) writer.Append(capture::Direction::kReceived, ms * 1'000'000LL, out);
    }
    ASSERT_TRUE(writer.Close());
    const test::Result r = Run("--steps --step-threshold 5 " + Quoted(path));
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectModelSteps(r.out, 3, true, 3);
  }
}

TEST_F(DecodeStepsTest, UsageErrors) {
  for (const char* args : {"--step-threshold 2", "--steps --stats", "--steps --csv sensor",
                           "--steps --step-threshold 0", "--steps --step-threshold nan"}) {
    const test::Result r = Run(std::string(args) + " /dev/null");
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
  }
}

}  // namespace
}  // namespace tarvel::decode_json
