#pragma once
// A scrolling waveform plot: several named, coloured channels over one time axis, drawn with
// QCustomPlot. Used for the main window's twelve telemetry curves and the console's tracking plot.
//
// The plot keeps the channels and their points and owns its parts:
//  - view() (WaveView, wave_view.h): following, fitting, pause and the time stamps, as plain
//    state;
//  - canvas() (WaveCanvas, wave_canvas.h): the drawing surface, its batched redraws and the
//    axes' windows; plot() is the same surface as the library's type;
//  - layers() (WaveLayers, wave_layers.h): the time axis, the value cursor, the marks, the
//    pause note;
//  - tools() (WavePlotTools, wave_tools.h): the context menu and keys, save, export, print.
//
// Contract:
//  - Append(channel, value) stamps the value with the plot clock's "now" (seconds);
//    AppendRow(first, values) stamps several channels with one reading of the clock, so the
//    channels of one refresh share their time stamp (and one row of an export). Appends are
//    O(1) amortised and never draw: they only mark the canvas dirty, which redraws at most
//    20 times a second however fast points arrive.
//  - Non-finite values (NaN, infinity) are kept as gaps in the curve; they never reach the
//    value-axis fit. Break() puts such a gap in where the data stream had one, so the curve
//    is not drawn straight across it. Every stamp is later than the one before (WaveView::
//    Stamp), so every channel stays sorted by time.
//  - Following: the time axis shows the last time_span_s seconds up to the newest point. Any
//    pan or zoom of the time axis (mouse drag, wheel, the canvas' PanTime, ZoomTime) stops
//    following; FollowNewest() resumes it with the configured span.
//  - The value axis fits the visible channels' points inside the visible time window, with a
//    small margin, until the user moves or zooms the value axis (drag, Ctrl + wheel);
//    FollowNewest() resumes the fit as well. Before any point is in view it shows 1..361.
//  - A channel made with right_axis is measured on a second value axis at the plot's right
//    (a control output of ±200 beside angles of a few degrees), fitted to the visible
//    right-axis channels by the same rules while the left one fits the others, neither
//    changing the other's range. The right axis is drawn only while a right-axis channel is
//    visible (hidden, the left scale takes the whole width again), its ticks and labels in its
//    channels' colour when they share one. A drag or Ctrl + wheel moves both value axes and
//    stops both fits; FollowNewest() resumes both. The value cursor gives each channel's own
//    value; pictures (PNG, PDF, print, SVG) show the right axis as the screen does. A plot
//    without right-axis channels has no right axis at all.
//  - Hidden channels keep collecting points; they are left out of the fit and reappear with
//    everything appended meanwhile.
//  - Each channel keeps at least the newest retention_s seconds; older points are dropped in
//    batches once they are more than 10 % older than that, so memory stays flat in long runs.
//  - Values are kept as appended: the value cursor and the export give them so. A channel's
//    display scale (WavePlotChannel::scale, SetChannelScale; the main window's attenuation)
//    only multiplies what is drawn and fitted, every point of the channel alike, so a new
//    scale redraws the old points at it too. Each channel may name the unit of its values,
//    which the export's column titles and the cursor give.
//  - Pause freezes the view, not the data: appends and breaks go on storing points, but no
//    redraw moves the time window or refits the value axis, and appends alone schedule no
//    redraw. The user may still pan and zoom the frozen view (which, as ever, stops following
//    or fitting for the rest of the pause). "已暂停" is drawn in the top left corner of the
//    curves while paused; pictures, prints and the export leave it out. Resuming (SetPaused
//    (false), the menu) puts back the following and fitting that were in force when the pause
//    began and redraws at once with everything that arrived meanwhile. FollowNewest also ends
//    a pause, then follows and fits as always. The retention goes on trimming during a pause:
//    after one longer than retention_s the oldest points of the frozen view are gone.
//  - The time axis and the value cursor are the user's view options: the caller may keep them
//    between runs (RememberPlotView); setting them from here emits no signal,
//    viewOptionsChanged says the user changed them.
//  - Marks: AddMark(time) draws a thin dashed vertical line across the curves at a time of the
//    plot's clock (newest_time() is the stamp of the last point), kept as long as the points;
//    AddMark(time, MarkKind::kChange, label) a solid line of another colour with `label` at
//    its top (a change the user made, such as gains written). Marks may be added in any
//    order. Adding one only marks the plot dirty, like an append. The pictures drawn from the
//    screen (PNG, PDF, print) show them; the SVG picture and the CSV export do not.

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "widgets/wave_layers.h"
#include "widgets/wave_tools.h"
#include "widgets/wave_view.h"

class QCustomPlot;
class QCPGraph;
class QSettings;

namespace tarvel::widgets {

class WaveCanvas;
class WaveGraph;
class WaveLegend;

struct WavePlotChannel {
  QString title;  // text in the key beside the curves
  QColor color;
  bool right_axis = false;  // measured on the value axis at the plot's right
  QString unit{};           // of the values appended ("°"); empty: none
  double scale = 1;         // drawn at value × scale; finite and positive, else 1
};

struct WavePlotOptions {
  std::vector<WavePlotChannel> channels;
  QString title;              // shown above the plot; empty: no title row
  double time_span_s = 8.64;  // width of the time window while following
  double retention_s = 600;   // newest seconds kept per channel
  // Seconds on a monotonic scale; empty selects the steady clock. Tests and benchmarks inject
  // their own to advance time without waiting.
  std::function<double()> clock;
};

class WavePlot : public QWidget {
  Q_OBJECT

 public:
  explicit WavePlot(WavePlotOptions options, QWidget* parent = nullptr);
  ~WavePlot() override;

  // Appends a point stamped with the clock's now; an unknown channel is ignored.
  void Append(int channel, double value);
  // Appends values[i] to channel first_channel + i, all with one time stamp; values for
  // channels beyond the last are ignored.
  void AppendRow(int first_channel, std::span<const double> values);
  void AppendRow(int first_channel, std::initializer_list<double> values) {
    AppendRow(first_channel, std::span<const double>(values.begin(), values.size()));
  }
  // Ends the curves of channels first .. first + count - 1 here: the next point of each starts
  // a new piece. A channel without points, or already ended, is left as it is.
  void Break(int first, int count = 1);
  // Break() for every channel.
  void BreakAll() { Break(0, channel_count()); }

  // Shows or hides one channel's curve; an unknown channel is ignored.
  void SetChannelVisible(int channel, bool visible);
  bool channel_visible(int channel) const;
  // Points held for the channel (0 for an unknown channel).
  int point_count(int channel) const;
  // Draws the channel's points, those held and those to come, at value × scale; an unknown
  // channel, or a scale that is not finite and positive, is ignored.
  void SetChannelScale(int channel, double scale);
  double channel_scale(int channel) const;  // 1 for an unknown channel

  // The time stamp of the newest point (or break); before any, the clock's time at creation.
  double newest_time() const { return view_.newest_time(); }
  // A vertical line at `time` (a stamp of this plot's clock), drawn as `kind` says with `label`
  // at the top of a kChange mark; a time that is not finite is ignored. Marks older than the
  // retention are dropped with the points.
  void AddMark(double time, MarkKind kind = MarkKind::kStep, const QString& label = QString());

  // Pauses or resumes the view ("暂停" / "继续").
  void SetPaused(bool paused);

  bool time_axis_shown() const { return layers_->time_axis_shown(); }
  void SetTimeAxisShown(bool shown);
  bool cursor_enabled() const { return layers_->cursor_enabled(); }
  void SetCursorEnabled(bool enabled);

  // How save and export ask for a file name; without one both are disabled.
  void SetSaveFileQuestion(SaveFileAsker asker) { tools_->SetSaveFileQuestion(std::move(asker)); }

  const WaveView& view() const { return view_; }
  WaveCanvas& canvas() const { return *canvas_; }
  QCustomPlot* plot() const;
  WaveLayers& layers() const { return *layers_; }
  WavePlotTools& tools() const { return *tools_; }

 signals:
  // The user turned the time axis or the value cursor on or off.
  void viewOptionsChanged();
  // A line for the message log: a saved or failed picture or export (Chinese).
  void message(const QString& line);

 public slots:
  // Makes the time axis follow the newest points again (with the configured span) and the
  // value axis fit them, ending a pause.
  void FollowNewest();
  // Brings the view up to date and draws it now, if anything changed since the last redraw
  // (the canvas otherwise does so at most every WaveCanvas::kRedrawIntervalMs).
  void RedrawNow();
  void ShowPrintPreview() { tools_->ShowPrintPreview(); }

 private:
  int channel_count() const { return static_cast<int>(graphs_.size()); }
  void AppendAt(int channel, double value, double time);
  // Brings the view up to date before a redraw: the time window while following, the value
  // fit while fitting; nothing moves while paused.
  void UpdateView();
  void FitValueAxes();
  // Shows the right axis while one of its channels is visible, in their colour.
  void ShowRightAxis();
  void ShowPauseState();

  std::function<double()> clock_;
  double retention_s_;
  WaveView view_;
  WaveCanvas* canvas_;
  WaveLegend* legend_;
  std::vector<WaveGraph*> graphs_;
  bool has_right_axis_ = false;  // some channel is measured on the right axis
  WaveLayers* layers_;
  WavePlotTools* tools_;
};

// Keeps the plot's view choices (time axis, value cursor) in `memory` under "<group>/...":
// put back now and stored whenever they change. Null memory: nothing is kept.
void RememberPlotView(WavePlot& plot, QSettings* memory, const QString& group);

}  // namespace tarvel::widgets
