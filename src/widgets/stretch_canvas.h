#pragma once
// StretchCanvas: the surface of a window whose controls have fixed design places, made
// resizable. At its design size every control is exactly where its owner placed it. Larger,
// the extra width and height are shared out by each control's Stretch: a control moves by a
// share of the extra and grows by a share of it, so the owner decides which controls take the
// room (a plot, a log) and which ride along at an edge. Smaller than the design size the canvas
// stays at its design size and the scroll area around it (ScrollingCanvas) shows scroll bars,
// so every control keeps its size and stays reachable.
//
// Shares are of the canvas's extra size, and a control's place is relative to its parent: a
// control inside a frame that grows by half the extra height and itself grows by half of it
// fills that frame.

#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

class QScrollArea;

namespace tarvel::widgets {

struct Stretch {
  double move_x = 0;  // shares of the extra width and height the control moves by
  double move_y = 0;
  double grow_w = 0;  // shares of the extra width and height the control grows by
  double grow_h = 0;
};

// The geometry of a control placed at `design` with `stretch`, on a canvas `extra` larger than
// its design size (never negative).
QRect StretchedGeometry(const QRect& design, const Stretch& stretch, QSize extra);

class StretchCanvas : public QWidget {
  Q_OBJECT

 public:
  // `design` is the size at which every control is at its given place; it is also the
  // canvas's minimum size.
  explicit StretchCanvas(QSize design, QWidget* parent = nullptr);

  QSize design_size() const { return design_; }
  QSize sizeHint() const override { return design_; }

  // Lets `control` (a descendant, already at its design place) take part of the extra room.
  void Add(QWidget* control, Stretch stretch);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Entry {
    QWidget* control;
    QRect design;
    Stretch stretch;
  };
  QSize design_;
  std::vector<Entry> entries_;
};

// A frameless scroll area holding `canvas`: the canvas fills it when it is larger than the
// canvas's minimum size (a StretchCanvas's design size, a laid-out surface's layout minimum,
// or its height for the width where the layout has one) and scrolls in it when it is smaller.
QScrollArea* ScrollingCanvas(QWidget* canvas, QWidget* parent = nullptr);

}  // namespace tarvel::widgets
