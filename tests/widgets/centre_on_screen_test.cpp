// Where a window comes up: the middle of its screen, never with its caption off the screen;
// beside the main window, never over its menu bar and always whole on the screen.

#include "widgets/beside_window.h"
#include "widgets/centre_on_screen.h"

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

TEST(BesideWindowTest, OpensBesideTheMainWindowClearOfItsMenuBarAndWholeOnTheScreen) {
  const QRect screen(0, 0, 1920, 1040);
  struct Case {
    const char* name;
    QSize window;
    QRect main;
    int menu_bottom;
    QRect available;
    QRect frame;
  };
  const Case cases[] = {
      {"right of it", {400, 300}, {100, 100, 1180, 790}, 150, screen, {1288, 100, 400, 300}},
      {"left of it", {400, 300}, {600, 100, 1180, 790}, 150, screen, {192, 100, 400, 300}},
      {"near the bottom: moved up", {400, 300}, {100, 900, 600, 100}, 950, screen,
       {708, 740, 400, 300}},
      {"maximised on a laptop: over it, below the menu bar", {760, 640}, {0, 0, 1366, 728}, 54,
       {0, 0, 1366, 728}, {606, 62, 760, 640}},
      {"too tall for the room under the menu bar: shrunk", {760, 700}, {0, 0, 1366, 728}, 54,
       {0, 0, 1366, 728}, {606, 62, 760, 666}},
      {"wider than the screen", {1500, 300}, {0, 0, 1366, 728}, 54, {0, 0, 1366, 728},
       {0, 62, 1366, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect frame = BesideWindow(c.window, c.main, c.menu_bottom, c.available);
    EXPECT_EQ(frame, c.frame);
    EXPECT_TRUE(WhollyOnAScreen(frame, {c.available}));
  }
  EXPECT_FALSE(WhollyOnAScreen({1800, 0, 400, 300}, {screen, {1920, 0, 1280, 1024}}));
}

}  // namespace
}  // namespace tarvel::widgets
