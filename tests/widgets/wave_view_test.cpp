/*
 * Tests the WaveView's rules without any widget. Parameterised cases run sequences of pans, value
 * moves, pauses and FollowNewest, then check the following, fitting and paused flags. Another set
 * feeds clock readings to Stamp and checks that each stamp is strictly after the last, stepping up
 * by one representable double when the clock stands still or goes back. The remaining tests cover
 * three things: the reference time moves only through Settle outside a pause, FitAround's margins,
 * and the window the nudge threshold is measured against.
 */
#include "widgets/wave_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace tarvel::widgets {
namespace {

// The followed window's width: FollowWindow is asserted to run from kSpan before the newest stamp
// up to it.
constexpr double kSpan = 8.64;
constexpr double kStart = 5000;  // an arbitrary point on the monotonic scale

enum class Act {
  kPanTime,      // a drag or wheel on the time axis
  kNudgeValues,  // the value axis moved by less than the nudge (a horizontal drag's wobble)
  kMoveValues,   // the value axis dragged or zoomed
  kPause,
  kResume,
  kFollowNewest,
};

struct ViewCase {
  const char* name;
  std::vector<Act> acts;
  // The three flags expected once every act in acts has run, in order.
  bool following, fitting, paused;
};
void PrintTo(const ViewCase& c, std::ostream* os) {
  *os << c.name;
}

class WaveViewRulesTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(WaveViewRulesTest, UserMovesPauseAndFollowNewestDecideWhatTheViewDoes) {
  WaveView view(kSpan, kStart);
  // A 100-wide base for the value moves below: the nudge shifts it by 1.5, under the 2 % stated in
  // the last test, and the move by 2.5, over it.
  const AxisWindow fitted{0, 100};
  view.ValuesFitted(fitted);
  for (const Act act : GetParam().acts) {
    switch (act) {
      case Act::kPanTime: view.TimeMovedByUser(); break;
      case Act::kNudgeValues: view.ValuesMovedByUser({1.5, 101.5}); break;
      case Act::kMoveValues: view.ValuesMovedByUser({2.5, 102.5}); break;
      case Act::kPause: view.SetPaused(true); break;
      case Act::kResume: view.SetPaused(false); break;
      case Act::kFollowNewest: view.FollowNewest(); break;
    }
  }
  EXPECT_EQ(view.following(), GetParam().following);
  EXPECT_EQ(view.fitting_values(), GetParam().fitting);
  EXPECT_EQ(view.paused(), GetParam().paused);
}

// The pause cases show that pausing records the following and fitting state. Pans and value moves
// made while paused hold until resume, which restores the recorded state. A second pause keeps the
// first record, and FollowNewest both ends the pause and restores following and fitting.
INSTANTIATE_TEST_SUITE_P(
    Acts, WaveViewRulesTest,
    ::testing::Values(ViewCase{"new_view_follows_and_fits", {}, true, true, false},
                      ViewCase{"pan_stops_following_only", {Act::kPanTime}, false, true, false},
                      ViewCase{"nudge_keeps_the_fit", {Act::kNudgeValues}, true, true, false},
                      ViewCase{
                          "value_move_stops_fitting_only", {Act::kMoveValues}, true, false, false},
                      ViewCase{"follow_newest_resumes_both",
                               {Act::kPanTime, Act::kMoveValues, Act::kFollowNewest},
                               true,
                               true,
                               false},
                      ViewCase{"resume_keeps_a_stop_made_before_the_pause",
                               {Act::kPanTime, Act::kPause, Act::kResume},
                               false,
                               true,
                               false},
                      ViewCase{"moves_in_a_paused_view_last_until_it_resumes",
                               {Act::kPause, Act::kPanTime, Act::kMoveValues},
                               false,
                               false,
                               true},
                      ViewCase{"resume_puts_back_what_was_in_force_when_the_pause_began",
                               {Act::kPause, Act::kPanTime, Act::kMoveValues, Act::kResume},
                               true,
                               true,
                               false},
                      ViewCase{"pausing_again_keeps_the_first_pause_s_state",
                               {Act::kPause, Act::kPanTime, Act::kPause, Act::kResume},
                               true,
                               true,
                               false},
                      ViewCase{"follow_newest_ends_a_pause",
                               {Act::kPanTime, Act::kPause, Act::kFollowNewest},
                               true,
                               true,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

struct StampCase {
  const char* name;
  std::vector<double> clock;  // successive readings
  std::vector<int> ahead;     // how many representable steps each stamp lies after its reading
};
void PrintTo(const StampCase& c, std::ostream* os) {
  *os << c.name;
}

class WaveViewStampTest : public ::testing::TestWithParam<StampCase> {};

// Every channel stays sorted by time and stamps taken apart never coincide (nor share a row of
// an export), whatever the clock does.
TEST_P(WaveViewStampTest, StampsOnlyEverIncrease) {
  WaveView view(kSpan, kStart);
  const StampCase& c = GetParam();
  // Starting at minus infinity lets the first stamp equal its reading even when that lies before
  // kStart.
  double previous = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < c.clock.size(); ++i) {
    SCOPED_TRACE(i);
    const double stamp = view.Stamp(c.clock[i]);
    // Worked trace for standing_still: stamps are 5000, then max(5000, 5000) stepped up once, then
    // that value stepped up once more. For stepping_back, the reading 4997 gives 5000 plus one
    // step, and 5001 is then taken as it is.
    double expected = std::max(c.clock[i], previous);
    for (int step = 0; step < c.ahead[i]; ++step)
      expected = std::nextafter(expected, std::numeric_limits<double>::infinity());
    EXPECT_EQ(stamp, expected);
    EXPECT_GT(stamp, previous);
    EXPECT_EQ(view.newest_time(), stamp);
    previous = stamp;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, WaveViewStampTest,
    ::testing::Values(StampCase{"advancing", {kStart + 1, kStart + 2}, {0, 0}},
                      StampCase{"standing_still", {kStart, kStart, kStart}, {0, 1, 1}},
                      StampCase{"stepping_back", {kStart, kStart - 3, kStart + 1}, {0, 1, 0}},
                      // The first stamp is the clock's, even before the time of creation.
                      StampCase{"first_reading_before_creation", {kStart - 10}, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Stamp moves newest_time at once; reference_time only follows on Settle, which reports true when
// it moved it.
TEST(WaveViewTest, ThePausedViewKeepsItsZeroAndTheFollowedWindowEndsAtTheNewestStamp) {
  WaveView view(kSpan, kStart);
  EXPECT_EQ(view.FollowWindow(), (AxisWindow{kStart - kSpan, kStart}));
  view.Stamp(kStart + 2);
  EXPECT_EQ(view.reference_time(), kStart);  // moves only with a redraw
  EXPECT_TRUE(view.Settle());
  EXPECT_EQ(view.reference_time(), kStart + 2);
  // With the settled newest at kStart + 2, the time kStart maps to -2.
  EXPECT_DOUBLE_EQ(view.SecondsBeforeNewest(kStart), -2);

  view.SetPaused(true);
  view.Stamp(kStart + 5);
  // While paused, Settle leaves the reference where it was and returns false, yet FollowWindow
  // still ends at the newest stamp.
  EXPECT_FALSE(view.Settle());
  EXPECT_EQ(view.reference_time(), kStart + 2);
  EXPECT_EQ(view.FollowWindow(), (AxisWindow{kStart + 5 - kSpan, kStart + 5}));
  view.SetPaused(false);
  EXPECT_TRUE(view.Settle());
  EXPECT_EQ(view.reference_time(), kStart + 5);
}

struct FitCase {
  double lower, upper;
  AxisWindow fitted;
};

TEST(WaveViewTest, FitLeavesAMarginAndABandAroundAFlatLine) {
  // The margin is the larger of 1 and 5 % of the span, or of the value for a flat line. For
  // example, -20 .. 20 has a span of 40 and gets 2 either side; 3 .. 3 gets max(1, 0.15) = 1; 100
  // .. 100 gets 5.
  const FitCase cases[] = {
      {-20, 20, {-22, 22}},   // 5 % of the span either side
      {3, 3, {2, 4}},         // a flat line: at least 1 either side
      {0, 0, {-1, 1}},        //
      {100, 100, {95, 105}},  // or 5 % of its value
      {-100, -100, {-105, -95}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lower << " .. " << c.upper);
    const AxisWindow fitted = WaveView::FitAround(c.lower, c.upper);
    EXPECT_DOUBLE_EQ(fitted.lower, c.fitted.lower);
    EXPECT_DOUBLE_EQ(fitted.upper, c.fitted.upper);
  }
}

// Before any fit the nudge is measured against the first value window, 1 .. 361.
TEST(WaveViewTest, TheFirstValueWindowIsTheBaseOfTheNudge) {
  WaveView view(kSpan, kStart);
  // A shift of 4 on a 360-wide window is about 1.1 %, so the fit stays on.
  view.ValuesMovedByUser({5, 365});  // 4 of 360: inside 2 %
  EXPECT_TRUE(view.fitting_values());
  // This is 8 from 1 .. 361, about 2.2 %, so fitting stops. Measured from 5 .. 365 it would still
  // be 4, so the first nudge did not move the base.
  view.ValuesMovedByUser({9, 369});
  EXPECT_FALSE(view.fitting_values());
}

}  // namespace
}  // namespace tarvel::widgets
