#include "widgets/wave_canvas.h"

#include <QWheelEvent>
#include <cmath>
#include <utility>

#include "widgets/wave_style.h"

namespace tarvel::widgets {
namespace {

using namespace wave_style;

void StyleAxis(QCPAxis* axis) {
  axis->setBasePen(QPen(kForeground));
  axis->setTickPen(QPen(kForeground));
  axis->setSubTickPen(QPen(kForeground));
  axis->setTickLabelColor(kForeground);
  axis->setLabelColor(kForeground);
  axis->grid()->setPen(QPen(kGridLine, 0, Qt::DotLine));
  axis->grid()->setZeroLinePen(QPen(kZeroLine, 0, Qt::DotLine));
  axis->grid()->setSubGridVisible(false);
}

}  // namespace

// The library draws every layer into a buffer of the widget's size, cleared to transparent,
// then fills the widget with the background and blends the buffer over it: three passes over
// every pixel at each redraw, which on a plot filling a large screen cost more than the curves.
// Two ways instead:
//  - Straight (the usual): a paint fills the background and draws the layers onto the window
//    itself, one pass. This first buffer, still drawn into by the library's own redraws (a
//    drag, a zoom, a resize), is one pixel large.
//  - Buffered: the buffer of the layers below a buffered layer is full size and cleared to the
//    background instead of transparent, so showing it is a plain copy.
// Pictures, exports and prints are drawn by the library without either.
class WaveCanvas::Lower : public QCPPaintBufferPixmap {
 public:
  Lower(const bool& full, const QSize& size, double ratio)
      : QCPPaintBufferPixmap(size, ratio), full_(full) {
    Reallocate();
  }
  void Reallocate() { reallocateBuffer(); }
  void clear(const QColor&) override { mBuffer.fill(kBackground); }

 protected:
  void reallocateBuffer() override {
    QCPPaintBufferPixmap::reallocateBuffer();
    setInvalidated();
    if (!full_) mBuffer = QPixmap(1, 1);
    mBuffer.fill(kBackground);  // a paint may come before the first redraw
  }

 private:
  const bool& full_;
};

WaveCanvas::WaveCanvas(const QString& title, QWidget* parent) : QCustomPlot(parent) {
  setBackground(kBackground);
  // The library makes its first buffer only when it has none; those of buffered layers above
  // stay its own, transparent.
  auto* lower = new Lower(buffered_, viewport().size(), bufferDevicePixelRatio());
  mPaintBuffers.clear();
  mPaintBuffers.append(QSharedPointer<QCPAbstractPaintBuffer>(lower));

  setNoAntialiasingOnDrag(true);
  // One polyline per curve: the cosmetic one-pixel stroke is faster than a line per segment.
  setPlottingHint(QCP::phFastPolylines, false);
  // The overlay layer holds only small notes; a buffer of its own would be cleared and put on
  // screen at every redraw for them.
  layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
  // The key is the plot's own widget beside the canvas: the library's legend would measure and
  // shape its texts again at every redraw, even while hidden.
  setAutoAddPlottableToLegend(false);
  // Antialiased curves cost most of a redraw; one-pixel traces on a dark grid read as well.
  setNotAntialiasedElements(QCP::aePlottables | QCP::aeGrid | QCP::aeAxes);
  setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  QCPAxisRect* rect = axisRect();
  rect->setRangeDrag(Qt::Horizontal | Qt::Vertical);
  rect->setRangeZoom(Qt::Horizontal);

  // The time axis itself is not drawn, but its ticks still place the vertical grid lines.
  StyleAxis(xAxis);
  xAxis->setTicks(false);
  xAxis->setTickLabels(false);
  xAxis->setBasePen(Qt::NoPen);
  xAxis->setPadding(0);
  StyleAxis(yAxis);

  if (!title.isEmpty()) {
    plotLayout()->insertRow(0);
    auto* element = new QCPTextElement(this, title);
    element->setTextColor(kForeground);
    plotLayout()->addElement(0, 0, element);
  }

  connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] {
    if (!setting_windows_) emit timeMovedByUser();
  });
  for (const auto& [axis, which] :
       {std::pair{yAxis, ValueAxis::kLeft}, std::pair{yAxis2, ValueAxis::kRight}}) {
    connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this, which](const QCPRange& range) {
              if (!setting_windows_) emit valuesMovedByUser({range.lower, range.upper}, which);
            });
  }
  // The signal comes before the axis rect handles the wheel.
  connect(this, &QCustomPlot::mouseWheel, this, [rect](QWheelEvent* event) {
    rect->setRangeZoom(event->modifiers() & Qt::ControlModifier ? Qt::Vertical : Qt::Horizontal);
  });

  redraw_timer_.setSingleShot(true);
  redraw_timer_.setInterval(kRedrawIntervalMs);
  connect(&redraw_timer_, &QTimer::timeout, this, &WaveCanvas::RedrawNow);
}

WaveCanvas::Lower& WaveCanvas::lower() const {
  return *static_cast<Lower*>(mPaintBuffers.first().data());
}

void WaveCanvas::MarkDirty(bool schedule) {
  dirty_ = true;
  if (schedule && !redraw_timer_.isActive()) redraw_timer_.start();
}

void WaveCanvas::RedrawNow() {
  redraw_timer_.stop();
  if (!dirty_ || !isVisible()) return;
  dirty_ = false;
  emit aboutToRedraw();
  if (buffered_) {
    replot(rpQueuedRefresh);
  } else {
    update();
  }
  ++replot_count_;
}

void WaveCanvas::showEvent(QShowEvent* event) {
  QCustomPlot::showEvent(event);
  RedrawNow();  // whatever came while hidden
}

void WaveCanvas::SetBuffered(bool buffered) {
  if (buffered == buffered_) return;
  buffered_ = buffered;
  lower().Reallocate();
  // Straight, the buffers of layers above are not used either; the library makes them again
  // at its next redraw if it wants them.
  if (!buffered)
    while (mPaintBuffers.size() > 1)
      mPaintBuffers.removeLast();
}

void WaveCanvas::SetWindows(const AxisWindow& time, const AxisWindow* value,
                            const AxisWindow* right_value) {
  setting_windows_ = true;
  xAxis->setRange(time.lower, time.upper);
  if (value) yAxis->setRange(value->lower, value->upper);
  if (right_value) yAxis2->setRange(right_value->lower, right_value->upper);
  setting_windows_ = false;
}

void WaveCanvas::SetRightAxis(bool shown, const QColor& colour) {
  if (shown) {
    StyleAxis(yAxis2);
    // Coloured as its curve, the axis says which curve it measures; the grid stays the left
    // axis' alone, two sets of horizontal lines would not say which is which.
    yAxis2->setBasePen(QPen(colour));
    yAxis2->setTickPen(QPen(colour));
    yAxis2->setSubTickPen(QPen(colour));
    yAxis2->setTickLabelColor(colour);
    yAxis2->grid()->setVisible(false);
    yAxis2->setTickLabels(true);
  }
  yAxis2->setVisible(shown);
  QCPAxisRect* rect = axisRect();
  const QList<QCPAxis*> values = shown ? QList<QCPAxis*>{yAxis, yAxis2} : QList<QCPAxis*>{yAxis};
  rect->setRangeDragAxes({xAxis}, values);
  rect->setRangeZoomAxes({xAxis}, values);
  MarkDirty();
}

void WaveCanvas::PanTime(double seconds) {
  if (!std::isfinite(seconds)) return;
  xAxis->moveRange(seconds);
  MarkDirty();
}

void WaveCanvas::ZoomTime(double factor) {
  if (!std::isfinite(factor) || factor <= 0) return;
  xAxis->scaleRange(factor);
  MarkDirty();
}

void WaveCanvas::FollowScreen() {
  // The window may have moved to a screen of another scale since the buffers were made; the
  // library keeps the cached axis labels per ratio.
  if (qFuzzyCompare(bufferDevicePixelRatio(), devicePixelRatioF())) return;
  setBufferDevicePixelRatio(devicePixelRatioF());
  if (buffered_) MarkDirty();  // the buffers, made again, are drawn by the next redraw
}

void WaveCanvas::paintEvent(QPaintEvent*) {
  FollowScreen();
  QCPPainter painter(this);
  if (!painter.isActive()) return;
  // Buffers not drawn since they were made or a layer changed hands are never shown.
  if (buffered_ && !hasInvalidatedPaintBuffers()) {
    for (const QSharedPointer<QCPAbstractPaintBuffer>& buffer : mPaintBuffers)
      buffer->draw(&painter);
    return;
  }
  painter.fillRect(viewport(), mBackgroundBrush);
  draw(&painter);
}

}  // namespace tarvel::widgets
