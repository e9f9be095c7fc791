#pragma once
// ScrollingCanvas: the surface of a window whose panels are laid out to fit any room they are
// given down to their least size, and scroll only below it.

#include <QWidget>

class QScrollArea;

namespace tarvel::widgets {

// A frameless scroll area holding `canvas`: the canvas fills it when it is larger than the
// canvas's minimum size (its layout's minimum, or its height for the width where the layout
// has one) and scrolls in it when it is smaller.
QScrollArea* ScrollingCanvas(QWidget* canvas, QWidget* parent = nullptr);

}  // namespace tarvel::widgets
