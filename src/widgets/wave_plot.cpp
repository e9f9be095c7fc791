#include "widgets/wave_plot.h"

#include <QHBoxLayout>
#include <QSettings>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "widgets/wave_canvas.h"
#include "widgets/wave_graph.h"
#include "widgets/wave_legend.h"
#include "widgets/wave_style.h"

namespace tarvel::widgets {
namespace {

// Points are dropped once the oldest is this much older than the retention, so that trimming
// happens in batches instead of at every append.
constexpr double kRetentionSlack = 1.1;

double SteadySeconds() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The fit of the visible channels on `axis` inside the time window; none when they have no
// value there (or values beyond what an axis can show).
std::optional<AxisWindow> FitOf(const std::vector<WaveGraph*>& graphs, const QCPAxis* axis,
                                const QCPRange& window) {
  bool any = false;
  double lower = 0;
  double upper = 0;
  for (const QCPGraph* graph : graphs) {
    if (!graph->visible() || graph->valueAxis() != axis) continue;
    bool found = false;
    const QCPRange range = graph->getValueRange(found, QCP::sdBoth, window);
    if (!found) continue;
    lower = any ? std::min(lower, range.lower) : range.lower;
    upper = any ? std::max(upper, range.upper) : range.upper;
    any = true;
  }
  if (!any) return std::nullopt;
  const AxisWindow fitted = WaveView::FitAround(lower, upper);
  if (!QCPRange::validRange(fitted.lower, fitted.upper)) return std::nullopt;
  return fitted;
}

double TimeSpan(const WavePlotOptions& options) {
  return std::isfinite(options.time_span_s) && options.time_span_s > 0
             ? options.time_span_s
             : WavePlotOptions{}.time_span_s;
}

}  // namespace

WavePlot::WavePlot(WavePlotOptions options, QWidget* parent)
    : QWidget(parent),
      clock_(options.clock ? std::move(options.clock) : std::function<double()>(SteadySeconds)),
      retention_s_(std::isfinite(options.retention_s) && options.retention_s > TimeSpan(options)
                       ? options.retention_s
                       : TimeSpan(options)),
      view_(TimeSpan(options), clock_()),
      canvas_(new WaveCanvas(options.title, this)) {
  // The key sits beside the curves so that it never covers the newest points.
  std::vector<WaveLegend::Entry> entries;
  for (const WavePlotChannel& channel : options.channels)
    entries.push_back({channel.title, channel.color, true});
  legend_ = new WaveLegend(std::move(entries), wave_style::kBackground, this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(canvas_, 1);
  layout->addWidget(legend_);

  for (const WavePlotChannel& channel : options.channels) {
    // Registered with the canvas, which owns it from here.
    auto* graph = new WaveGraph(
        canvas_->xAxis, channel.right_axis ? canvas_->yAxis2 : canvas_->yAxis, channel.unit);
    graph->SetScale(channel.scale);
    graph->setName(channel.title);
    graph->setPen(QPen(channel.color, 1));
    graphs_.push_back(graph);
    has_right_axis_ = has_right_axis_ || channel.right_axis;
  }
  // After the curves: the marks share their layer and are drawn over them.
  layers_ = new WaveLayers(*canvas_, view_);
  tools_ = new WavePlotTools(*this, *canvas_, *legend_, *layers_, options.title);

  canvas_->SetWindows(view_.FollowWindow(), &WaveView::kInitialValues,
                      has_right_axis_ ? &WaveView::kInitialValues : nullptr);
  if (has_right_axis_) ShowRightAxis();
  connect(canvas_, &WaveCanvas::aboutToRedraw, this, &WavePlot::UpdateView);
  connect(canvas_, &WaveCanvas::timeMovedByUser, this, [this] { view_.TimeMovedByUser(); });
  connect(
      canvas_, &WaveCanvas::valuesMovedByUser, this,
      [this](const AxisWindow& window, ValueAxis axis) { view_.ValuesMovedByUser(window, axis); });

  // Keys act while the plot (or its drawing surface) has the focus, which a click gives it.
  setFocusPolicy(Qt::ClickFocus);
  canvas_->setFocusPolicy(Qt::ClickFocus);
  canvas_->MarkDirty();
}

WavePlot::~WavePlot() = default;

QCustomPlot* WavePlot::plot() const {
  return canvas_;
}

// ---------------------------------------------------------------- points

void WavePlot::Append(int channel, double value) {
  if (channel < 0 || channel >= channel_count()) return;
  AppendAt(channel, value, view_.Stamp(clock_()));
}

void WavePlot::AppendRow(int first_channel, std::span<const double> values) {
  if (values.empty()) return;
  const double time = view_.Stamp(clock_());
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
    layers_->DropMarksBefore(time - retention_s_);
  }
  // New points alone do not redraw a paused view: the view shows the time of the pause.
  canvas_->MarkDirty(!view_.paused());
}

void WavePlot::AddMark(double time, MarkKind kind, const QString& label) {
  if (!std::isfinite(time)) return;
  layers_->AddMark(time, kind, label);
  if (layers_->first_mark() < time - retention_s_ * kRetentionSlack)
    layers_->DropMarksBefore(time - retention_s_);
  canvas_->MarkDirty(!view_.paused());
}

void WavePlot::Break(int first, int count) {
  double time = 0;
  bool stamped = false;  // the channels broken together share the gap's time stamp
  for (int channel = std::max(first, 0); channel < std::min(first + count, channel_count());
       ++channel) {
    const QCPGraphDataContainer* data = graphs_[static_cast<std::size_t>(channel)]->data().data();
    // QCustomPlot leaves out the line to and from a NaN point.
    if (data->isEmpty() || std::isnan((data->constEnd() - 1)->value)) continue;
    if (!std::exchange(stamped, true)) time = view_.Stamp(clock_());
    AppendAt(channel, std::numeric_limits<double>::quiet_NaN(), time);
  }
}

void WavePlot::SetChannelVisible(int channel, bool visible) {
  if (channel < 0 || channel >= channel_count()) return;
  graphs_[static_cast<std::size_t>(channel)]->setVisible(visible);
  legend_->SetShown(channel, visible);
  if (has_right_axis_) ShowRightAxis();
  canvas_->MarkDirty();
}

void WavePlot::ShowRightAxis() {
  bool shown = false;
  QColor colour;
  for (const QCPGraph* graph : graphs_) {
    if (!graph->visible() || graph->valueAxis() != canvas_->yAxis2) continue;
    const QColor own = graph->pen().color();
    // Curves of several colours on it: the axis is neutral, it cannot say which it measures.
    colour = !shown || own == colour ? own : wave_style::kForeground;
    shown = true;
  }
  canvas_->SetRightAxis(shown, colour);
}

void WavePlot::SetChannelScale(int channel, double scale) {
  if (channel < 0 || channel >= channel_count()) return;
  WaveGraph* graph = graphs_[static_cast<std::size_t>(channel)];
  if (graph->scale() == scale || !graph->SetScale(scale)) return;
  // Redrawn even while paused: the frozen view shows the curve at the scale asked for, its
  // axes left as they are.
  canvas_->MarkDirty();
}

double WavePlot::channel_scale(int channel) const {
  if (channel < 0 || channel >= channel_count()) return 1;
  return graphs_[static_cast<std::size_t>(channel)]->scale();
}

bool WavePlot::channel_visible(int channel) const {
  if (channel < 0 || channel >= channel_count()) return false;
  return graphs_[static_cast<std::size_t>(channel)]->visible();
}

int WavePlot::point_count(int channel) const {
  if (channel < 0 || channel >= channel_count()) return 0;
  return graphs_[static_cast<std::size_t>(channel)]->data()->size();
}

// ---------------------------------------------------------------- view

void WavePlot::SetPaused(bool paused) {
  if (!view_.SetPaused(paused)) return;
  ShowPauseState();
  // Paused: the note, over the view as it stands. Resumed: everything that arrived meanwhile.
  canvas_->MarkDirty();
  canvas_->RedrawNow();
}

void WavePlot::FollowNewest() {
  view_.FollowNewest();
  ShowPauseState();
  canvas_->MarkDirty();
  canvas_->RedrawNow();  // the button's effect shows at once, even when no data flows
}

void WavePlot::RedrawNow() {
  canvas_->RedrawNow();
}

void WavePlot::ShowPauseState() {
  layers_->SetPausedNote(view_.paused());
  tools_->ShowState();
}

void WavePlot::SetTimeAxisShown(bool shown) {
  layers_->SetTimeAxisShown(shown);
  tools_->ShowState();
}

void WavePlot::SetCursorEnabled(bool enabled) {
  layers_->SetCursorEnabled(enabled);
  tools_->ShowState();
}

void WavePlot::UpdateView() {
  if (view_.Settle()) {
    if (view_.following()) canvas_->SetWindows(view_.FollowWindow(), nullptr);
    if (view_.fitting_values()) FitValueAxes();
  }
  layers_->Redrawing();
}

void WavePlot::FitValueAxes() {
  const QCPRange window = canvas_->time_range();
  // An axis with nothing in view keeps its last fit.
  const std::optional<AxisWindow> left = FitOf(graphs_, canvas_->yAxis, window);
  const std::optional<AxisWindow> right =
      has_right_axis_ ? FitOf(graphs_, canvas_->yAxis2, window) : std::nullopt;
  if (!left && !right) return;
  canvas_->SetWindows({window.lower, window.upper}, left ? &*left : nullptr,
                      right ? &*right : nullptr);
  if (left) view_.ValuesFitted(*left, ValueAxis::kLeft);
  if (right) view_.ValuesFitted(*right, ValueAxis::kRight);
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
