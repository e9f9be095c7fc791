// The step figures of a capture whose records hold several tracking frames each: tarvel-decode
// --steps gives the known response's step times and overshoot, and the station, replaying the
// same capture at any speed, has its console measure the same figures.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/forms.h"
#include "capture/capture_file.h"
#include "console/fly_pid.h"
#include "platform/replay_serial_port.h"
#include "platform/selecting_serial_port.h"
#include "sim/report_encoder.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "tuning/step_response.h"
#include "widgets/number_texts.h"

namespace tarvel::app {
namespace {

constexpr std::int64_t kFrameNs = 5'000'000;  // 200 tracking frames a second
// The frames' first step, and one every kStepFrames after it: 203 is 5 modulo the records'
// cycle of 6 frames (1, 2, then 3 a record), so the six steps fall on every place of a record,
// and so do their peaks, kPeakFrames after them.
constexpr int kFirstStep = 40;
constexpr int kStepFrames = 203;
constexpr int kPeakFrames = 20;
constexpr double kLevels[] = {0, 10, -5, 15, 0, 20, 5};
constexpr int kSteps = 6;
constexpr int kFrames = kFirstStep + kSteps * kStepFrames;
constexpr int kLoop = 2;

// The current value follows each target as a second-order system (damping 0.5) whose first
// peak comes exactly kPeakFrames frames after the step, on a sample.
constexpr double kZeta = 0.5;
const double kWd = std::numbers::pi / (kPeakFrames * kFrameNs * 1e-9);
const double kOvershootPct =
    100 * std::exp(-std::numbers::pi * kZeta / std::sqrt(1 - kZeta * kZeta));

double Response(double t) {
  const double sigma = kZeta * kWd / std::sqrt(1 - kZeta * kZeta);
  return 1 - std::exp(-sigma * t) * (std::cos(kWd * t) + sigma / kWd * std::sin(kWd * t));
}

int StepStart(int step) {
  return kFirstStep + step * kStepFrames;
}

link::TrackReport Frame(int k) {
  int step = -1;
  while (step + 1 < kSteps && k >= StepStart(step + 1))
    ++step;
  link::TrackReport r;
  if (step < 0) {
    r.target = r.current = static_cast<float>(kLevels[0]);
    return r;
  }
  const double from = kLevels[step], to = kLevels[step + 1];
  r.target = static_cast<float>(to);
  r.current =
      static_cast<float>(from + (to - from) * Response((k - StepStart(step)) * kFrameNs * 1e-9));
  r.output = static_cast<float>(to - r.current);
  return r;
}

// Frame k's record: records of 1, 2, 3, 1, 2, 3 ... frames, each stamped with the time of its
// last frame, as a delivery is when its last byte has come.
std::int64_t RecordTime(int k) {
  const int cycle = k / 6, place = k % 6;
  const int last = 6 * cycle + (place == 0 ? 0 : place <= 2 ? 2 : 5);
  return last * kFrameNs;
}

void WriteCapture(const std::filesystem::path& path) {
  capture::Writer writer;
  ASSERT_TRUE(writer.Open(path, {"115200,n,8,1", "SIM", 0, kLoop}, nullptr));
  std::vector<std::uint8_t> record;
  for (int k = 0; k < kFrames; ++k) {
    const std::vector<std::uint8_t> frame = sim::EncodeCleanFrame(Frame(k));
    record.insert(record.end(), frame.begin(), frame.end());
    if (k + 1 == kFrames || RecordTime(k + 1) != RecordTime(k)) {
      writer.Append(capture::Direction::kReceived, RecordTime(k), record);
      record.clear();
    }
  }
  ASSERT_TRUE(writer.Close());
}

// tarvel-decode --steps on the file, line by line.
std::vector<QJsonObject> ToolSteps(const std::filesystem::path& path) {
  QProcess tool;
  tool.start(QStringLiteral(TARVEL_DECODE_PATH),
             {QStringLiteral("--steps"), QString::fromStdU16String(path.u16string())});
  EXPECT_TRUE(tool.waitForFinished(30000));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  std::vector<QJsonObject> steps;
  for (const QByteArray& line : tool.readAllStandardOutput().split('\n')) {
    if (!line.isEmpty()) steps.push_back(QJsonDocument::fromJson(line).object());
  }
  return steps;
}

std::optional<double> Member(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

// The figures as the console prints them: seconds and the loop's unit to 3 decimals, the
// overshoot to 1; "-" for a figure the step did not reach.
std::string Printed(const std::optional<double>& value, int decimals) {
  return value ? widgets::Fixed(*value, decimals).toStdString() : "-";
}

class FormsStepsReplayTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteCapture(file_); }

  test_support::ScratchDir scratch_{"tarvel_steps_replay_"};
  std::filesystem::path file_ = scratch_.path() / "steps.tcap";
};

TEST_F(FormsStepsReplayTest, TheToolGivesTheKnownStepsWhereverTheyFallInARecord) {
  const std::vector<QJsonObject> steps = ToolSteps(file_);
  ASSERT_EQ(steps.size(), static_cast<std::size_t>(kSteps));
  for (int n = 0; n < kSteps; ++n) {
    SCOPED_TRACE(n);
    const QJsonObject& s = steps[static_cast<std::size_t>(n)];
    // The frames of one record are taken at its time, each a hair after the one before.
    EXPECT_NEAR(*Member(s, "time_s"), RecordTime(StepStart(n)) * 1e-9, 1e-12);
    EXPECT_EQ(Member(s, "loop"), kLoop);
    EXPECT_EQ(Member(s, "from"), kLevels[n]);
    EXPECT_EQ(Member(s, "to"), kLevels[n + 1]);
    EXPECT_NEAR(*Member(s, "overshoot_pct"), kOvershootPct, 1e-3);
    ASSERT_TRUE(Member(s, "settling_s"));
    EXPECT_NEAR(*Member(s, "steady_error"), 0, 1e-4);
  }
}

// Played at its own pace, faster, or as fast as the station takes it, the replay delivers
// its records in deliveries of its own making; the console still takes every frame at its
// record's time, and prints what the tool prints.
TEST_F(FormsStepsReplayTest, TheConsoleMeasuresTheReplayAsTheToolDoes) {
  const std::vector<QJsonObject> tool = ToolSteps(file_);
  ASSERT_EQ(tool.size(), static_cast<std::size_t>(kSteps));
  for (const double speed : {1.0, 2.5, 0.0}) {
    SCOPED_TRACE(speed);
    std::int64_t now = 1'000'000'000'000;
    test_support::FakeSerialPort real, simulated;
    platform::SelectingSerialPort port(real, simulated);
    platform::ReplaySerialPort replay([&] { return now; });
    Forms::Services services;
    services.replay = &replay;
    services.use_replay = [&](bool on) { port.UseReplay(on ? &replay : nullptr); };
    Forms forms(
        port, scratch_.path() / "OSC.ini", [&] { return now; }, services);
    forms.station().replay.Open(QString::fromStdU16String(file_.u16string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !replay.loading(); }, 10000));
    ASSERT_TRUE(port.IsReplay() && port.IsOpen());
    replay.SetSpeed(speed);
    for (int i = 0; i < 10000 && !replay.finished(); ++i) {
      now += 10'000'000;  // the replay's timer
      replay.Pump();
    }
    ASSERT_TRUE(replay.finished());

    // The console reports a step when the next one ends its window; the tool's last step is
    // the one the end of the file ended.
    const std::vector<tuning::StepFigures> console = forms.flypid().step_analyzer().recent();
    ASSERT_EQ(console.size(), tool.size() - 1);
    for (std::size_t n = 0; n < console.size(); ++n) {
      SCOPED_TRACE(n);
      const tuning::StepFigures& c = console[n];
      const QJsonObject& t = tool[n];
      EXPECT_EQ(c.time, Member(t, "time_s"));
      EXPECT_EQ(c.from, Member(t, "from"));
      EXPECT_EQ(c.to, Member(t, "to"));
      EXPECT_EQ(Printed(c.rise_s, 3), Printed(Member(t, "rise_s"), 3));
      EXPECT_EQ(Printed(c.overshoot_pct, 1), Printed(Member(t, "overshoot_pct"), 1));
      EXPECT_EQ(Printed(c.settling_s, 3), Printed(Member(t, "settling_s"), 3));
      EXPECT_EQ(Printed(c.steady_error, 3), Printed(Member(t, "steady_error"), 3));
    }
  }
}

}  // namespace
}  // namespace tarvel::app
