#pragma once
// WaveCanvas: the waveform plot's drawing surface, a QCustomPlot drawn more cheaply than the
// library draws itself, with the plot's redraws batched.
//
// Contract:
//  - MarkDirty() notes that something changed; a redraw follows at most kRedrawIntervalMs later
//    however often it is called (MarkDirty(false) notes the change without asking for one).
//    RedrawNow() is that redraw: it emits aboutToRedraw (the owner brings the view up to
//    date), lays out and draws, and does nothing when nothing changed since the last one.
//  - A hidden canvas (the console loaded but not shown) is not drawn: it catches up when
//    shown, with one redraw of whatever changed meanwhile.
//  - Drawn straight onto the window at each paint, or through the library's buffers while
//    SetBuffered(true) (a layer above is redrawn alone, such as the value cursor at every mouse
//    move). Either way the buffers follow the device pixel ratio of the screen the window is
//    on, also after it moves to a screen of another scale.
//  - SetWindows() puts the axes' windows in place for the plot; only changes made otherwise (a
//    drag, the wheel, PanTime, ZoomTime) are reported, as timeMovedByUser and
//    valuesMovedByUser. The wheel zooms the time axis, with Ctrl held the value axis.
//  - A second value axis at the right (yAxis2, for curves of another scale) is drawn only
//    while SetRightAxis(true) says so; then a vertical drag and Ctrl + wheel move both value
//    axes together, each in its own scale, so the curves keep their places against each
//    other. Hidden, it takes no room and no drag moves it.

#include <qcustomplot.h>

#include <QTimer>

#include "widgets/wave_view.h"

namespace tarvel::widgets {

class WaveCanvas : public QCustomPlot {
  Q_OBJECT

 public:
  static constexpr int kRedrawIntervalMs = 50;

  // `title` is shown above the curves; empty: no title row.
  WaveCanvas(const QString& title, QWidget* parent);

  void MarkDirty(bool schedule = true);
  // Whether a redraw is scheduled.
  bool redraw_pending() const { return redraw_timer_.isActive(); }
  // Redraws done since construction.
  int replot_count() const { return replot_count_; }

  void SetBuffered(bool buffered);
  // The layout (axis rect, ticks) of the present windows and size, as the next paint will
  // have it; a paint lays out by itself.
  void LayOut() { updateLayout(); }

  // The time window, and the value windows when given; not reported as the user's.
  void SetWindows(const AxisWindow& time, const AxisWindow* value,
                  const AxisWindow* right_value = nullptr);
  // Shows or hides the value axis at the right, its line, ticks and labels in `colour`.
  void SetRightAxis(bool shown, const QColor& colour);
  bool right_axis_shown() const { return yAxis2->visible(); }
  // Moves the time window by the given seconds (positive: towards newer points), as a user's
  // drag would. A value that is not finite is ignored.
  void PanTime(double seconds);
  // Scales the time window around its centre (factor < 1 zooms in), as a user's wheel would.
  // A factor that is not a positive finite number is ignored.
  void ZoomTime(double factor);
  QCPRange time_range() const { return xAxis->range(); }
  QCPRange value_range(ValueAxis axis = ValueAxis::kLeft) const {
    return (axis == ValueAxis::kRight ? yAxis2 : yAxis)->range();
  }

 public slots:
  void RedrawNow();

 signals:
  void aboutToRedraw();
  void timeMovedByUser();
  void valuesMovedByUser(const AxisWindow& window, ValueAxis axis);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class Lower;

  void FollowScreen();
  Lower& lower() const;

  QTimer redraw_timer_;
  bool dirty_ = true;
  bool buffered_ = false;
  bool setting_windows_ = false;  // window changes made here, not by the user
  int replot_count_ = 0;
};

}  // namespace tarvel::widgets
