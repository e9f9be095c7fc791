#pragma once
// Checks that the waveform plot is drawn at its screen's device pixels, for the tests on
// screens of twice the usual scale.

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <cmath>

#include "wave_plot_fixture.h"
#include "widgets/pixels.h"

namespace tarvel::widgets::test {

class WaveScaleFixture : public WavePlotFixture {
 protected:
  // Ten seconds of three curves, the cursor shown (the canvas drawn through its buffers) and
  // the view paused when asked.
  void Draw(WavePlot& plot, bool cursor, bool paused) {
    for (int step = 0; step < 250; ++step) {
      now += 0.04;
      plot.AppendRow(0, {std::sin(step * 0.1) * 50, std::cos(step * 0.07) * 30, step * 0.2});
    }
    plot.RedrawNow();
    if (cursor) {
      plot.SetCursorEnabled(true);
      plot.layers().ShowCursorAt(now - 1);  // the box right of the middle
      plot.RedrawNow();
    }
    if (paused) plot.SetPaused(true);
    QCoreApplication::processEvents();
  }

  // The curves, the value axis' labels, the key and the pause note are drawn at the screen's
  // pixels.
  static void ExpectDrawnAtTheScreensPixels(WavePlot& plot) {
    EXPECT_EQ(plot.canvas().bufferDevicePixelRatio(), plot.devicePixelRatioF());
    const QPixmap shot = plot.grab();
    const QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = shot.devicePixelRatio();
    const auto device = [ratio](const QRect& r) {
      return QRect(r.topLeft() * ratio, r.size() * ratio);
    };
    const QRect axis_rect = plot.plot()->axisRect()->rect();
    QRect curves = axis_rect;
    curves.setWidth(curves.width() / 2);  // left of the cursor's box
    const QRect labels(0, 0, axis_rect.left(), plot.height());
    const QRect key(plot.plot()->width(), 0, plot.width() - plot.plot()->width(), plot.height());
    for (const QRect& area : {curves, labels, key}) {
      SCOPED_TRACE(testing::Message()
                   << area.x() << "," << area.y() << " " << area.width() << "x" << area.height());
      EXPECT_GT(FinerThanDoubledPixels(image, device(area)), 100);
    }
    if (plot.layers().paused_note_shown()) {
      EXPECT_GT(FinerThanDoubledPixels(image, device(plot.layers().paused_note_rect())), 20);
    }
  }
};

}  // namespace tarvel::widgets::test
