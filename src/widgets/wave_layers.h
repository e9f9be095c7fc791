#pragma once
// WaveLayers: what the waveform plot draws over and beside its curves: the time axis in seconds
// before the newest point, the value cursor, the marks and the note of a paused view.
//
// Contract:
//  - The time axis ("显示时间轴", off by default) labels its ticks in seconds before the view's
//    reference time (WaveView::reference_time, set by each redraw that is not paused), ticks
//    at round numbers. While it is not shown the ticks still place the vertical grid lines.
//  - The value cursor, while enabled, follows the mouse over the curves: a dashed line and a
//    box with the time and, per visible channel, the newest value at or before that time
//    (nothing for a channel in a gap). It lives on a buffered layer of its own, redrawn alone
//    at most every kCursorIntervalMs and not at all while a full redraw is due (which draws it
//    where the mouse is by then); the canvas is buffered only while the cursor is shown.
//  - Marks: vertical lines at times of the plot's clock, drawn over the curves, of two kinds
//    (MarkKind): thin dashed ones, and solid ones of another colour with a small label at
//    their top, kept inside the curves' area. They may come in any order and are kept in time
//    order. They change only with the data, so they add no buffer.
//  - The pause note ("已暂停") sits in the top left corner of the curves, over them, in a dark
//    box with light text, while SetPausedNote(true).
//  - PictureScope leaves the cursor and the pause note out of pictures drawn while it lives:
//    a picture shows the curves, not where the mouse was or the state of the view.

#include <QObject>
#include <QRect>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

class QCPAxis;
class QCPAxisTicker;
class QCPLayer;

namespace tarvel::widgets {

class WaveCanvas;
class WaveView;
class RelativeTimeTicker;
class WaveCursor;
class WaveMarks;
class WavePausedNote;

// What a mark on the plot stands for, which decides how it is drawn.
enum class MarkKind {
  kStep,    // a thin dashed line: something seen in the data (a step of the set point)
  kChange,  // a solid line of its own colour, labelled: something the user did (gains written)
};

class WaveLayers : public QObject {
 public:
  // Least time between two redraws of the value cursor alone (mouse moves).
  static constexpr int kCursorIntervalMs = 40;

  WaveLayers(WaveCanvas& canvas, const WaveView& view);
  ~WaveLayers() override;

  bool time_axis_shown() const { return time_axis_shown_; }
  void SetTimeAxisShown(bool shown);
  // The time axis' tick labels for the window in view, as the axis draws them while shown.
  QStringList TimeTickLabels() const;
  // The ticks of `axis` for its window; labels as the time axis draws them when shown.
  void TickVectors(QCPAxis* axis, QVector<double>* ticks, QVector<QString>* labels) const;

  bool cursor_enabled() const { return cursor_enabled_; }
  void SetCursorEnabled(bool enabled);
  // The cursor at a time (plot key), as the mouse puts it, drawn at once when it was shown
  // already (else with the next redraw).
  void ShowCursorAt(double key);
  void HideCursor();
  bool cursor_visible() const;
  // The cursor box's lines: the time, then "title: value" per visible channel with a point.
  QStringList cursor_lines() const;

  // A mark at `time`; `label` is drawn at the top of a kChange mark (none when empty).
  void AddMark(double time, MarkKind kind = MarkKind::kStep, const QString& label = QString());
  void DropMarksBefore(double time);
  int mark_count() const;
  // The oldest mark's time; infinity when there is none.
  double first_mark() const;

  void SetPausedNote(bool shown);
  bool paused_note_shown() const;
  // Where the note is drawn, in the canvas' pixels (empty while it is not shown).
  QRect paused_note_rect() const;

  // A full redraw is about to draw everything, the cursor where the mouse is included.
  void Redrawing();

  class PictureScope {
   public:
    explicit PictureScope(WaveLayers& layers);
    ~PictureScope();
    PictureScope(const PictureScope&) = delete;
    PictureScope& operator=(const PictureScope&) = delete;

   private:
    WaveLayers& layers_;
    bool cursor_was_visible_;
    bool note_was_visible_;
  };

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyTimeAxis();
  void MoveCursor(double pixel_x);
  void DrawCursorLayer();

  WaveCanvas& canvas_;
  const WaveView& view_;
  bool time_axis_shown_ = false;
  bool cursor_enabled_ = false;
  bool cursor_stale_ = false;                   // the mouse moved since the cursor was last drawn
  QSharedPointer<QCPAxisTicker> plain_ticker_;  // the time axis' ticker while it is not shown
  QSharedPointer<RelativeTimeTicker> relative_ticker_;
  QCPLayer* cursor_layer_;
  WaveCursor* cursor_;
  WaveMarks* marks_;
  WavePausedNote* note_;
  QTimer cursor_timer_;
};

}  // namespace tarvel::widgets
