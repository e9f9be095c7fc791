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

#include "widgets/paint_cache.h"

namespace tarvel::widgets {

class ReadoutLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ReadoutLabel(const QString& text, QWidget* parent = nullptr);

  void SetShrinkToFit(bool on);
  // The font the text is drawn in: the label's own, or a smaller one where it would not fit.
  QFont DrawnFont() const;

  void SetStale(bool stale);
  bool stale() const { return stale_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool shrink_to_fit_ = false;
  bool stale_ = false;
  PaintCache behind_;  // what lies behind the label; the label itself draws nothing there
};

}  // namespace tarvel::widgets
