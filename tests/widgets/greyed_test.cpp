// The attitude frame's instruments (temperature label, horizon, compass) lose their colours
// while their frames have stopped, and get them back exactly with the next frame.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <functional>
#include <memory>

#include "views/attitude_indicator.h"
#include "views/attitude_indicator_view.h"
#include "widgets/compass.h"
#include "widgets/label_instrument.h"
#include "widgets/pixels.h"

namespace tarvel::widgets {
namespace {

// Pixels whose channels differ by more than a grey's antialiasing would.
int ColouredPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      count +=
          std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 30;
    }
  }
  return count;
}

template <typename W>
std::pair<std::unique_ptr<QWidget>, Greyable*> Own(W* widget) {
  return {std::unique_ptr<QWidget>(widget), widget};
}

TEST(Greyed, StaleInstrumentsLoseTheirColoursAndGetThemBack) {
  const std::function<std::pair<std::unique_ptr<QWidget>, Greyable*>()> makers[] = {
      [] {
        auto* label = new LabelInstrument;
        label->resize(56, 26);
        label->SetCaption(QStringLiteral("25.0C"));
        return Own(label);
      },
      [] {
        auto* compass = new Compass;
        compass->resize(160, 160);
        return Own(compass);
      },
      [] {
        auto* view = new views::AttitudeIndicatorView;
        view->SetAttitude(QStringLiteral("-20"), QStringLiteral("15"));
        return Own(view);
      },
  };
  for (const auto& make : makers) {
    const auto [widget, greyable] = make();
    SCOPED_TRACE(widget->metaObject()->className());
    const QImage live = test::Render(*widget);
    EXPECT_GT(ColouredPixels(live), 30);
    greyable->SetStale(true);
    EXPECT_EQ(ColouredPixels(test::Render(*widget)), 0);
    greyable->SetStale(false);
    EXPECT_EQ(test::Render(*widget), live);
  }
}

}  // namespace
}  // namespace tarvel::widgets
