#pragma once
// A waveform plot for the widget tests: shown at 800 x 380 on the offscreen display, its clock
// the fixture's `now`, which the test moves by hand.

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <memory>

#include "widgets/wave_canvas.h"
#include "widgets/wave_plot.h"

namespace tarvel::widgets::test {

constexpr double kStart = 5000;  // an arbitrary point on the monotonic scale

class WavePlotFixture : public ::testing::Test {
 protected:
  std::unique_ptr<WavePlot> Make(int channels, const QString& first_title = "c0") {
    WavePlotOptions options;
    for (int i = 0; i < channels; ++i) {
      options.channels.push_back(
          {i == 0 ? first_title : QString("c%1").arg(i), QColor(255, 64 * (i % 4), 0)});
    }
    return Make(std::move(options));
  }
  // A plot of the given channels and options; the clock is the fixture's.
  std::unique_ptr<WavePlot> Make(WavePlotOptions options) {
    options.clock = [this] { return now; };
    auto plot = std::make_unique<WavePlot>(std::move(options));
    plot->resize(800, 380);
    plot->show();       // lays the child plot out (offscreen platform)
    plot->RedrawNow();  // places the axis rect so that mouse positions mean something
    return plot;
  }
  // One point per channel every 40 ms, as the instrument refresh delivers them.
  void Feed(WavePlot& plot, double seconds, double value) {
    for (int step = 0; step < std::lround(seconds * 25); ++step) {
      now += 0.04;
      for (int c = 0; c < plot.plot()->graphCount(); ++c)
        plot.Append(c, value);
    }
  }
  static QPoint Centre(const WavePlot& plot) { return plot.plot()->axisRect()->rect().center(); }
  static void Mouse(WavePlot& plot, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QWidget* surface = plot.plot();
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, surface->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(surface, &event);
  }
  static void Wheel(WavePlot& plot, Qt::KeyboardModifiers modifiers) {
    QWidget* surface = plot.plot();
    const QPointF at = Centre(plot);
    QWheelEvent event(at, surface->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &event);
  }

  double now = kStart;
};

}  // namespace tarvel::widgets::test
