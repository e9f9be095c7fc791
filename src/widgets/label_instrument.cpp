/*
 * Paints a bezelled face with one line of caption text. The bezel is painted through the cache
 * `bezel_`, which changeEvent empties. The caption is drawn anew on every paint, fitted to the
 * face by style::FitFont and dimmed while stale. Each setter stores its value and schedules a
 * repaint only when the value changes.
 */
#include "widgets/label_instrument.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include "widgets/instrument_style.h"

namespace tarvel::widgets {

namespace {

constexpr qreal kBezel = 3.0;
constexpr qreal kTextMargin = 3.0;

}  // namespace

// Bold is set once on the widget's own font, so sizeHint and paintEvent measure the same bold
// font; a later setFont replaces it.
LabelInstrument::LabelInstrument(QWidget* parent) : QWidget(parent) {
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
}

void LabelInstrument::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void LabelInstrument::SetTextColor(const QColor& color) {
  if (color == text_color_) return;
  text_color_ = color;
  update();
}

void LabelInstrument::SetStale(bool stale) {
  if (stale == stale_) return;
  stale_ = stale;
  update();
}

QSize LabelInstrument::sizeHint() const {
  const QFontMetrics metrics(font());
  // With no caption the width is measured on a sample read-out, so an empty instrument still asks
  // for room for a typical value.
  const int text =
      metrics.horizontalAdvance(caption_.isEmpty() ? QStringLiteral("00.0C") : caption_);
  // Bezel and text margin on both sides plus 4 spare pixels: 2 * (3 + 3) + 4 = 16.
  const int pad = static_cast<int>(2 * (kBezel + kTextMargin)) + 4;
  return {text + pad, metrics.height() + pad};
}

QSize LabelInstrument::minimumSizeHint() const {
  return {24, 16};
}

void LabelInstrument::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  KeepOpaque(*this, bezel_.PaintOpaque(*this, painter, event->region(), [this](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    style::DrawBezel(p, QRectF(rect()), 3.0, kBezel);
  }));
  const QRectF face = QRectF(rect()).adjusted(kBezel, kBezel, -kBezel, -kBezel);  // as DrawBezel
  // The bezel is painted before this check, so an instrument without a caption still shows its
  // empty face.
  if (caption_.isEmpty()) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  // The text keeps kTextMargin clear only at the face's left and right; it may use the face's full
  // height.
  const QRectF area = face.adjusted(kTextMargin, 0, -kTextMargin, 0);
  painter.setFont(style::FitFont(font(), caption_, area.size()));
  painter.setPen(stale_ ? style::kStaleFaceText : text_color_);
  painter.drawText(area, Qt::AlignCenter, caption_);
}

void LabelInstrument::changeEvent(QEvent* event) {
  // Every change event drops the cached bezel, so the next paint redraws it in the current palette
  // and style.
  bezel_.Invalidate();  // palette or style
  QWidget::changeEvent(event);
}

}  // namespace tarvel::widgets
