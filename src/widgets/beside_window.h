#pragma once
// Where a window opens beside another: the rules in plain geometry, so tests can state any
// arrangement of screens.

#include <QList>
#include <QRect>
#include <QSize>

namespace tarvel::widgets {

// Pixels left between a window and the one it opens beside.
inline constexpr int kBesideGap = 8;

// The frame a window of frame size `size` opens in, beside the main window `main` (its frame)
// whose menu bar ends above global y `menu_bottom`, on the screen area `available`:
//  - right of the main window, else left of it, when it fits there on the screen;
//  - otherwise over the main window's right part, below its menu bar;
//  - always inside `available`: for a window taller than the room below the menu bar the frame
//    returned is shrunk to that room (a caller that cannot shrink the window moves it up until
//    it is whole on the screen instead).
QRect BesideWindow(QSize size, const QRect& main, int menu_bottom, const QRect& available);

// Whether `frame` lies wholly inside one of the screen areas.
bool WhollyOnAScreen(const QRect& frame, const QList<QRect>& screens);

}  // namespace tarvel::widgets
