// The waveform plot's second value axis at the right, as the console's tracking plot uses it:
// a target and a current value of a few degrees on the left, a control output of ±150 on the
// right.
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "pixels.h"
#include "wave_plot_fixture.h"
#include "widgets/wave_canvas.h"
#include "widgets/wave_plot.h"

namespace tarvel::widgets {
namespace {

const QColor kOutputColour(255, 215, 0);

class WaveRightAxisTest : public test::WavePlotFixture {
 protected:
  // Target 8 / 12, current 10, control output -150 / 150 on the right, ten seconds of them.
  std::unique_ptr<WavePlot> Tracking() {
    WavePlotOptions options;
    options.channels = {{"target", QColor(255, 64, 64)},
                        {"current", QColor(0, 200, 0)},
                        {"output", kOutputColour, true}};
    auto plot = Make(std::move(options));
    for (int step = 0; step < 250; ++step) {
      now += 0.04;
      plot->AppendRow(0, {step % 2 ? 12.0 : 8.0, 10.0, step % 2 ? 150.0 : -150.0});
    }
    plot->RedrawNow();
    return plot;
  }
  static AxisWindow Window(const QCPRange& range) { return {range.lower, range.upper}; }
  static void ExpectWindow(const AxisWindow& shown, const AxisWindow& expected) {
    EXPECT_DOUBLE_EQ(shown.lower, expected.lower);
    EXPECT_DOUBLE_EQ(shown.upper, expected.upper);
  }
};

struct AxisCase {
  const char* name;
  std::set<int> hidden;
  AxisWindow left;
  bool right_shown;  // fitted to the output's -150 .. 150 when shown
};
void PrintTo(const AxisCase& c, std::ostream* os) {
  *os << c.name;
}
class WaveRightAxisFitTest : public WaveRightAxisTest,
                             public ::testing::WithParamInterface<AxisCase> {};

TEST_P(WaveRightAxisFitTest, EachValueAxisFitsItsOwnVisibleChannels) {
  const AxisCase& c = GetParam();
  auto plot = Tracking();
  plot->canvas().LayOut();
  const int right_edge_with_axis = plot->plot()->axisRect()->rect().right();
  for (const int channel : c.hidden)
    plot->SetChannelVisible(channel, false);
  plot->RedrawNow();
  plot->canvas().LayOut();
  ExpectWindow(Window(plot->canvas().value_range()), c.left);
  EXPECT_EQ(plot->canvas().right_axis_shown(), c.right_shown);
  const int right_edge = plot->plot()->axisRect()->rect().right();
  // Hidden, its labels' room goes to the curves.
  EXPECT_EQ(right_edge > right_edge_with_axis + 10, !c.right_shown);

  // Shown again, the axis comes back fitted.
  for (const int channel : c.hidden)
    plot->SetChannelVisible(channel, true);
  plot->RedrawNow();
  EXPECT_TRUE(plot->canvas().right_axis_shown());
  ExpectWindow(Window(plot->canvas().value_range(ValueAxis::kRight)),
               WaveView::FitAround(-150, 150));
}

INSTANTIATE_TEST_SUITE_P(Channels, WaveRightAxisFitTest,
                         ::testing::Values(
                             // The output's ±150 leaves the left axis to the target and current.
                             AxisCase{"all_shown", {}, WaveView::FitAround(8, 12), true},
                             AxisCase{"output_hidden", {2}, WaveView::FitAround(8, 12), false},
                             AxisCase{"target_hidden", {0}, WaveView::FitAround(10, 10), true},
                             // Nothing left on the left axis: it keeps the last fit.
                             AxisCase{"output_alone", {0, 1}, WaveView::FitAround(8, 12), true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
  const char* name;
  bool wheel;   // Ctrl + wheel, else a drag
  QPoint drag;  // by this many pixels
  bool fitting_after;
};
void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}
class WaveRightAxisMoveTest : public WaveRightAxisTest,
                              public ::testing::WithParamInterface<MoveCase> {};

// A drag or Ctrl + wheel moves both scales together, so the curves keep their places against
// each other, and stops both fits until FollowNewest; a horizontal drag's wobble stops neither.
TEST_P(WaveRightAxisMoveTest, TheValueAxesMoveTogetherUntilFollowNewest) {
  auto plot = Tracking();
  const QCPRange left = plot->canvas().value_range();
  const QCPRange right = plot->canvas().value_range(ValueAxis::kRight);
  if (GetParam().wheel) {
    Wheel(*plot, Qt::ControlModifier);
  } else {
    const QPoint from = Centre(*plot);
    Mouse(*plot, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(*plot, QEvent::MouseMove, from + GetParam().drag, Qt::LeftButton);
    Mouse(*plot, QEvent::MouseButtonRelease, from + GetParam().drag, Qt::NoButton);
  }
  EXPECT_EQ(plot->view().fitting_values(), GetParam().fitting_after);
  const QCPRange moved_left = plot->canvas().value_range();
  const QCPRange moved_right = plot->canvas().value_range(ValueAxis::kRight);
  EXPECT_NE(moved_right, right);
  // Each edge moved by the same share of its axis' span.
  for (double QCPRange::*edge : {&QCPRange::lower, &QCPRange::upper}) {
    EXPECT_NEAR((moved_left.*edge - left.*edge) / left.size(),
                (moved_right.*edge - right.*edge) / right.size(), 1e-9);
  }

  Feed(*plot, 1, 40);  // every channel at 40
  plot->FollowNewest();
  ExpectWindow(Window(plot->canvas().value_range()), WaveView::FitAround(8, 40));
  ExpectWindow(Window(plot->canvas().value_range(ValueAxis::kRight)),
               WaveView::FitAround(-150, 150));
}

INSTANTIATE_TEST_SUITE_P(
    Moves, WaveRightAxisMoveTest,
    ::testing::Values(MoveCase{"ctrl_wheel", true, {}, false},
                      MoveCase{"vertical_drag", false, {0, 60}, false},
                      MoveCase{"horizontal_drag_with_wobble", false, {100, 2}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The pictures measure the output on the right axis as the screen does: the PNG with the axis'
// labels in the output's colour right of the curves, the SVG (drawn from the data) with the
// output's line inside the plot area and the right axis' labels.
TEST_F(WaveRightAxisTest, PicturesShowTheRightAxis) {
  auto plot = Tracking();
  plot->canvas().LayOut();
  const QRect area = plot->plot()->axisRect()->rect();
  const QRect labels(area.right() + 2, area.top(), plot->plot()->width() - area.right() - 2,
                     area.height());
  QTemporaryDir scratch;
  const QString path = scratch.filePath(QStringLiteral("tracking.png"));
  ASSERT_TRUE(plot->tools().SavePictureTo(path));
  const QImage picture = QImage(path).convertToFormat(QImage::Format_RGB32);
  EXPECT_GT(test::CountNear(picture, kOutputColour, 30, labels), 20);

  QXmlStreamReader xml(QByteArray::fromStdString(plot->tools().SvgInView()));
  QStringList output_texts;
  std::vector<double> output_ys;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const bool in_output = xml.attributes().value("fill") == QLatin1String("#ffd700") ||
                           xml.attributes().value("stroke") == QLatin1String("#ffd700");
    if (!in_output) continue;
    if (xml.name() == QLatin1String("text")) output_texts.push_back(xml.readElementText());
    if (xml.name() != QLatin1String("polyline")) continue;
    for (const QString& point : xml.attributes().value("points").toString().split(' '))
      output_ys.push_back(point.section(',', 1).toDouble());
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_TRUE(output_texts.contains("100"));
  EXPECT_TRUE(output_texts.contains("-100"));
  ASSERT_FALSE(output_ys.empty());
  for (const double y : output_ys) {
    EXPECT_GE(y, area.top());
    EXPECT_LE(y, area.bottom() + 1);
  }
}

}  // namespace
}  // namespace tarvel::widgets
