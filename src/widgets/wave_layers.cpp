#include "widgets/wave_layers.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

#include "widgets/wave_canvas.h"
#include "widgets/wave_graph.h"
#include "widgets/wave_style.h"
#include "widgets/wave_view.h"

namespace tarvel::widgets {

using namespace wave_style;

namespace {

constexpr int kBoxPadding = 4;  // inside the cursor's box and the note's

// The pause note's text stands out from the axis labels.
QFont NoteFont(const QCustomPlot& plot) {
  QFont font = plot.font();
  font.setBold(true);
  return font;
}

// The pause note's box in the canvas' pixels: the top left corner of the curves.
QRect NoteBox(const QCustomPlot& plot) {
  const QRect area = plot.axisRect()->rect();
  const QFontMetrics metrics(NoteFont(plot));
  return {area.left() + kBoxPadding, area.top() + kBoxPadding,
          metrics.horizontalAdvance(kPausedNote) + 2 * kBoxPadding,
          metrics.height() + 2 * kBoxPadding};
}

}  // namespace

// Ticks at round numbers of seconds before the newest point, labelled with them ("-4", "-2",
// "0"): the library's ticker with its origin at the newest point, and labels relative to it.
class RelativeTimeTicker : public QCPAxisTicker {
 protected:
  double getTickStep(const QCPRange& range) override {
    step_ = QCPAxisTicker::getTickStep(range);
    return step_;
  }
  QString getTickLabel(double tick, const QLocale& locale, QChar format, int precision) override {
    // Whole steps from the origin, so that rounding of the absolute times never shows.
    double seconds =
        step_ > 0 ? std::round((tick - tickOrigin()) / step_) * step_ : tick - tickOrigin();
    if (seconds == 0) seconds = 0;  // no "-0"
    return QCPAxisTicker::getTickLabel(seconds, locale, format, precision);
  }

 private:
  double step_ = 0;
};

// The value cursor: a vertical line at the mouse and a box with the time and the values there.
class WaveCursor : public QCPLayerable {
 public:
  WaveCursor(QCustomPlot* plot, const QString& layer, const WaveView& view)
      : QCPLayerable(plot, layer), view_(view) {}

  bool shown = false;
  double pixel_x = 0;  // where the mouse is, in the plot's pixels

  // The box's lines with their colours: the time first, then one per visible channel.
  std::vector<std::pair<QString, QColor>> Entries() const {
    const double key = mParentPlot->xAxis->pixelToCoord(pixel_x);
    std::vector<std::pair<QString, QColor>> entries;
    entries.emplace_back(
        QString::number(view_.SecondsBeforeNewest(key), 'f', 3) + QStringLiteral(" s"),
        kForeground);
    if (key > view_.newest_time()) return entries;  // no point is there yet
    for (int i = 0; i < mParentPlot->graphCount(); ++i) {
      const QCPGraph* graph = mParentPlot->graph(i);
      if (!graph->visible()) continue;
      const QCPGraphDataContainer* data = graph->data().data();
      // The newest point at or before the cursor's time; none, or a gap: nothing to show.
      auto after = data->findEnd(key, false);
      if (after == data->constBegin()) continue;
      // The value as received: the drawing's scale is not the data's. Six digits say all a
      // float from the board holds and keep the box narrow.
      const double value = (after - 1)->value;
      if (std::isnan(value)) continue;
      QString text = graph->name() + QStringLiteral(": ") + QString::number(value, 'g', 6);
      if (const QString unit = UnitOf(graph); !unit.isEmpty()) text += QLatin1Char(' ') + unit;
      entries.emplace_back(std::move(text), graph->pen().color());
    }
    return entries;
  }

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
    painter->setAntialiasing(false);
  }
  void draw(QCPPainter* painter) override {
    if (!shown) return;
    const QRect area = mParentPlot->axisRect()->rect();
    const int x = static_cast<int>(std::lround(pixel_x));
    if (x < area.left() || x > area.right()) return;
    painter->setPen(QPen(kCursorLine, 0, Qt::DashLine));
    painter->drawLine(QLineF(x, area.top(), x, area.bottom()));

    const std::vector<std::pair<QString, QColor>> entries = Entries();
    const QFontMetrics metrics(mParentPlot->font());
    int text_width = 0;
    for (const auto& entry : entries)
      text_width = std::max(text_width, metrics.horizontalAdvance(entry.first));
    constexpr int kOffset = 8;  // between the line and the box
    const int row = metrics.height();
    QRect box(0, area.top() + kBoxPadding, text_width + 2 * kBoxPadding,
              row * static_cast<int>(entries.size()) + 2 * kBoxPadding);
    // Right of the line while it fits, else left of it.
    box.moveLeft(x + kOffset + box.width() <= area.right() ? x + kOffset
                                                           : x - kOffset - box.width());
    painter->setPen(QPen(kKeyBorder, 0));
    painter->setBrush(kBoxFill);
    painter->drawRect(box);
    painter->setFont(mParentPlot->font());
    int baseline = box.top() + kBoxPadding + metrics.ascent();
    for (const auto& [text, colour] : entries) {
      painter->setPen(colour);
      painter->drawText(QPointF(box.left() + kBoxPadding, baseline), text);
      baseline += row;
    }
  }

 private:
  const WaveView& view_;
};

// The marks, on the main layer over the curves.
class WaveMarks : public QCPLayerable {
 public:
  struct Mark {
    double time;
    MarkKind kind;
    QString label;
  };

  explicit WaveMarks(QCustomPlot* plot) : QCPLayerable(plot, QStringLiteral("main")) {}

  std::deque<Mark> marks;  // in time order

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
    painter->setAntialiasing(false);
  }
  void draw(QCPPainter* painter) override {
    if (marks.empty()) return;
    const QCPRange window = mParentPlot->xAxis->range();
    const QRect area = mParentPlot->axisRect()->rect();
    const QPen step(kMarkLine, 0, Qt::DashLine);
    const QPen change(kChangeMark, 0, Qt::SolidLine);
    for (const Mark& mark : marks) {
      if (mark.time < window.lower || mark.time > window.upper) continue;
      const double x = std::round(mParentPlot->xAxis->coordToPixel(mark.time));
      painter->setPen(mark.kind == MarkKind::kChange ? change : step);
      painter->drawLine(QLineF(x, area.top(), x, area.bottom()));
      if (mark.kind == MarkKind::kChange && !mark.label.isEmpty())
        DrawLabel(painter, area, static_cast<int>(x), mark.label);
    }
  }

 private:
  // A small label on a dark box at the line's top: right of it while it fits, else left.
  void DrawLabel(QCPPainter* painter, const QRect& area, int x, const QString& label) {
    const QFont font = LabelFont(mParentPlot->font());
    const QFontMetrics metrics(font);
    QRect box(0, area.top() + 1, metrics.horizontalAdvance(label) + 2 * kLabelPadding,
              metrics.height());
    box.moveLeft(x + 2 + box.width() <= area.right() ? x + 2 : x - 1 - box.width());
    painter->setPen(Qt::NoPen);
    painter->setBrush(kBoxFill);
    painter->drawRect(box);
    painter->setFont(font);
    painter->setPen(kChangeMark);
    painter->drawText(box, Qt::AlignCenter, label);
  }
  static QFont LabelFont(QFont font) {
    if (font.pointSizeF() > 0) {
      font.setPointSizeF(font.pointSizeF() * kLabelScale);
    } else if (font.pixelSize() > 0) {
      font.setPixelSize(std::max(8, static_cast<int>(font.pixelSize() * kLabelScale)));
    }
    return font;
  }

  static constexpr int kLabelPadding = 2;
  static constexpr double kLabelScale = 0.85;  // smaller than the axis labels: a note, not a title
};

// The note of a paused view, on the overlay layer above the curves and marks.
class WavePausedNote : public QCPLayerable {
 public:
  explicit WavePausedNote(QCustomPlot* plot) : QCPLayerable(plot, QStringLiteral("overlay")) {}

  bool shown = false;

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
    painter->setAntialiasing(false);
  }
  void draw(QCPPainter* painter) override {
    if (!shown) return;
    const QRect box = NoteBox(*mParentPlot);
    painter->setPen(QPen(kKeyBorder, 0));
    painter->setBrush(kBoxFill);
    painter->drawRect(box);
    painter->setFont(NoteFont(*mParentPlot));
    painter->setPen(kPausedText);
    painter->drawText(box, Qt::AlignCenter, kPausedNote);
  }
};

WaveLayers::WaveLayers(WaveCanvas& canvas, const WaveView& view)
    : QObject(&canvas),
      canvas_(canvas),
      view_(view),
      plain_ticker_(canvas.xAxis->ticker()),
      relative_ticker_(new RelativeTimeTicker) {
  relative_ticker_->setTickOrigin(view_.reference_time());
  // The cursor's layer is buffered only while the cursor is shown (on, and the mouse over the
  // curves): an idle buffer would still be cleared and put on screen at every redraw.
  canvas.addLayer(QStringLiteral("cursor"), canvas.layer(QStringLiteral("overlay")),
                  QCustomPlot::limAbove);
  cursor_layer_ = canvas.layer(QStringLiteral("cursor"));
  cursor_layer_->setMode(QCPLayer::lmLogical);
  cursor_ = new WaveCursor(&canvas, QStringLiteral("cursor"), view_);
  marks_ = new WaveMarks(&canvas);
  note_ = new WavePausedNote(&canvas);

  connect(&canvas, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) {
    if (!cursor_enabled_) return;
    if (!canvas_.axisRect()->rect().contains(event->pos())) {
      HideCursor();
      return;
    }
    MoveCursor(event->position().x());
  });
  cursor_timer_.setSingleShot(true);
  cursor_timer_.setInterval(kCursorIntervalMs);
  connect(&cursor_timer_, &QTimer::timeout, this, [this] {
    if (cursor_stale_ && !canvas_.redraw_pending()) DrawCursorLayer();
  });
  canvas.installEventFilter(this);
}

// The layerables belong to the canvas, which deletes them.
WaveLayers::~WaveLayers() = default;

bool WaveLayers::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &canvas_ && event->type() == QEvent::Leave) HideCursor();
  return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- time axis

void WaveLayers::SetTimeAxisShown(bool shown) {
  if (shown == time_axis_shown_) return;
  time_axis_shown_ = shown;
  ApplyTimeAxis();
  canvas_.MarkDirty();
}

void WaveLayers::ApplyTimeAxis() {
  QCPAxis* axis = canvas_.xAxis;
  relative_ticker_->setTickOrigin(view_.reference_time());
  if (time_axis_shown_) {
    axis->setTicker(relative_ticker_);
    axis->setTicks(true);
    axis->setTickLabels(true);
    axis->setBasePen(QPen(kForeground));
    axis->setLabel(kTimeAxisLabel);
  } else {
    // As the plot has always looked: no axis, but vertical grid lines at its ticks.
    axis->setTicker(plain_ticker_);
    axis->setTicks(false);
    axis->setTickLabels(false);
    axis->setBasePen(Qt::NoPen);
    axis->setLabel(QString());
  }
}

void WaveLayers::TickVectors(QCPAxis* axis, QVector<double>* ticks,
                             QVector<QString>* labels) const {
  const QChar format =
      axis->numberFormat().isEmpty() ? QLatin1Char('g') : axis->numberFormat().at(0);
  axis->ticker()->generate(axis->range(), canvas_.locale(), format, axis->numberPrecision(), *ticks,
                           nullptr, labels);
}

QStringList WaveLayers::TimeTickLabels() const {
  if (!time_axis_shown_) return {};
  QVector<double> ticks;
  QVector<QString> labels;
  relative_ticker_->setTickOrigin(view_.reference_time());
  TickVectors(canvas_.xAxis, &ticks, &labels);
  return QStringList(labels.begin(), labels.end());
}

void WaveLayers::Redrawing() {
  cursor_stale_ = false;  // drawn with everything else
  relative_ticker_->setTickOrigin(view_.reference_time());
}

// ---------------------------------------------------------------- value cursor

void WaveLayers::SetCursorEnabled(bool enabled) {
  if (enabled == cursor_enabled_) return;
  cursor_enabled_ = enabled;
  canvas_.setMouseTracking(enabled);
  if (!enabled) HideCursor();
}

void WaveLayers::MoveCursor(double pixel_x) {
  cursor_->pixel_x = pixel_x;
  cursor_stale_ = true;
  if (!cursor_->shown) {
    // The layer gets its own buffer while the cursor is shown; the change of buffers needs
    // one full redraw, which draws the cursor too.
    cursor_->shown = true;
    cursor_layer_->setMode(QCPLayer::lmBuffered);
    canvas_.SetBuffered(true);
    canvas_.MarkDirty();
    return;
  }
  if (canvas_.redraw_pending() || cursor_timer_.isActive()) return;
  DrawCursorLayer();
  cursor_timer_.start();
}

void WaveLayers::DrawCursorLayer() {
  cursor_stale_ = false;
  cursor_layer_->replot();
}

void WaveLayers::ShowCursorAt(double key) {
  if (!cursor_enabled_) return;
  const bool was_shown = cursor_->shown;
  canvas_.LayOut();  // the pixel of the key as the next paint places it
  MoveCursor(canvas_.xAxis->coordToPixel(key));
  if (was_shown) DrawCursorLayer();  // at once, whatever is due
}

void WaveLayers::HideCursor() {
  cursor_timer_.stop();
  if (!cursor_->shown) return;
  cursor_->shown = false;
  cursor_layer_->setMode(QCPLayer::lmLogical);
  canvas_.SetBuffered(false);
  canvas_.MarkDirty();
}

bool WaveLayers::cursor_visible() const {
  return cursor_enabled_ && cursor_->shown;
}

QStringList WaveLayers::cursor_lines() const {
  QStringList lines;
  if (!cursor_visible()) return lines;
  for (const auto& entry : cursor_->Entries())
    lines.push_back(entry.first);
  return lines;
}

// ---------------------------------------------------------------- marks

void WaveLayers::AddMark(double time, MarkKind kind, const QString& label) {
  // Marks of the two kinds come from different places (a step is reported once it is seen,
  // after its start), so a new one may be older than the newest; kept in order, the oldest
  // are the first the retention drops.
  std::deque<WaveMarks::Mark>& marks = marks_->marks;
  const auto at = std::upper_bound(marks.begin(), marks.end(), time,
                                   [](double t, const WaveMarks::Mark& m) { return t < m.time; });
  marks.insert(at, {time, kind, label});
}

void WaveLayers::DropMarksBefore(double time) {
  while (!marks_->marks.empty() && marks_->marks.front().time < time)
    marks_->marks.pop_front();
}

int WaveLayers::mark_count() const {
  return static_cast<int>(marks_->marks.size());
}

double WaveLayers::first_mark() const {
  return marks_->marks.empty() ? std::numeric_limits<double>::infinity()
                               : marks_->marks.front().time;
}

// ---------------------------------------------------------------- pause note

void WaveLayers::SetPausedNote(bool shown) {
  if (shown == note_->shown) return;
  note_->shown = shown;
  canvas_.MarkDirty();
}

bool WaveLayers::paused_note_shown() const {
  return note_->shown;
}

QRect WaveLayers::paused_note_rect() const {
  return note_->shown ? NoteBox(canvas_) : QRect();
}

// ---------------------------------------------------------------- pictures

WaveLayers::PictureScope::PictureScope(WaveLayers& layers)
    : layers_(layers),
      cursor_was_visible_(layers.cursor_->visible()),
      note_was_visible_(layers.note_->visible()) {
  layers_.cursor_->setVisible(false);
  layers_.note_->setVisible(false);
}

WaveLayers::PictureScope::~PictureScope() {
  layers_.cursor_->setVisible(cursor_was_visible_);
  layers_.note_->setVisible(note_was_visible_);
}

}  // namespace tarvel::widgets
