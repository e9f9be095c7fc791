// Where a window comes up: the middle of its screen, never with its caption off the screen.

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

}  // namespace
}  // namespace tarvel::widgets
