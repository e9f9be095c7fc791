#include "widgets/wave_plot.h"

#include <qcustomplot.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSettings>
#include <QWheelEvent>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <limits>
#include <utility>

#include "fileio/whole_file.h"
#include "format/outcome_text.h"
#include "format/system_error.h"
#include "widgets/plot_export.h"
#include "widgets/wave_legend.h"

namespace tarvel::widgets {
namespace {

const QColor kBackground(84, 84, 84);
const QColor kForeground(225, 225, 225);  // axis text on the dark background
const QColor kGridLine(150, 150, 150);
const QColor kZeroLine(190, 190, 190);
// The key's colours, as WaveLegend draws them (for the SVG picture).
const QColor kKeyFill(64, 64, 64);
const QColor kKeyBorder(150, 150, 150);
const QColor kKeyHiddenText(140, 140, 140);
const QColor kCursorLine(235, 235, 235);
const QColor kCursorFill(40, 40, 40, 220);
const QColor kMarkLine(200, 200, 255);

const QString kTimeAxisLabel = QStringLiteral("时间 (s)");

// Points are dropped once the oldest is this much older than the retention, so that trimming
// happens in batches instead of at every append.
constexpr double kRetentionSlack = 1.1;
// Share of the fitted span added above and below the values in view.
constexpr double kValueMargin = 0.05;
// A user's change of the value axis smaller than this share of its span (a few pixels of
// vertical wobble in a horizontal drag) does not stop the fit.
constexpr double kValueNudge = 0.02;

double SteadySeconds() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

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

plotexport::Rgb ToRgb(const QColor& colour) {
  return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
          static_cast<std::uint8_t>(colour.blue())};
}

// The points of `graph` with keys inside `window`, and with `neighbours` also the one on either
// side of it.
plotexport::Series PointsOf(const QCPGraph* graph, const QCPRange& window, bool neighbours) {
  plotexport::Series series;
  series.title = graph->name().toStdString();
  const QCPGraphDataContainer* data = graph->data().data();
  auto begin = data->findBegin(window.lower, neighbours);
  const auto end = data->findEnd(window.upper, neighbours);
  const auto count = static_cast<std::size_t>(std::max<std::ptrdiff_t>(end - begin, 0));
  series.keys.reserve(count);
  series.values.reserve(count);
  for (; begin < end; ++begin) {
    series.keys.push_back(begin->key);
    series.values.push_back(begin->value);
  }
  return series;
}

}  // namespace

// The plot widget, drawn more cheaply than the library draws it. The library draws every layer
// into a buffer of the widget's size, cleared to transparent, then fills the widget with the
// background and blends the buffer over it: three passes over every pixel at each redraw, which
// on a plot filling a large screen cost more than the curves. Two ways instead:
//  - Straight (the usual): a paint fills the background and draws the layers onto the window
//    itself, one pass. The library's buffer, still drawn into by its own redraws (a drag, a
//    zoom, a resize), is one pixel large.
//  - Buffered, while a layer above (the value cursor's) is redrawn alone at every mouse move,
//    which must not draw all the curves again: the buffer of the layers below is full size and
//    cleared to the background instead of transparent, so showing it is a plain copy.
// Pictures, exports and prints are drawn by the library without either.
class WaveCanvas : public QCustomPlot {
 public:
  WaveCanvas(const QColor& background, QWidget* parent) : QCustomPlot(parent) {
    setBackground(background);
    // The library makes its first buffer only when it has none; those of buffered layers above
    // stay its own, transparent.
    auto* lower = new Lower(buffered_, viewport().size(), bufferDevicePixelRatio(), background);
    mPaintBuffers.clear();
    mPaintBuffers.append(QSharedPointer<QCPAbstractPaintBuffer>(lower));
  }

  void SetBuffered(bool buffered) {
    if (buffered == buffered_) return;
    buffered_ = buffered;
    static_cast<Lower*>(mPaintBuffers.first().data())->Reallocate();
    // Straight, the buffers of layers above are not used either; the library makes them again
    // at its next redraw if it wants them.
    if (!buffered)
      while (mPaintBuffers.size() > 1)
        mPaintBuffers.removeLast();
  }

  // The layout (axis rect, ticks) of the present ranges and size, as the next paint will have
  // it; a paint lays out by itself.
  void LayOut() { updateLayout(); }

  // Everything drawn anew and shown at the next paint.
  void Redraw() {
    if (buffered_)
      replot(rpQueuedRefresh);
    else
      update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // On a screen of another pixel ratio: buffers and cached axis labels to match, as the
    // library does. The buffers are drawn again by the next redraw; until then, straight.
    if (!qFuzzyCompare(bufferDevicePixelRatio(), devicePixelRatioF()))
      setBufferDevicePixelRatio(devicePixelRatioF());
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

 private:
  class Lower : public QCPPaintBufferPixmap {
   public:
    Lower(const bool& full, const QSize& size, double ratio, const QColor& background)
        : QCPPaintBufferPixmap(size, ratio), full_(full), background_(background) {
      Reallocate();
    }
    void Reallocate() { reallocateBuffer(); }
    void clear(const QColor&) override { mBuffer.fill(background_); }

   protected:
    void reallocateBuffer() override {
      QCPPaintBufferPixmap::reallocateBuffer();
      setInvalidated();
      if (!full_) mBuffer = QPixmap(1, 1);
      mBuffer.fill(background_);  // a paint may come before the first redraw
    }

   private:
    const bool& full_;
    QColor background_;
  };

  bool buffered_ = false;
};

WaveCanvas& Canvas(QCustomPlot* plot) {
  return *static_cast<WaveCanvas*>(plot);
}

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
// It lives on a buffered layer of its own, so a mouse move redraws only that layer.
class WaveCursor : public QCPLayerable {
 public:
  WaveCursor(QCustomPlot* plot, const QString& layer, const WavePlot& owner)
      : QCPLayerable(plot, layer), owner_(owner) {}

  bool shown = false;
  double pixel_x = 0;  // where the mouse is, in the plot's pixels

  double key() const { return mParentPlot->xAxis->pixelToCoord(pixel_x); }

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

    const std::vector<std::pair<QString, QColor>> entries = owner_.CursorEntries();
    const QFontMetrics metrics(mParentPlot->font());
    int text_width = 0;
    for (const auto& entry : entries)
      text_width = std::max(text_width, metrics.horizontalAdvance(entry.first));
    constexpr int kPadding = 4;
    constexpr int kOffset = 8;  // between the line and the box
    const int row = metrics.height();
    QRect box(0, area.top() + kPadding, text_width + 2 * kPadding,
              row * static_cast<int>(entries.size()) + 2 * kPadding);
    // Right of the line while it fits, else left of it.
    box.moveLeft(x + kOffset + box.width() <= area.right() ? x + kOffset
                                                           : x - kOffset - box.width());
    painter->setPen(QPen(kKeyBorder, 0));
    painter->setBrush(kCursorFill);
    painter->drawRect(box);
    painter->setFont(mParentPlot->font());
    int baseline = box.top() + kPadding + metrics.ascent();
    for (const auto& [text, colour] : entries) {
      painter->setPen(colour);
      painter->drawText(QPointF(box.left() + kPadding, baseline), text);
      baseline += row;
    }
  }

 private:
  const WavePlot& owner_;
};

// The marks: thin dashed vertical lines at times of the plot's clock, drawn over the curves on
// the main layer (no buffer of their own: they change only with the data).
class WaveMarks : public QCPLayerable {
 public:
  explicit WaveMarks(QCustomPlot* plot) : QCPLayerable(plot, QStringLiteral("main")) {}

  std::deque<double> times;  // in time order, as the plot's users add them

  // Drops the marks before `time`.
  void DropBefore(double time) {
    while (!times.empty() && times.front() < time)
      times.pop_front();
  }

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
    painter->setAntialiasing(false);
  }
  void draw(QCPPainter* painter) override {
    if (times.empty()) return;
    const QCPRange window = mParentPlot->xAxis->range();
    const QRect area = mParentPlot->axisRect()->rect();
    painter->setPen(QPen(kMarkLine, 0, Qt::DashLine));
    for (const double t : times) {
      if (t < window.lower || t > window.upper) continue;
      const double x = std::round(mParentPlot->xAxis->coordToPixel(t));
      painter->drawLine(QLineF(x, area.top(), x, area.bottom()));
    }
  }
};

WavePlot::WavePlot(WavePlotOptions options, QWidget* parent)
    : QWidget(parent),
      plot_(new WaveCanvas(kBackground, this)),
      clock_(options.clock ? std::move(options.clock) : std::function<double()>(SteadySeconds)),
      time_span_s_(std::isfinite(options.time_span_s) && options.time_span_s > 0
                       ? options.time_span_s
                       : WavePlotOptions{}.time_span_s),
      retention_s_(std::isfinite(options.retention_s) && options.retention_s > time_span_s_
                       ? options.retention_s
                       : time_span_s_),
      newest_time_(clock_()),
      title_(options.title),
      reference_time_(newest_time_),
      relative_ticker_(new RelativeTimeTicker) {
  // The key sits beside the curves so that it never covers the newest points.
  std::vector<WaveLegend::Entry> entries;
  for (const WavePlotChannel& channel : options.channels)
    entries.push_back({channel.title, channel.color, true});
  legend_ = new WaveLegend(std::move(entries), kBackground, this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(plot_, 1);
  layout->addWidget(legend_);

  plot_->setNoAntialiasingOnDrag(true);
  // One polyline per curve: the cosmetic one-pixel stroke is faster than a line per segment.
  plot_->setPlottingHint(QCP::phFastPolylines, false);
  // Nothing is drawn on the overlay layer; its own buffer would be cleared and put on screen
  // at every redraw for nothing.
  plot_->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
  // The key is our own widget beside the plot: QCustomPlot's legend would measure and shape
  // its texts again at every redraw, even while hidden.
  plot_->setAutoAddPlottableToLegend(false);
  // Antialiased curves cost most of a redraw; one-pixel traces on a dark grid read as well.
  plot_->setNotAntialiasedElements(QCP::aePlottables | QCP::aeGrid | QCP::aeAxes);
  plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  QCPAxisRect* rect = plot_->axisRect();
  rect->setRangeDrag(Qt::Horizontal | Qt::Vertical);
  rect->setRangeZoom(Qt::Horizontal);

  // The time axis itself is not drawn, but its ticks still place the vertical grid lines.
  StyleAxis(plot_->xAxis);
  plot_->xAxis->setTicks(false);
  plot_->xAxis->setTickLabels(false);
  plot_->xAxis->setBasePen(Qt::NoPen);
  plot_->xAxis->setPadding(0);
  StyleAxis(plot_->yAxis);

  if (!options.title.isEmpty()) {
    plot_->plotLayout()->insertRow(0);
    auto* title = new QCPTextElement(plot_, options.title);
    title->setTextColor(kForeground);
    plot_->plotLayout()->addElement(0, 0, title);
  }

  for (const WavePlotChannel& channel : options.channels) {
    QCPGraph* graph = plot_->addGraph();
    graph->setName(channel.title);
    graph->setPen(QPen(channel.color, 1));
    graphs_.push_back(graph);
  }

  const QCPRange initial_value(kInitialValueLower, kInitialValueUpper);
  SetRanges(QCPRange(newest_time_ - time_span_s_, newest_time_), &initial_value);
  connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          [this] { OnTimeRangeChanged(); });
  connect(plot_->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          [this](const QCPRange& range) { OnValueRangeChanged(range); });
  // The wheel zooms the time axis; with Ctrl held it zooms the value axis. The signal comes
  // before the axis rect handles the event.
  connect(plot_, &QCustomPlot::mouseWheel, this, [rect](QWheelEvent* event) {
    rect->setRangeZoom(event->modifiers() & Qt::ControlModifier ? Qt::Vertical : Qt::Horizontal);
  });

  redraw_timer_.setSingleShot(true);
  redraw_timer_.setInterval(kRedrawIntervalMs);
  connect(&redraw_timer_, &QTimer::timeout, this, &WavePlot::RedrawNow);
  // The cursor's layer is buffered only while the cursor is shown (on, and the mouse over the
  // curves): an idle buffer would still be cleared and put on screen at every redraw.
  plot_->addLayer(QStringLiteral("cursor"), plot_->layer(QStringLiteral("overlay")),
                  QCustomPlot::limAbove);
  cursor_layer_ = plot_->layer(QStringLiteral("cursor"));
  cursor_layer_->setMode(QCPLayer::lmLogical);
  cursor_ = new WaveCursor(plot_, QStringLiteral("cursor"), *this);
  marks_ = new WaveMarks(plot_);
  plain_ticker_ = plot_->xAxis->ticker();
  connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) {
    if (!cursor_enabled_) return;
    if (!plot_->axisRect()->rect().contains(event->pos())) {
      HideCursor();
      return;
    }
    MoveCursor(event->position().x());
  });
  // Mouse moves redraw the cursor's layer at most every kCursorIntervalMs, and not at all while
  // a full redraw is due anyway: that one draws the cursor where the mouse is by then.
  cursor_timer_.setSingleShot(true);
  cursor_timer_.setInterval(kCursorIntervalMs);
  connect(&cursor_timer_, &QTimer::timeout, this, [this] {
    if (cursor_stale_ && !redraw_timer_.isActive()) DrawCursorLayer();
  });
  plot_->installEventFilter(this);

  // Keys act while the plot (or its drawing surface) has the focus, which a click gives it.
  setFocusPolicy(Qt::ClickFocus);
  plot_->setFocusPolicy(Qt::ClickFocus);
  BuildActions();
  plot_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(plot_, &QWidget::customContextMenuRequested, this, &WavePlot::ShowContextMenu);
  MarkDirty();
}

WavePlot::~WavePlot() = default;

void WavePlot::BuildActions() {
  const auto make = [this](const QString& text, const QKeySequence& key, bool checkable) {
    auto* action = new QAction(text, this);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setCheckable(checkable);
    addAction(action);
    return action;
  };
  pause_action_ = make(QStringLiteral("暂停"), QKeySequence(Qt::Key_Space), false);
  time_axis_action_ = make(QStringLiteral("显示时间轴"), QKeySequence(Qt::Key_T), true);
  cursor_action_ = make(QStringLiteral("数值光标"), QKeySequence(Qt::Key_C), true);
  save_picture_action_ =
      make(QStringLiteral("保存图片…"), QKeySequence(Qt::CTRL | Qt::Key_S), false);
  export_action_ = make(QStringLiteral("导出数据…"), QKeySequence(Qt::CTRL | Qt::Key_E), false);
  save_picture_action_->setEnabled(false);
  export_action_->setEnabled(false);
  connect(pause_action_, &QAction::triggered, this, &WavePlot::TogglePause);
  connect(time_axis_action_, &QAction::triggered, this, [this](bool checked) {
    SetTimeAxisShown(checked);
    emit viewOptionsChanged();
  });
  connect(cursor_action_, &QAction::triggered, this, [this](bool checked) {
    SetCursorEnabled(checked);
    emit viewOptionsChanged();
  });
  connect(save_picture_action_, &QAction::triggered, this, &WavePlot::SavePicture);
  connect(export_action_, &QAction::triggered, this, &WavePlot::ExportData);

  menu_ = new QMenu(this);
  menu_->addAction(pause_action_);
  menu_->addSeparator();
  menu_->addAction(time_axis_action_);
  menu_->addAction(cursor_action_);
  menu_->addSeparator();
  menu_->addAction(save_picture_action_);
  menu_->addAction(export_action_);
}

void WavePlot::ShowContextMenu(const QPoint& at) {
  HideCursor();
  menu_->popup(plot_->mapToGlobal(at));  // no nested event loop
}

bool WavePlot::eventFilter(QObject* watched, QEvent* event) {
  if (watched == plot_ && event->type() == QEvent::Leave) HideCursor();
  return QWidget::eventFilter(watched, event);
}

void WavePlot::SetSaveFileQuestion(SaveFileAsker asker) {
  ask_save_ = std::move(asker);
  save_picture_action_->setEnabled(static_cast<bool>(ask_save_));
  export_action_->setEnabled(static_cast<bool>(ask_save_));
}

// ---------------------------------------------------------------- view options

void WavePlot::SetTimeAxisShown(bool shown) {
  time_axis_action_->setChecked(shown);
  if (shown == time_axis_shown_) return;
  time_axis_shown_ = shown;
  ApplyTimeAxis();
  MarkDirty();
}

void WavePlot::ApplyTimeAxis() {
  QCPAxis* axis = plot_->xAxis;
  relative_ticker_->setTickOrigin(reference_time_);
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

void WavePlot::SetCursorEnabled(bool enabled) {
  cursor_action_->setChecked(enabled);
  if (enabled == cursor_enabled_) return;
  cursor_enabled_ = enabled;
  plot_->setMouseTracking(enabled);
  if (!enabled) HideCursor();
}

void WavePlot::MoveCursor(double pixel_x) {
  cursor_->pixel_x = pixel_x;
  cursor_stale_ = true;
  if (!cursor_->shown) {
    // The layer gets its own buffer while the cursor is shown; the change of buffers needs
    // one full redraw, which draws the cursor too.
    cursor_->shown = true;
    cursor_layer_->setMode(QCPLayer::lmBuffered);
    Canvas(plot_).SetBuffered(true);
    MarkDirty();
    return;
  }
  if (redraw_timer_.isActive() || cursor_timer_.isActive()) return;
  DrawCursorLayer();
  cursor_timer_.start();
}

void WavePlot::DrawCursorLayer() {
  cursor_stale_ = false;
  cursor_layer_->replot();
}

void WavePlot::ShowCursorAt(double key) {
  if (!cursor_enabled_) return;
  const bool was_shown = cursor_->shown;
  Canvas(plot_).LayOut();  // the pixel of the key as the next paint places it
  MoveCursor(plot_->xAxis->coordToPixel(key));
  if (was_shown) DrawCursorLayer();  // at once, whatever is due
}

void WavePlot::HideCursor() {
  cursor_timer_.stop();
  if (!cursor_->shown) return;
  cursor_->shown = false;
  cursor_layer_->setMode(QCPLayer::lmLogical);
  Canvas(plot_).SetBuffered(false);
  MarkDirty();
}

bool WavePlot::cursor_visible() const {
  return cursor_enabled_ && cursor_->shown;
}

QStringList WavePlot::cursor_lines() const {
  QStringList lines;
  if (!cursor_visible()) return lines;
  for (const auto& entry : CursorEntries())
    lines.push_back(entry.first);
  return lines;
}

std::vector<std::pair<QString, QColor>> WavePlot::CursorEntries() const {
  const double key = cursor_->key();
  std::vector<std::pair<QString, QColor>> entries;
  entries.emplace_back(QString::number(SecondsBeforeNewest(key), 'f', 3) + QStringLiteral(" s"),
                       kForeground);
  if (key > newest_time_) return entries;  // no point is there yet
  for (const QCPGraph* graph : graphs_) {
    if (!graph->visible()) continue;
    const QCPGraphDataContainer* data = graph->data().data();
    // The newest point at or before the cursor's time; none, or a gap: nothing to show.
    auto after = data->findEnd(key, false);
    if (after == data->constBegin()) continue;
    const double value = (after - 1)->value;
    if (std::isnan(value)) continue;
    entries.emplace_back(graph->name() + QStringLiteral(": ") + QString::number(value, 'g', 6),
                         graph->pen().color());
  }
  return entries;
}

// ---------------------------------------------------------------- pause

void WavePlot::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  pause_action_->setText(paused ? QStringLiteral("继续") : QStringLiteral("暂停"));
  if (paused) {
    following_before_pause_ = following_;
    fitting_before_pause_ = fitting_values_;
    redraw_timer_.stop();  // the view stays as last drawn
    return;
  }
  following_ = following_before_pause_;
  fitting_values_ = fitting_before_pause_;
  MarkDirty();
  RedrawNow();  // everything that arrived meanwhile, at once
}

void WavePlot::TogglePause() {
  SetPaused(!paused_);
}

// ---------------------------------------------------------------- files

void WavePlot::SavePicture() {
  if (!ask_save_) return;
  const QString path =
      ask_save_(session::FileKind::kPicture,
                {QStringLiteral("保存图片"),
                 {},
                 QStringLiteral("png"),
                 QStringLiteral("PNG 图片 (*.png);;SVG 图片 (*.svg);;PDF 文档 (*.pdf)"),
                 {}},
                QStringLiteral("plot"));
  if (!path.isEmpty()) SavePictureTo(path);
}

void WavePlot::ExportData() {
  if (!ask_save_) return;
  const QString path = ask_save_(session::FileKind::kPlotData,
                                 {QStringLiteral("导出数据"),
                                  {},
                                  QStringLiteral("csv"),
                                  QStringLiteral("CSV 文件 (*.csv)"),
                                  {}},
                                 QStringLiteral("plot"));
  if (!path.isEmpty()) ExportDataTo(path);
}

bool WavePlot::SavePictureTo(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  QByteArray bytes;
  if (suffix == QLatin1String("svg")) {
    bytes = QByteArray::fromStdString(SvgInView());
  } else if (suffix == QLatin1String("pdf")) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    const QSizeF size(plot_->width() + legend_->width(), plot_->height());
    writer.setPageSize(QPageSize(size, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("tarvel-station"));
    QCPPainter painter(&writer);
    RenderScaled(painter, writer.pageLayout().paintRectPixels(writer.resolution()));
  } else {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PictureImage().save(&buffer, "PNG");
  }
  return WriteFile(path, bytes, "保存图片");
}

bool WavePlot::ExportDataTo(const QString& path) {
  return WriteFile(path, QByteArray::fromStdString(CsvInView()), "导出数据");
}

bool WavePlot::WriteFile(const QString& path, const QByteArray& bytes, const char* job) {
  const std::string shown = QDir::toNativeSeparators(path).toStdString();
  const auto fail = [&](const std::string& reason) {
    emit message(QString::fromStdString(format::FailedLine(job, shown, reason)));
    return false;
  };
  if (bytes.isEmpty()) return fail(format::SystemErrorText(EIO));  // nothing was drawn
  const fileio::SaveResult saved = fileio::SaveWholeFile(
      std::filesystem::path(path.toStdU16String()),
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!saved.ok()) return fail(saved.reason());
  emit message(QString::fromStdString(format::DoneLine(job, shown)));
  return true;
}

void WavePlot::RenderScaled(QCPPainter& painter, const QRectF& page) {
  const int width = plot_->width();
  const int height = plot_->height();
  if (width <= 0 || height <= 0) return;
  const double scale = std::min(page.width() / (width + legend_->width()), page.height() / height);
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNoCaching);
  painter.scale(scale, scale);
  const bool cursor_shown = cursor_->visible();
  cursor_->setVisible(false);  // a picture of the curves, not of where the mouse was
  plot_->toPainter(&painter, width, height);
  cursor_->setVisible(cursor_shown);
  painter.translate(width, 0);
  legend_->Draw(painter, legend_->size());
}

QImage WavePlot::PictureImage() {
  const QSize size(plot_->width() + legend_->width(), plot_->height());
  if (size.isEmpty()) return {};
  QImage image(size, QImage::Format_RGB32);
  image.fill(kBackground);
  const bool cursor_shown = cursor_->visible();
  cursor_->setVisible(false);
  {
    QCPPainter painter(&image);
    plot_->toPainter(&painter, plot_->width(), plot_->height());
    painter.translate(plot_->width(), 0);
    legend_->Draw(painter, legend_->size());
  }
  cursor_->setVisible(cursor_shown);
  return image;
}

std::string WavePlot::CsvInView() const {
  const QCPRange window = plot_->xAxis->range();
  std::vector<plotexport::Series> series;
  double newest = -std::numeric_limits<double>::infinity();
  for (const QCPGraph* graph : graphs_) {
    if (!graph->visible()) continue;
    series.push_back(PointsOf(graph, window, false));
    if (!series.back().keys.empty()) newest = std::max(newest, series.back().keys.back());
  }
  return plotexport::CsvText(series, std::isfinite(newest) ? newest : 0);
}

void WavePlot::TickVectors(QCPAxis* axis, QVector<double>* ticks, QVector<QString>* labels) const {
  const QChar format =
      axis->numberFormat().isEmpty() ? QLatin1Char('g') : axis->numberFormat().at(0);
  axis->ticker()->generate(axis->range(), plot_->locale(), format, axis->numberPrecision(), *ticks,
                           nullptr, labels);
}

QStringList WavePlot::TimeTickLabels() const {
  if (!time_axis_shown_) return {};
  QVector<double> ticks;
  QVector<QString> labels;
  relative_ticker_->setTickOrigin(reference_time_);
  TickVectors(plot_->xAxis, &ticks, &labels);
  return QStringList(labels.begin(), labels.end());
}

std::string WavePlot::SvgInView() const {
  plotexport::SvgPicture picture;
  picture.width = plot_->width() + legend_->width();
  picture.height = plot_->height();
  picture.background = ToRgb(kBackground);
  picture.foreground = ToRgb(kForeground);
  picture.grid = ToRgb(kGridLine);
  picture.key_fill = ToRgb(kKeyFill);
  picture.key_border = ToRgb(kKeyBorder);
  picture.hidden_text = ToRgb(kKeyHiddenText);
  const QRect area = plot_->axisRect()->rect();
  picture.left = area.left();
  picture.top = area.top();
  picture.right = area.right() + 1;
  picture.bottom = area.bottom() + 1;
  const QCPRange time = plot_->xAxis->range();
  const QCPRange value = plot_->yAxis->range();
  picture.time_lower = time.lower;
  picture.time_upper = time.upper;
  picture.value_lower = value.lower;
  picture.value_upper = value.upper;
  for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis}) {
    QVector<double> ticks;
    QVector<QString> labels;
    TickVectors(axis, &ticks, &labels);
    const bool labelled = axis == plot_->yAxis || time_axis_shown_;
    auto& out = axis == plot_->xAxis ? picture.time_ticks : picture.value_ticks;
    for (int i = 0; i < ticks.size(); ++i) {
      out.push_back({ticks[i], labelled && i < labels.size() ? labels[i].toStdString() : ""});
    }
  }
  if (time_axis_shown_) picture.time_label = kTimeAxisLabel.toStdString();
  picture.title = title_.toStdString();
  picture.key_left = plot_->width();
  picture.font_px = std::max(QFontInfo(plot_->font()).pixelSize(), 8);
  for (const QCPGraph* graph : graphs_) {
    picture.curves.push_back(
        {PointsOf(graph, time, true), ToRgb(graph->pen().color()), graph->visible()});
  }
  return plotexport::SvgText(picture);
}

double WavePlot::Stamp() {
  const double now = clock_();
  // Every stamp is later than the one before, so that points stamped apart never share a time
  // (nor a row of an export): a clock that stood still or stepped back gives the next
  // representable time.
  if (!has_points_ || now > newest_time_) {
    newest_time_ = now;
  } else {
    newest_time_ = std::nextafter(newest_time_, std::numeric_limits<double>::infinity());
  }
  has_points_ = true;
  return newest_time_;
}

void WavePlot::Append(int channel, double value) {
  if (channel < 0 || channel >= channel_count()) return;
  AppendAt(channel, value, Stamp());
}

void WavePlot::AppendRow(int first_channel, std::span<const double> values) {
  if (values.empty()) return;
  const double time = Stamp();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const long long channel = static_cast<long long>(first_channel) + static_cast<long long>(i);
    if (channel >= 0 && channel < channel_count())
      AppendAt(static_cast<int>(channel), values[i], time);
  }
}

void WavePlot::AppendAt(int channel, double value, double time) {
  if (!std::isfinite(value)) value = std::numeric_limits<double>::quiet_NaN();

  QCPGraph* graph = graphs_[static_cast<std::size_t>(channel)];
  QCPGraphDataContainer* data = graph->data().data();
  data->add(QCPGraphData(time, value));
  if (data->constBegin()->key < time - retention_s_ * kRetentionSlack) {
    data->removeBefore(time - retention_s_);
    marks_->DropBefore(time - retention_s_);
  }
  MarkDataDirty();
}

void WavePlot::AddMark(double time) {
  if (!std::isfinite(time)) return;
  marks_->times.push_back(time);
  if (marks_->times.front() < time - retention_s_ * kRetentionSlack)
    marks_->DropBefore(time - retention_s_);
  MarkDataDirty();
}

int WavePlot::mark_count() const {
  return static_cast<int>(marks_->times.size());
}

void WavePlot::Break(int first, int count) {
  double time = 0;
  bool stamped = false;  // the channels broken together share the gap's time stamp
  for (int channel = std::max(first, 0); channel < std::min(first + count, channel_count());
       ++channel) {
    const QCPGraphDataContainer* data = graphs_[static_cast<std::size_t>(channel)]->data().data();
    // QCustomPlot leaves out the line to and from a NaN point.
    if (data->isEmpty() || std::isnan((data->constEnd() - 1)->value)) continue;
    if (!std::exchange(stamped, true)) time = Stamp();
    AppendAt(channel, std::numeric_limits<double>::quiet_NaN(), time);
  }
}

void WavePlot::SetChannelVisible(int channel, bool visible) {
  if (channel < 0 || channel >= channel_count()) return;
  graphs_[static_cast<std::size_t>(channel)]->setVisible(visible);
  legend_->SetShown(channel, visible);
  MarkDirty();
}

bool WavePlot::channel_visible(int channel) const {
  if (channel < 0 || channel >= channel_count()) return false;
  return graphs_[static_cast<std::size_t>(channel)]->visible();
}

int WavePlot::point_count(int channel) const {
  if (channel < 0 || channel >= channel_count()) return 0;
  return graphs_[static_cast<std::size_t>(channel)]->data()->size();
}

void WavePlot::PanTime(double seconds) {
  if (!std::isfinite(seconds)) return;
  plot_->xAxis->moveRange(seconds);  // reported like a drag: following stops
  MarkDirty();
}

void WavePlot::ZoomTime(double factor) {
  if (!std::isfinite(factor) || factor <= 0) return;
  plot_->xAxis->scaleRange(factor);
  MarkDirty();
}

QCPRange WavePlot::time_range() const {
  return plot_->xAxis->range();
}

QCPRange WavePlot::value_range() const {
  return plot_->yAxis->range();
}

void WavePlot::FollowNewest() {
  SetPaused(false);
  following_ = true;
  fitting_values_ = true;
  MarkDirty();
  RedrawNow();  // the button's effect shows at once, even when no data flows
}

void WavePlot::RedrawNow() {
  redraw_timer_.stop();
  if (!dirty_ || !isVisible()) return;
  dirty_ = false;
  cursor_stale_ = false;  // drawn with everything else
  if (!paused_) UpdateView();
  Canvas(plot_).Redraw();
  ++replot_count_;
}

void WavePlot::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RedrawNow();  // whatever came while hidden
}

void WavePlot::ShowPrintPreview() {
  auto* dialog = new QPrintPreviewDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->printer()->setPageOrientation(QPageLayout::Landscape);  // the plot is wide
  connect(dialog, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* printer) { PaintOn(printer); });
  dialog->open();
}

void WavePlot::MarkDirty() {
  dirty_ = true;
  if (!redraw_timer_.isActive()) redraw_timer_.start();
}

void WavePlot::MarkDataDirty() {
  dirty_ = true;
  // New points alone do not redraw a paused view: the view shows the time of the pause.
  if (!paused_ && !redraw_timer_.isActive()) redraw_timer_.start();
}

void WavePlot::UpdateView() {
  reference_time_ = newest_time_;
  relative_ticker_->setTickOrigin(reference_time_);
  if (following_) {
    SetRanges(QCPRange(newest_time_ - time_span_s_, newest_time_), nullptr);
  }
  if (fitting_values_) FitValueAxis();
}

void WavePlot::FitValueAxis() {
  const QCPRange window = plot_->xAxis->range();
  bool any = false;
  double lower = 0;
  double upper = 0;
  for (const QCPGraph* graph : graphs_) {
    if (!graph->visible()) continue;
    bool found = false;
    const QCPRange range = graph->getValueRange(found, QCP::sdBoth, window);
    if (!found) continue;
    lower = any ? std::min(lower, range.lower) : range.lower;
    upper = any ? std::max(upper, range.upper) : range.upper;
    any = true;
  }
  if (!any) return;  // nothing in view: keep the last fit
  double margin = (upper - lower) * kValueMargin;
  if (margin == 0) margin = std::max(1.0, std::abs(upper) * kValueMargin);
  const QCPRange fitted(lower - margin, upper + margin);
  if (!QCPRange::validRange(fitted)) return;  // values beyond what an axis can show
  SetRanges(plot_->xAxis->range(), &fitted);
}

void WavePlot::SetRanges(const QCPRange& time, const QCPRange* value) {
  setting_ranges_ = true;
  plot_->xAxis->setRange(time);
  if (value) {
    plot_->yAxis->setRange(*value);
    fitted_lower_ = value->lower;
    fitted_upper_ = value->upper;
  }
  setting_ranges_ = false;
}

void WavePlot::OnTimeRangeChanged() {
  if (setting_ranges_) return;
  following_ = false;
}

void WavePlot::OnValueRangeChanged(const QCPRange& range) {
  if (setting_ranges_) return;
  const double tolerance = (fitted_upper_ - fitted_lower_) * kValueNudge;
  if (std::abs(range.lower - fitted_lower_) > tolerance ||
      std::abs(range.upper - fitted_upper_) > tolerance) {
    fitting_values_ = false;
  }
}

void WavePlot::PaintOn(QPrinter* printer) {
  QCPPainter painter(printer);
  RenderScaled(painter, printer->pageLayout().paintRectPixels(printer->resolution()));
}

void RememberPlotView(WavePlot& plot, QSettings* memory, const QString& group) {
  if (!memory) return;
  const QString time_axis = group + QStringLiteral("/time_axis");
  const QString cursor = group + QStringLiteral("/cursor");
  plot.SetTimeAxisShown(memory->value(time_axis, plot.time_axis_shown()).toBool());
  plot.SetCursorEnabled(memory->value(cursor, plot.cursor_enabled()).toBool());
  QObject::connect(&plot, &WavePlot::viewOptionsChanged, &plot, [memory, &plot, time_axis, cursor] {
    memory->setValue(time_axis, plot.time_axis_shown());
    memory->setValue(cursor, plot.cursor_enabled());
  });
}

}  // namespace tarvel::widgets
