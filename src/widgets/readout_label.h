#pragma once
// ReadoutLabel: the plain-text label of the windows' read-outs. It looks and behaves exactly as
// a QLabel; it only paints what lies behind it itself (see still_drawing.h) so that a changed
// value repaints the label alone, not the window, panel and frame under it as well.
//
// A label told to shrink its text (SetShrinkToFit) draws a text wider than itself in a smaller
// font, so a long value is seen whole instead of cut off; a text that fits is drawn as always.
//
// A stale label (SetStale: the frames that feed it have stopped) draws its text greyed, so an
// old value is not taken for a live one. Only a change of the flag repaints; setting it to
// what it is costs a comparison, so a caller may set it as often as it likes.

#include <QLabel>
#include <cstdint>
#include <vector>

#include "widgets/greyable.h"
#include "widgets/paint_cache.h"

namespace tarvel::widgets {

class ReadoutLabel : public QLabel, public Greyable {
  Q_OBJECT

 public:
  explicit ReadoutLabel(const QString& text, QWidget* parent = nullptr);

  void SetShrinkToFit(bool on);
  // The font the text is drawn in: the label's own, or a smaller one where it would not fit.
  QFont DrawnFont() const;

  void SetStale(bool stale) override;
  bool stale() const { return stale_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool shrink_to_fit_ = false;
  bool stale_ = false;
  PaintCache behind_;  // what lies behind the label; the label itself draws nothing there
};

// The read-outs one TYPE of frame feeds, greyed together while that TYPE has gone quiet.
class StaleReadouts {
 public:
  // Labels that are not ReadoutLabels are left out.
  void Add(std::initializer_list<QLabel*> labels);
  // Instruments and views that show the same frames (the thermometer label, the horizon, the
  // compass).
  void Add(std::initializer_list<Greyable*> readouts);
  // The judgement of the once-a-second tick: whether the link's health calls the TYPE stale,
  // and the TYPE's frame count. One quiet spell greys once, so a value shown over it later
  // without a frame (a played row) stays as drawn.
  void Judge(bool stale, std::uint64_t frames);
  // A frame of the TYPE (or a played row) has been shown: drawn normally again. Costs one
  // comparison when nothing is greyed.
  void MarkFresh();
  bool stale() const { return stale_; }

 private:
  std::vector<Greyable*> readouts_;
  bool stale_ = false;
  std::uint64_t greyed_at_ = 0;
};

}  // namespace tarvel::widgets
