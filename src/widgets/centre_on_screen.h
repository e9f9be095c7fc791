#pragma once
// Places a top-level window in the middle of its screen. Without a window manager (or with one
// that honours the program's placement) a window that is never moved comes up in the screen's
// top-left corner.

#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <algorithm>

namespace tarvel::widgets {

// The top-left corner that centres a window of `size` in `available`. A window larger than
// `available` keeps its top or left edge on it, so its caption and menus stay on the screen.
inline QPoint CentredTopLeft(QSize size, const QRect& available) {
  const int x = available.x() + (available.width() - size.width()) / 2;
  const int y = available.y() + (available.height() - size.height()) / 2;
  return {std::max(x, available.x()), std::max(y, available.y())};
}

// Centres `window` at its present size on the part of its screen that panels leave free.
inline void CentreOnScreen(QWidget& window) {
  if (const QScreen* screen = window.screen())
    window.move(CentredTopLeft(window.frameGeometry().size(), screen->availableGeometry()));
}

}  // namespace tarvel::widgets
