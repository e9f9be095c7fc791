#pragma once
// ReadoutLabel: the plain-text label of the windows' read-outs. It looks and behaves exactly as
// a QLabel; it only paints what lies behind it itself (see still_drawing.h) so that a changed
// value repaints the label alone, not the window, panel and frame under it as well.
//
// A label told to shrink its text (SetShrinkToFit) draws a text wider than itself in a smaller
// font, so a long value is seen whole instead of cut off; a text that fits is drawn as always.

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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool shrink_to_fit_ = false;
  PaintCache behind_;  // what lies behind the label; the label itself draws nothing there
};

}  // namespace tarvel::widgets
