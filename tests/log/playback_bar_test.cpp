// The playback bar while its file is being read, and once it can play.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <limits>
#include <optional>

#include "log/playback_bar.h"

namespace tarvel::csvlog {
namespace {

TEST(PlaybackBarTest, OffersNothingToPlayWhileTheFileIsRead) {
  struct Case {
    const char* name;
    bool active, paused;
    std::optional<double> loading;
    const char* shown;
    bool play, step;  // pause, slider and speed; back and next
  };
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  PlaybackState state;
  state.where = QStringLiteral("00:05");
  state.position = 5000;
  state.reach = 10000;
  PlaybackBar bar([&] { return state; }, CsvPlaybackOptions());
  // One bar through all of them, as a replay goes from state to state.
  for (const Case& c : {
           Case{"reading", false, false, 0.37, "正在载入… 37%", false, false},
           Case{"playing", true, false, std::nullopt, "00:05", true, false},
           Case{"paused", true, true, std::nullopt, "00:05", true, true},
           Case{"paused, another file read", true, true, 0.5, "正在载入… 50%", false, false},
           Case{"almost read", true, true, 0.999, "正在载入… 99%", false, false},  // not 100
           Case{"read", true, true, 1.0, "正在载入… 100%", false, false},
           Case{"a share that is no share", true, true, kNaN, "正在载入… 0%", false, false},
           Case{"the new one, paused", true, true, std::nullopt, "00:05", true, true},
       }) {
    SCOPED_TRACE(c.name);
    state.active = c.active;
    state.paused = c.paused;
    state.loading = c.loading;
    bar.Refresh();
    EXPECT_EQ(bar.row_label->text().toStdString(), c.shown);
    EXPECT_EQ(bar.pause_button->isEnabled(), c.play);
    EXPECT_EQ(bar.row_slider->isEnabled(), c.play);
    EXPECT_EQ(bar.speed_list->isEnabled(), c.play);
    EXPECT_EQ(bar.back_button->isEnabled(), c.step);
    EXPECT_EQ(bar.next_button->isEnabled(), c.step);
  }
}

}  // namespace
}  // namespace tarvel::csvlog
