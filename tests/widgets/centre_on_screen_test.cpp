// Where a window comes up: the middle of its screen, never with its caption off the screen;
// beside the main window, never over its menu bar, over its plot only where nothing else is left,
// and always whole on the screen.

#include "widgets/centre_on_screen.h"
#include "widgets/beside_window.h"

#include <gtest/gtest.h>

namespace tarvel::widgets {
namespace {

TEST(CentreOnScreenTest, PutsTheWindowInTheMiddleOrAtTheEdgeWhenItIsTooLarge) {
  struct Case {
    const char* name;
    QSize window;
    QRect available;
    QPoint top_left;
  };
  const Case cases[] = {
      {"fits", {480, 330}, {0, 0, 1920, 1080}, {720, 375}},
      {"below a top panel", {480, 330}, {0, 32, 1920, 1048}, {720, 391}},
      {"second screen", {480, 330}, {1920, 0, 1280, 1024}, {2320, 347}},
      {"wider than the screen", {1180, 760}, {0, 0, 1024, 768}, {0, 4}},
      {"taller than the screen", {600, 800}, {100, 50, 1024, 600}, {312, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CentredTopLeft(c.window, c.available), c.top_left);
  }
}

TEST(BesideWindowTest, OpensBesideTheMainWindowClearOfItsMenuBarAndPlotAndWholeOnTheScreen) {
  const QRect screen(0, 0, 1920, 1040);
  const QRect laptop(0, 0, 1366, 728);
  // A laptop at 150 %, the main window maximised: its plot at the upper right, the instruments
  // left of it, the message log and the port below it.
  const QRect small(0, 0, 1280, 690);
  const QRect plot(356, 85, 894, 260);
  const QRect none;
  struct Case {
    const char* name;
    QSize window;
    QRect main;
    int menu_bottom;
    QRect keep_clear;
    QRect available;
    QRect frame;
  };
  const Case cases[] = {
      // clang-format off
      {"right of it", {400, 300}, {100, 100, 1180, 790}, 150, none, screen, {1288, 100, 400, 300}},
      {"left of it", {400, 300}, {600, 100, 1180, 790}, 150, none, screen, {192, 100, 400, 300}},
      {"right of it, whatever it keeps clear", {400, 300}, {100, 100, 1180, 790}, 150,
       {300, 200, 900, 400}, screen, {1288, 100, 400, 300}},
      {"near the bottom: moved up", {400, 300}, {100, 900, 600, 100}, 950, none, screen,
       {708, 740, 400, 300}},
      {"maximised on a laptop: over it, below the menu bar", {760, 640}, laptop, 54, none, laptop,
       {606, 62, 760, 640}},
      {"too tall for the room under the menu bar: shrunk", {760, 700}, laptop, 54, none, laptop,
       {606, 62, 760, 666}},
      {"wider than the screen", {1500, 300}, laptop, 54, none, laptop, {0, 62, 1366, 300}},
      {"below the plot, right-aligned", {520, 110}, small, 23, plot, small, {760, 353, 520, 110}},
      {"fills the room below the plot", {440, 337}, small, 23, plot, small, {840, 353, 440, 337}},
      {"too tall for below the plot: over the instruments", {340, 338}, small, 23, plot, small,
       {0, 31, 340, 338}},
      {"as wide as the instruments", {348, 600}, small, 23, plot, small, {0, 31, 348, 600}},
      {"right of the plot", {300, 600}, small, 23, {100, 85, 600, 260}, small,
       {708, 31, 300, 600}},
      {"above the plot", {600, 200}, small, 23, {0, 300, 1280, 200}, small, {0, 31, 600, 200}},
      {"covers the plot least: over the instruments", {600, 672}, small, 23, plot, small,
       {0, 31, 600, 659}},
      {"covers the plot least: at the foot, left", {1200, 400}, small, 23, plot, small,
       {0, 290, 1200, 400}},
      {"covers the plot least, on a screen with a panel at the top", {900, 500},
       {0, 40, 1280, 650}, 63, plot.translated(0, 40), {0, 40, 1280, 650}, {0, 190, 900, 500}},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect frame = BesideWindow(c.window, c.main, c.menu_bottom, c.keep_clear, c.available);
    EXPECT_EQ(frame, c.frame);
    EXPECT_TRUE(WhollyOnAScreen(frame, {c.available}));
  }
  EXPECT_FALSE(WhollyOnAScreen({1800, 0, 400, 300}, {screen, {1920, 0, 1280, 1024}}));
}

}  // namespace
}  // namespace tarvel::widgets
