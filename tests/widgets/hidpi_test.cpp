// At 200 % every instrument is drawn at the screen's device pixels: a picture drawn at 100 % and
// enlarged is made of uniform 2 x 2 blocks, and one drawn at 100 % and not enlarged covers only
// the top-left quarter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <functional>
#include <memory>
#include <optional>

#include "views/attitude_indicator.h"
#include "views/attitude_indicator_view.h"
#include "widgets/compass.h"
#include "widgets/diamond_led.h"
#include "widgets/frame_box.h"
#include "widgets/label_instrument.h"
#include "widgets/led_bar.h"
#include "widgets/panel.h"
#include "widgets/pixels.h"
#include "widgets/readout_label.h"
#include "widgets/rect_led.h"
#include "widgets/round_led.h"
#include "widgets/switch_led.h"
#include "widgets/thermometer.h"

namespace tarvel::widgets {
namespace {

constexpr qreal kRatio = 2.0;

// Set before main() makes the application, which reads it once: every window of this program is
// drawn at 200 %, as on a Windows desktop scaled so.
const bool kAt200Percent = qputenv("QT_SCALE_FACTOR", "2");

struct SharpCase {
  const char* name;
  std::function<QWidget*()> make;  // sized as a window would size it
  // The colour that counts as nothing drawn; the window's background when not given.
  std::optional<QColor> empty = std::nullopt;
};

void PrintTo(const SharpCase& c, std::ostream* os) {
  *os << c.name;
}

// The smallest rectangle holding every pixel not of colour `empty`.
QRect Drawn(const QImage& image, QRgb empty) {
  QRect drawn;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != empty) drawn |= QRect(x, y, 1, 1);
  return drawn;
}

class Sharp : public ::testing::TestWithParam<SharpCase> {};

TEST_P(Sharp, DrawnAtTheDevicePixelsOverTheWholeWidget) {
  std::unique_ptr<QWidget> widget(GetParam().make());
  widget->show();
  QApplication::processEvents();
  ASSERT_TRUE(kAt200Percent);
  ASSERT_EQ(widget->devicePixelRatioF(), kRatio);
  const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), widget->size() * kRatio);

  EXPECT_GT(test::FinerThanDoubledPixels(image, image.rect()), 0) << "an enlarged picture";
  const QRgb empty = GetParam().empty.value_or(widget->palette().color(QPalette::Window)).rgb();
  const QRect drawn = Drawn(image, empty);
  // Beyond the top-left quarter, where a picture of the widget's size in device pixels ends.
  EXPECT_GE(drawn.right(), image.width() * 0.6) << "drawn over the left part only";
  EXPECT_GE(drawn.bottom(), image.height() * 0.6) << "drawn over the top part only";
}

template <typename W>
W* Sized(W* widget, int width, int height) {
  widget->resize(width, height);
  return widget;
}

const SharpCase kCases[] = {
    {"AttitudeIndicatorView",
     [] {
       auto* view = new views::AttitudeIndicatorView;
       view->SetAttitude(QStringLiteral("-38.9"), QStringLiteral("-23.6"));
       return view;
     },
     views::kHorizonBackground},
    {"AttitudeIndicatorViewGrown",
     [] {
       auto* view = Sized(new views::AttitudeIndicatorView, 400, 300);
       view->SetAttitude(QStringLiteral("0"), QStringLiteral("5"));
       return view;
     },
     views::kHorizonBackground},
    {"Compass",
     [] {
       auto* c = Sized(new Compass, 160, 160);
       c->SetHeading(33);
       return c;
     }},
    {"CompassGrown", [] { return Sized(new Compass, 320, 320); }},
    {"Thermometer",
     [] {
       auto* t = Sized(new Thermometer, 44, 190);
       t->SetRange(-20, 80);
       t->SetPosition(25);
       return t;
     }},
    {"LedBar",
     [] {
       auto* bar = Sized(new LedBar, 30, 170);
       bar->SetPosition(80);
       return bar;
     }},
    {"LabelInstrument",
     [] {
       auto* label = Sized(new LabelInstrument, 56, 26);
       label->SetCaption(QStringLiteral("25.0C"));
       return label;
     }},
    {"RectLed",
     [] {
       auto* led = Sized(new RectLed, 50, 18);
       led->SetCaption(QStringLiteral("RXD"));
       led->SetActive(true);
       return led;
     }},
    {"DiamondLed",
     [] {
       auto* led = Sized(new DiamondLed, 24, 24);
       led->SetActive(true);
       return led;
     }},
    {"RoundLed", [] { return Sized(new RoundLed, 20, 20); }},
    {"SwitchLed",
     [] {
       auto* s = Sized(new SwitchLed, 190, 130);
       s->SetCaption(QStringLiteral("连接 AHRS"));
       return s;
     }},
    {"Panel", [] { return Sized(new Panel(QStringLiteral("信息显示")), 300, 200); }},
    {"FrameBox", [] { return Sized(new FrameBox(QStringLiteral("气压计")), 190, 250); }},
    {"ReadoutLabel",
     [] {
       auto* label = new ReadoutLabel(QStringLiteral("航向:123.4"));
       label->resize(label->sizeHint());
       return label;
     }},
};

INSTANTIATE_TEST_SUITE_P(Instruments, Sharp, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The horizon keeps its picture at the device pixels it covers, whatever the view's size: a
// picture drawn at 100 % and stretched smoothly would pass the blocks test above.
TEST(AttitudeIndicatorViewAt200Percent, KeepsItsPictureAtTheDevicePixelsItCovers) {
  const std::pair<QSize, QSize> cases[] = {
      {views::kPiczitaiSize, {314, 234}},
      {{314, 234}, {628, 468}},
      {{400, 117}, {314, 234}},  // as high as the design: as large as at the design size
  };
  for (const auto& [size, pixels] : cases) {
    views::AttitudeIndicatorView view;
    view.resize(size);
    view.SetAttitude(QStringLiteral("12"), QStringLiteral("3"));
    view.show();
    view.grab();
    EXPECT_EQ(view.Picture().size(), pixels) << size.width() << "x" << size.height();
  }
}

}  // namespace
}  // namespace tarvel::widgets
