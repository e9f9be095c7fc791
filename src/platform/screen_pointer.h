#pragma once
// Placing the screen pointer at an absolute pixel, behind a small interface so tests see
// where it would go without moving the real pointer.

#include <QPoint>
#include <QRect>

namespace tarvel::platform {

class ScreenPointer {
 public:
  virtual ~ScreenPointer() = default;
  // Puts the pointer at `pixel`, clipped to the screen.
  virtual void PlaceAt(QPoint pixel) = 0;
};

// `pixel` moved to the nearest pixel inside `screen` (an empty screen leaves it as it is).
QPoint ClipToScreen(QPoint pixel, const QRect& screen);

// The real pointer on the primary screen's virtual desktop.
class DesktopPointer final : public ScreenPointer {
 public:
  void PlaceAt(QPoint pixel) override;
};

}  // namespace tarvel::platform
