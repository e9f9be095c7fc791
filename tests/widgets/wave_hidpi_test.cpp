// At 200 % the waveform plot is drawn at the screen's device pixels, straight onto the window
// or through the library's buffers.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "wave_scale_check.h"

namespace tarvel::widgets {
namespace {

// Set before main() makes the application, which reads it once: every window of this program is
// drawn at 200 %, as on a desktop scaled so.
const bool kAt200Percent = qputenv("QT_SCALE_FACTOR", "2");

struct Way {
  const char* name;
  bool cursor;  // the cursor shown: the canvas drawn through its buffers
  bool paused;
};
void PrintTo(const Way& w, std::ostream* os) {
  *os << w.name;
}
class WavePlotAt200Percent : public test::WaveScaleFixture,
                             public ::testing::WithParamInterface<Way> {};

TEST_P(WavePlotAt200Percent, DrawsAtTheScreensPixels) {
  ASSERT_TRUE(kAt200Percent);
  auto plot = Make(3);
  ASSERT_EQ(plot->devicePixelRatioF(), 2);
  Draw(*plot, GetParam().cursor, GetParam().paused);
  ExpectDrawnAtTheScreensPixels(*plot);
}

INSTANTIATE_TEST_SUITE_P(Ways, WavePlotAt200Percent,
                         ::testing::Values(Way{"straight", false, false},
                                           Way{"buffered", true, false},
                                           Way{"buffered_paused", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvel::widgets
