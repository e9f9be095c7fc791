/*
 * Draws a rectangular lamp with an optional caption beside it (wide widget) or under it (tall
 * widget). Two cached pictures, one lit and one dark, are kept; paintEvent picks the one for the
 * shown state, and KeepOpaque marks the widget opaque whenever that picture could be painted with
 * what lies behind it. Both pictures are thrown away when the caption, the active colour or
 * anything signalled by a change event changes.
 */
#include "widgets/rect_led.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "widgets/instrument_style.h"

namespace tarvel::widgets {

RectLed::RectLed(QWidget* parent) : Lamp(QColor(40, 230, 70), parent) {}

void RectLed::SetCaption(const QString& caption) {
  // Setting the caption it already has returns here, so it costs no redraw and no new layout.
  if (caption == caption_) return;
  caption_ = caption;
  lit_.Invalidate();
  dark_.Invalidate();
  // The size hint depends on the caption's width, so the layout must ask for it again.
  updateGeometry();
  update();
}

QSize RectLed::sizeHint() const {
  if (caption_.isEmpty()) return {36, 16};
  const QFontMetrics metrics(font());
  // A caption 40 pixels wide asks for 68 by the larger of 18 and the font's line height.
  return {28 + metrics.horizontalAdvance(caption_), std::max(18, metrics.height())};
}

QSize RectLed::minimumSizeHint() const {
  return {10, 6};
}

void RectLed::paintEvent(QPaintEvent* event) {
  // Both pictures were drawn in cached_color_, so a different active colour makes both of them
  // stale.
  if (ActiveColor() != cached_color_) {
    cached_color_ = ActiveColor();
    lit_.Invalidate();
    dark_.Invalidate();
  }
  const bool lit = ShownLit();
  QPainter painter(this);
  KeepOpaque(
      *this,
      (lit ? lit_ : dark_).PaintOpaque(*this, painter, event->region(), [this, lit](QPainter& p) {
        Draw(p, lit);
      }));
}

void RectLed::changeEvent(QEvent* event) {
  lit_.Invalidate();  // font, palette or style
  dark_.Invalidate();
  Lamp::changeEvent(event);
}

void RectLed::Draw(QPainter& painter, bool lit) const {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  QRectF lamp = QRectF(rect());
  QRectF text;
  if (!caption_.isEmpty()) {
    if (width() >= height()) {
      // A 100x20 widget gets a lamp min(28, 45) = 28 wide, and the caption gets the rest from x =
      // 31, 69 wide.
      const qreal w = std::min(height() * 1.4, width() * 0.45);
      lamp.setWidth(w);
      text = QRectF(w + 3.0, 0, width() - w - 3.0, height());
    } else {
      // A 20x60 widget gets a lamp min(16, 33) = 16 high, and the caption gets the rest from y =
      // 18, 42 high.
      const qreal h = std::min(width() * 0.8, height() * 0.55);
      lamp.setHeight(h);
      text = QRectF(0, h + 2.0, width(), height() - h - 2.0);
    }
  }

  const QRectF face = style::DrawBezel(painter, lamp, 2.5, 2.0);
  const QRectF glass = face.adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(glass, 1.5, 1.5);
  style::DrawLamp(painter, shape, glass, ActiveColor(), lit);

  if (!text.isEmpty()) {
    painter.setFont(style::FitFont(font(), caption_, text.size()));
    painter.setPen(palette().color(QPalette::WindowText));
    const Qt::Alignment align =
        width() >= height() ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter | Qt::AlignTop;
    painter.drawText(text, align, caption_);
  }
}

}  // namespace tarvel::widgets
