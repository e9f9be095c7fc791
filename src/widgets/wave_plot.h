#pragma once
// A scrolling waveform plot: several named, coloured channels over one time axis, drawn with
// QCustomPlot. Used for the main window's twelve telemetry curves and the console's tracking plot.
//
// Contract:
//  - Append(channel, value) stamps the value with the plot clock's "now" (seconds);
//    AppendRow(first, values) stamps several channels with one reading of the clock, so the
//    channels of one refresh share their time stamp (and one row of an export). Appends are
//    O(1) amortised and never draw: they only mark the plot dirty. A redraw happens at most
//    every kRedrawIntervalMs (20 times a second) however fast points arrive; RedrawNow() is
//    that redraw and does nothing when nothing changed since the last one.
//  - Non-finite values (NaN, infinity) are kept as gaps in the curve; they never reach the
//    value-axis fit. Break() puts such a gap in where the data stream had one, so the curve
//    is not drawn straight across it. Every stamp is later than the one before: a clock
//    that stands still or steps backwards gives the next representable time after the newest
//    stamp, so every channel stays sorted by time and stamps taken apart never coincide.
//  - Following: the time axis shows the last time_span_s seconds up to the newest point. Any
//    pan or zoom of the time axis (mouse drag, wheel, PanTime, ZoomTime) stops following;
//    FollowNewest() resumes it with the configured span.
//  - The value axis fits the visible channels' points inside the visible time window, with a
//    small margin, until the user moves or zooms the value axis (drag, Ctrl + wheel);
//    FollowNewest() resumes the fit as well. Before any point is in view it shows 1..361.
//  - Hidden channels keep collecting points; they are left out of the fit and reappear with
//    everything appended meanwhile.
//  - Each channel keeps at least the newest retention_s seconds; older points are dropped in
//    batches once they are more than 10 % older than that, so memory stays flat in long runs.
//  - Attenuation of values is the caller's business; values are plotted as given.
//  - Pause freezes the view, not the data: appends and breaks go on storing points, but no
//    redraw moves the time window or refits the value axis, and appends alone schedule no
//    redraw. The user may still pan and zoom the frozen view (which, as ever, stops following
//    or fitting for the rest of the pause). Resuming (TogglePause again or SetPaused(false))
//    puts back the following and fitting that were in force when the pause began and redraws at
//    once with everything that arrived meanwhile. FollowNewest also ends a pause, then follows
//    and fits as always. The retention goes on trimming during a pause: after one longer than
//    retention_s the oldest points of the frozen view are gone.
//  - The time axis ("显示时间轴", off by default) labels its ticks in seconds before the newest
//    point drawn: 0 at the newest point of the last redraw, ticks at round numbers. A paused
//    view keeps the labels it had, however many points arrive.
//  - The user's tools are in the plot's context menu, with keys that work while the plot has the
//    keyboard focus (it takes it on a click): pause/resume (Space), save the picture (Ctrl+S),
//    export the points in view (Ctrl+E), the time axis (T), the value cursor (C). Saving and
//    exporting ask for a file through the file-name question set with SetSaveFileQuestion and
//    report success or failure through message(); they are disabled while no question is set.
//  - Marks: AddMark(time) draws a thin dashed vertical line across the curves at a time of the
//    plot's clock (newest_time() is the stamp of the last point), kept as long as the points.
//    Adding one only marks the plot dirty, like an append. The pictures drawn from the
//    screen (PNG, PDF, print) show them; the SVG picture and the CSV export do not.

#include <QColor>
#include <QImage>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "session/file_dialogs.h"

class QAction;
class QCustomPlot;
class QCPAxis;
class QCPAxisTicker;
class QCPGraph;
class QCPLayer;
class QCPPainter;
class QCPRange;
class QMenu;
class QPrinter;
class QSettings;

namespace tarvel::widgets {

class WaveLegend;
class WaveCursor;
class WaveMarks;
class RelativeTimeTicker;

// How the plot asks for the file it saves (the station's file dialogs: session::FileDialogs::
// Asker): the kind of file, the question, the stem of a proposed name; a path, empty when
// cancelled.
using SaveFileAsker = session::FileDialogs::SaveAsker;

struct WavePlotChannel {
  QString title;  // text in the key beside the curves
  QColor color;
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
  static constexpr int kRedrawIntervalMs = 50;
  // Least time between two redraws of the value cursor alone (mouse moves).
  static constexpr int kCursorIntervalMs = 40;
  static constexpr double kInitialValueLower = 1;
  static constexpr double kInitialValueUpper = 361;

  explicit WavePlot(WavePlotOptions options, QWidget* parent = nullptr);
  ~WavePlot() override;

  int channel_count() const { return static_cast<int>(graphs_.size()); }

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

  // The time stamp of the newest point (or break); before any, the clock's time at creation.
  double newest_time() const { return newest_time_; }
  // A dashed vertical line at `time` (a stamp of this plot's clock); a time that is not finite
  // is ignored; marks are added in time order. Marks older than the retention are dropped with
  // the points.
  void AddMark(double time);
  // Marks held.
  int mark_count() const;

  // Whether the time axis follows the newest point.
  bool following() const { return following_; }
  // Whether the value axis fits the points in view.
  bool fitting_values() const { return fitting_values_; }

  // Moves the time window by the given seconds (positive: towards newer points), as a user's
  // drag would; stops following.
  void PanTime(double seconds);
  // Scales the time window around its centre (factor < 1 zooms in), as a user's wheel would;
  // stops following. A factor that is not a positive finite number is ignored.
  void ZoomTime(double factor);

  // The visible windows of both axes, for the windows' read-outs and for tests.
  QCPRange time_range() const;
  QCPRange value_range() const;

  // Redraws done by RedrawNow since construction.
  int replot_count() const { return replot_count_; }
  // Whether a redraw is scheduled (something changed since the last one).
  bool redraw_pending() const { return redraw_timer_.isActive(); }

  // The drawing surface, for layouts and for rendering it elsewhere.
  QCustomPlot* plot() const { return plot_; }

  // --- The user's view options (the caller may keep them between runs; the plot stores
  // nothing). Setting them from here emits no signal; viewOptionsChanged says the user did.
  bool time_axis_shown() const { return time_axis_shown_; }
  void SetTimeAxisShown(bool shown);
  bool cursor_enabled() const { return cursor_enabled_; }
  void SetCursorEnabled(bool enabled);

  bool paused() const { return paused_; }
  void SetPaused(bool paused);

  // How save and export ask for a file name; without one both are disabled.
  void SetSaveFileQuestion(SaveFileAsker asker);

  // Writes the picture in view to `path`: SVG or PDF by the suffix (".svg", ".pdf"), PNG
  // otherwise. Reports the outcome through message(); true when the file was written whole.
  bool SavePictureTo(const QString& path);
  // Writes the visible channels' points inside the time window in view to `path` as CSV
  // (plotexport::CsvText), the time relative to the newest of them. Reports like SavePictureTo.
  bool ExportDataTo(const QString& path);
  // The texts behind those files, for the export and for tests.
  std::string CsvInView() const;
  std::string SvgInView() const;

  // Seconds before the newest point (the time axis' labels and the cursor's time) of a key.
  double SecondsBeforeNewest(double key) const { return key - reference_time_; }
  // The time axis' tick labels for the window in view, as the axis draws them while shown.
  QStringList TimeTickLabels() const;

  // The context menu's entries (also the keys' actions), for the window's tests.
  QAction* pause_action() const { return pause_action_; }
  QAction* save_picture_action() const { return save_picture_action_; }
  QAction* export_action() const { return export_action_; }
  QAction* time_axis_action() const { return time_axis_action_; }
  QAction* cursor_action() const { return cursor_action_; }

  // The value cursor at a time (plot key), as the mouse puts it, drawn at once when it was
  // shown already (else with the next redraw); hidden by HideCursor.
  void ShowCursorAt(double key);
  void HideCursor();
  bool cursor_visible() const;
  // The cursor box's lines: the time, then "title: value" per visible channel with a point.
  QStringList cursor_lines() const;

 signals:
  // The user turned the time axis or the value cursor on or off.
  void viewOptionsChanged();
  // A line for the message log: a saved or failed picture or export (Chinese).
  void message(const QString& line);

 public slots:
  // Makes the time axis follow the newest points again (with the configured span) and the
  // value axis fit them.
  void FollowNewest();
  // Brings the view up to date and draws it, if anything changed since the last redraw. A
  // hidden plot (the console loaded but not shown) is not drawn: it catches up when shown.
  void RedrawNow();
  // Opens a print preview of the plot. The dialog is window-modal without a nested event
  // loop, so it may be opened from any handler; it deletes itself when closed.
  void ShowPrintPreview();
  // Pauses or resumes the view ("暂停" / "继续").
  void TogglePause();
  // Ask for a file and save the picture, or export the points in view.
  void SavePicture();
  void ExportData();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class WaveCursor;

  void MarkDirty();
  void MarkDataDirty();
  void AppendAt(int channel, double value, double time);
  double Stamp();
  void BuildActions();
  void ShowContextMenu(const QPoint& at);
  void ApplyTimeAxis();
  void MoveCursor(double pixel_x);
  void DrawCursorLayer();
  // The plot and its key at their size, without the cursor, scaled into `page`.
  void RenderScaled(QCPPainter& painter, const QRectF& page);
  QImage PictureImage();
  // Saves `bytes` as the whole file at `path` (a failure keeps the old file) and reports the
  // outcome of `job` ("保存图片") as every file job's is worded (format/outcome_text.h).
  bool WriteFile(const QString& path, const QByteArray& bytes, const char* job);
  // The cursor's lines with their colours: the time first, then one per visible channel.
  std::vector<std::pair<QString, QColor>> CursorEntries() const;
  // The time axis' ticks; labels only when the axis is shown.
  void TickVectors(QCPAxis* axis, QVector<double>* ticks, QVector<QString>* labels) const;
  void UpdateView();
  void FitValueAxis();
  void SetRanges(const QCPRange& time, const QCPRange* value);
  void OnTimeRangeChanged();
  void OnValueRangeChanged(const QCPRange& range);
  void PaintOn(QPrinter* printer);

  QCustomPlot* plot_;
  WaveLegend* legend_;
  std::vector<QCPGraph*> graphs_;
  std::function<double()> clock_;
  double time_span_s_;
  double retention_s_;
  QTimer redraw_timer_;

  double newest_time_;
  bool has_points_ = false;
  bool following_ = true;
  bool fitting_values_ = true;
  bool dirty_ = true;
  bool setting_ranges_ = false;  // range changes made here, not by the user
  int replot_count_ = 0;
  double fitted_lower_ = kInitialValueLower;
  double fitted_upper_ = kInitialValueUpper;

  QString title_;
  double reference_time_;  // what the time axis calls 0: the newest point at the last view update
  bool paused_ = false;
  bool following_before_pause_ = true;
  bool fitting_before_pause_ = true;
  bool time_axis_shown_ = false;
  bool cursor_enabled_ = false;
  SaveFileAsker ask_save_;

  QSharedPointer<QCPAxisTicker> plain_ticker_;  // the time axis' ticker while it is not shown
  QSharedPointer<RelativeTimeTicker> relative_ticker_;
  QCPLayer* cursor_layer_;
  WaveCursor* cursor_;
  WaveMarks* marks_;
  QTimer cursor_timer_;
  bool cursor_stale_ = false;  // the mouse moved since the cursor was last drawn
  QMenu* menu_;
  QAction* pause_action_;
  QAction* save_picture_action_;
  QAction* export_action_;
  QAction* time_axis_action_;
  QAction* cursor_action_;
};

// Keeps the plot's view choices (time axis, value cursor) in `memory` under "<group>/...":
// put back now and stored whenever they change. Null memory: nothing is kept.
void RememberPlotView(WavePlot& plot, QSettings* memory, const QString& group);

}  // namespace tarvel::widgets
