/*
 * Moves the real pointer through Qt, first clamped into the primary screen's virtual desktop,
 * which spans every screen.
 */
#include "platform/screen_pointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace tarvel::platform {

QPoint ClipToScreen(QPoint pixel, const QRect& screen) {
  if (screen.isEmpty()) return pixel;
  // QRect's right() and bottom() are the last pixels inside, so a clamped pixel stays on the
  // screen.
  return {std::clamp(pixel.x(), screen.left(), screen.right()),
          std::clamp(pixel.y(), screen.top(), screen.bottom())};
}

void DesktopPointer::PlaceAt(QPoint pixel) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QCursor::setPos(screen, ClipToScreen(pixel, screen->virtualGeometry()));
}

}  // namespace tarvel::platform
