#include "widgets/wave_canvas.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "wave_scale_check.h"

namespace tarvel::widgets {
namespace {

class WaveCanvasScreenTest : public test::WaveScaleFixture {};

// Run on a display of two screens, the second twice as dense (widgets_tests.two_screens, see
// CMakeLists.txt; skipped on the usual display): a window moved there draws at its pixels once
// the plot redraws, its buffers made again, and asks for that redraw itself.
TEST_F(WaveCanvasScreenTest, FollowsAMoveToADenserScreen) {
  QScreen* usual = nullptr;
  QScreen* dense = nullptr;
  for (QScreen* screen : QGuiApplication::screens())
    (screen->devicePixelRatio() >= 2 ? dense : usual) = screen;
  if (!usual || !dense || usual->devicePixelRatio() != 1)
    GTEST_SKIP() << "needs a screen of the usual scale and one of twice it";
  auto plot = Make(3);
  plot->windowHandle()->setScreen(usual);
  Draw(*plot, true, false);
  ASSERT_EQ(plot->canvas().bufferDevicePixelRatio(), 1);
  plot->windowHandle()->setScreen(dense);
  QCoreApplication::processEvents();
  ASSERT_EQ(plot->devicePixelRatioF(), dense->devicePixelRatio());
  EXPECT_TRUE(plot->canvas().redraw_pending());  // the buffers of the old scale are not shown
  plot->RedrawNow();
  QCoreApplication::processEvents();
  ExpectDrawnAtTheScreensPixels(*plot);
}

}  // namespace
}  // namespace tarvel::widgets
