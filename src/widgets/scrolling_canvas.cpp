#include "widgets/scrolling_canvas.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "widgets/still_drawing.h"

namespace tarvel::widgets {

namespace {

// QScrollArea's own size hint is capped at a few dozen lines of text; a window opens at its
// canvas's size hint.
class CanvasScrollArea final : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override {
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    DropNeedlessBar();
  }
  bool event(QEvent* event) override {
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::LayoutRequest) DropNeedlessBar();
    return handled;
  }

 private:
  // QScrollArea measures a canvas whose height follows its width (rows that wrap) at the
  // viewport's present width: once a vertical bar is up, a canvas that fits only without it
  // keeps it, even after the window grew back to a size that holds it whole. Measured at the
  // whole width, such a bar goes.
  void DropNeedlessBar() {
    QWidget* canvas = widget();
    if (!canvas || !canvas->hasHeightForWidth() || !verticalScrollBar()->isVisible() ||
        verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded)
      return;
    const QSize room = maximumViewportSize();
    if (canvas->minimumSizeHint().width() > room.width() ||
        canvas->heightForWidth(room.width()) > room.height())
      return;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // measures again at the whole width
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
};

}  // namespace

QScrollArea* ScrollingCanvas(QWidget* canvas, QWidget* parent) {
  auto* area = new CanvasScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);  // the canvas follows the area, down to its minimum size
  area->setWidget(canvas);
  // The window paints its background once; the area and the canvas paint nothing, so the
  // panels and read-outs on the canvas still draw what lies behind them themselves and a
  // changed read-out repaints alone (still_drawing.h).
  area->viewport()->setAutoFillBackground(false);
  canvas->setAutoFillBackground(false);
  MarkPaintsNothing(*area);
  MarkPaintsNothing(*canvas);
  return area;
}

}  // namespace tarvel::widgets
