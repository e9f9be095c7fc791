#include "widgets/readout_label.h"

#include <algorithm>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QStyle>

namespace tarvel::widgets {

ReadoutLabel::ReadoutLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent), name_timer_(this) {
  name_timer_.setObjectName(QStringLiteral("name_timer"));
  name_timer_.setSingleShot(true);
  connect(&name_timer_, &QTimer::timeout, this, [this] {
    if (accessibleName() == named_ && this->text() != named_) Name();
  });
  Name();
}

void ReadoutLabel::Name() {
  named_ = text();
  setAccessibleName(named_);
  named_at_.start();
  name_timer_.stop();
}

void ReadoutLabel::FollowText() {
  if (accessibleName() != named_ || text() == named_) return;  // named by someone else, or current
  const qint64 since = named_at_.elapsed();
  // Without a name QLabel tells of every change itself: a first text is named at once.
  if (named_.isEmpty() || since >= kNameIntervalMs) {
    Name();
  } else if (!name_timer_.isActive()) {
    name_timer_.start(static_cast<int>(kNameIntervalMs - since));
  }
}

void ReadoutLabel::SetShrinkToFit(bool on) {
  shrink_to_fit_ = on;
  update();
}

void ReadoutLabel::SetStale(bool stale) {
  if (stale == stale_) return;
  stale_ = stale;
  update();
}

QFont ReadoutLabel::DrawnFont() const {
  constexpr int kSmallest = 5;  // pixels
  QFont drawn = font();
  if (!shrink_to_fit_) return drawn;  // no measuring: most labels never shrink
  const qreal room = contentsRect().width() - 2 * margin();
  const qreal wide = QFontMetricsF(drawn).horizontalAdvance(text());
  if (wide <= room) return drawn;
  // Glyphs do not scale exactly with the size: start from the size in proportion, step down.
  const int size = QFontInfo(drawn).pixelSize();
  for (int pixels = std::min(size - 1, static_cast<int>(size * room / wide));; --pixels) {
    drawn.setPixelSize(std::max(pixels, kSmallest));
    if (pixels <= kSmallest || QFontMetricsF(drawn).horizontalAdvance(text()) <= room) return drawn;
  }
}

void StaleReadouts::Add(std::initializer_list<QLabel*> labels) {
  for (QLabel* l : labels)
    if (auto* r = qobject_cast<ReadoutLabel*>(l)) readouts_.push_back(r);
}

void StaleReadouts::Add(std::initializer_list<Greyable*> readouts) {
  readouts_.insert(readouts_.end(), readouts.begin(), readouts.end());
}

void StaleReadouts::Judge(bool stale, std::uint64_t frames) {
  if (!stale || frames == greyed_at_) return;
  greyed_at_ = frames;
  stale_ = true;
  for (Greyable* r : readouts_)
    r->SetStale(true);
}

void StaleReadouts::MarkFresh() {
  if (!stale_) return;
  stale_ = false;
  for (Greyable* r : readouts_)
    r->SetStale(false);
}

void ReadoutLabel::paintEvent(QPaintEvent* event) {
  FollowText();
  // A background of its own (auto-fill, style sheet) is Qt's to paint: stay transparent then.
  const bool own_background = autoFillBackground() || testAttribute(Qt::WA_StyledBackground);
  // A plain text without frame, indent or shortcut, the read-outs' case, is drawn here as QLabel
  // draws it, with the painter that drew what lies behind: QLabel's second painter and empty
  // frame cost half as much again as the text.
  const bool plain = !own_background && textFormat() == Qt::PlainText && frameWidth() == 0 &&
                     indent() <= 0 && buddy() == nullptr;
  QPainter painter(this);
  if (!own_background)
    KeepOpaque(*this, behind_.PaintOpaque(*this, painter, event->region(), [](QPainter&) {}));
  else
    KeepOpaque(*this, false);
  const QFont drawn = DrawnFont();
  if (!plain && drawn == font() && !stale_) {
    painter.end();
    QLabel::paintEvent(event);
    return;
  }
  painter.setFont(drawn);
  // Greyed as a disabled label's text is, without disabling the label.
  QPalette colours = palette();
  if (stale_)
    colours.setColor(foregroundRole(), colours.color(QPalette::Disabled, QPalette::WindowText));
  const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  const int forced =
      direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft;
  const int flags = QStyle::visualAlignment(direction, alignment()) | forced |
                    (wordWrap() ? Qt::TextWordWrap : 0);
  style()->drawItemText(&painter, contentsRect().adjusted(margin(), margin(), -margin(), -margin()),
                        flags, colours, isEnabled(), text(), foregroundRole());
}

ReadoutLabel* NewReadout(const QString& text, QWidget* parent) {
  auto* label = new ReadoutLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

namespace {

// The width `text` needs in `label`'s font, its margins included.
int ReadoutWidth(const QLabel& label, const QString& text) {
  return label.fontMetrics().horizontalAdvance(text) + 2 * label.margin() + 4;
}

}  // namespace

void FixReadoutSize(QLabel& label, int width, int height) {
  if (auto* readout = qobject_cast<ReadoutLabel*>(&label)) readout->SetShrinkToFit(true);
  label.setFixedSize(std::max(width, ReadoutWidth(label, label.text())),
                     std::max(height, label.sizeHint().height()));
}

void FixReadoutSize(QLabel& label, const QString& widest) {
  FixReadoutSize(label, ReadoutWidth(label, widest));
}

}  // namespace tarvel::widgets
