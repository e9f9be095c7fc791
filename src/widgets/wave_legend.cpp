/*
 * Draws the plot's key of colour lines and titles, choosing from the widget's height how many
 * columns the entries need and reporting the matching width through the size hints. A resize that
 * changes the column count updates columns_, drops the cached picture and calls updateGeometry so
 * the layout asks for the new width. Painting goes through cache_ with Draw as the callback;
 * SetShown, column changes and style or font changes call Invalidate so the next paint draws the
 * key anew.
 */
#include "widgets/wave_legend.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "widgets/wave_style.h"

namespace tarvel::widgets {
namespace {

using namespace wave_style;

constexpr int kMargin = 6;   // around the box, inside the column
constexpr int kPadding = 7;  // inside the box, around the rows
constexpr int kIconWidth = 18;
constexpr int kIconGap = 5;  // between the colour line and the title
constexpr int kRowGap = 2;
constexpr int kColumnGap = 10;
constexpr int kLeastRows = 3;  // a key lower than this many rows is cut, however many columns

// A row is never under 10 px plus kRowGap, even with a tiny font.
int RowHeight(const QFontMetrics& metrics) {
  return std::max(metrics.height(), 10) + kRowGap;
}

}  // namespace

WaveLegend::WaveLegend(std::vector<Entry> entries, const QColor& background, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), background_(background) {
  // The width comes from sizeHint (the columns' width); the height is whatever the layout gives.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void WaveLegend::SetShown(int index, bool shown) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  Entry& entry = entries_[static_cast<std::size_t>(index)];
  // Re-setting the same state neither drops the cached picture nor repaints.
  if (entry.shown == shown) return;
  entry.shown = shown;
  cache_.Invalidate();
  update();
}

// Example: 12 entries, 16 px rows, 100 px high: room 100 − 12 − 14 = 74, which gives 4 rows and 3
// columns. Rows never drop below kLeastRows. With no entries the count is taken as 1, so the
// result is at least 1.
int WaveLegend::Columns(int height) const {
  const int count = std::max(1, static_cast<int>(entries_.size()));
  const int room = height - 2 * kMargin - 2 * kPadding;
  const int rows = std::max(kLeastRows, room / RowHeight(QFontMetrics(font())));
  return (count + rows - 1) / rows;
}

QSize WaveLegend::KeySize(int columns) const {
  const QFontMetrics metrics(font());
  int text_width = 0;
  for (const Entry& entry : entries_)
    text_width = std::max(text_width, metrics.horizontalAdvance(entry.title));
  const int column_width = kIconWidth + kIconGap + text_width;
  // Rounded up, so the last column may be shorter.
  const int rows = (static_cast<int>(entries_.size()) + columns - 1) / columns;
  const int box_width = 2 * kPadding + columns * column_width + (columns - 1) * kColumnGap;
  const int box_height = 2 * kPadding + rows * RowHeight(metrics);
  // kMargin is added once across (at the box's right, as Draw puts the box at x 0) and twice down.
  return {box_width + kMargin, box_height + 2 * kMargin};
}

QSize WaveLegend::sizeHint() const {
  return KeySize(columns_);
}

QSize WaveLegend::minimumSizeHint() const {
  const int least = 2 * kMargin + 2 * kPadding + kLeastRows * RowHeight(QFontMetrics(font()));
  // Never above sizeHint's height, so a short key asks for no more than it needs.
  return {sizeHint().width(), std::min(least, sizeHint().height())};
}

void WaveLegend::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int columns = Columns(height());
  if (columns == columns_) return;
  columns_ = columns;
  cache_.Invalidate();
  updateGeometry();  // wider or narrower: the curves beside take or give the width
}

void WaveLegend::Draw(QPainter& painter, const QSize& size) const {
  painter.fillRect(QRect(QPoint(0, 0), size), background_);
  if (entries_.empty()) return;
  // Recomputed from `size`, not columns_, so a print at another size gets its own layout.
  const int columns = Columns(size.height());
  const int rows = (static_cast<int>(entries_.size()) + columns - 1) / columns;
  const QSize key = KeySize(columns);
  const QRect box(0, kMargin, key.width() - kMargin, key.height() - 2 * kMargin);
  painter.setPen(kKeyBorder);
  painter.setBrush(kKeyFill);
  painter.drawRect(box.adjusted(0, 0, -1, -1));  // a one-pixel outline inside the box

  painter.setFont(font());
  const QFontMetrics metrics(font());
  const int row = RowHeight(metrics);
  // Gives back KeySize's column width for the same columns.
  const int column_width = (box.width() - 2 * kPadding - (columns - 1) * kColumnGap) / columns;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    // Entries fill each column top to bottom before the next one starts.
    const int column = static_cast<int>(i) / rows;
    const int icon_left = box.left() + kPadding + column * (column_width + kColumnGap);
    const int text_left = icon_left + kIconWidth + kIconGap;
    const int top = box.top() + kPadding + (static_cast<int>(i) % rows) * row;
    const int middle = top + row / 2;
    painter.setPen(QPen(entry.color, 1));
    painter.drawLine(icon_left, middle, icon_left + kIconWidth, middle);
    painter.setPen(entry.shown ? kForeground : kKeyHiddenText);
    // TextDontClip lets a title run past its cell rather than be cut.
    painter.drawText(QRect(text_left, top, icon_left + column_width - text_left, row),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, entry.title);
  }
}

void WaveLegend::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  cache_.Paint(*this, painter, event->region(),
               [this](QPainter& image_painter) { Draw(image_painter, size()); });
}

void WaveLegend::changeEvent(QEvent* event) {
  cache_.Invalidate();  // font, palette or style
  // Only a font change alters row height and title widths, and with them the size hints.
  if (event->type() == QEvent::FontChange) updateGeometry();
  QWidget::changeEvent(event);
}

}  // namespace tarvel::widgets
