#pragma once
// Where a window opens beside another: the rules in plain geometry, so tests can state any
// arrangement of screens.

#include <QList>
#include <QRect>
#include <QSize>

namespace tarvel::widgets {

// Pixels left between a window and the one it opens beside, or the part it keeps clear.
inline constexpr int kBesideGap = 8;

// The frame a window of frame size `size` opens in, beside the main window `main` (its frame)
// whose menu bar ends above global y `menu_bottom`, on the screen area `available`, keeping
// `keep_clear` (global, the main window's plot; a null rectangle keeps nothing clear) in view
// as far as it can:
//  - right of the main window, else left of it, when it fits there on the screen;
//  - otherwise over the main window below its menu bar where it covers none of `keep_clear`:
//    below it (right-aligned with the main window), left of it, right of it or above it,
//    the first of these that holds the window whole;
//  - otherwise below the menu bar where it covers the least of `keep_clear` (with nothing to
//    keep clear: over the main window's right part);
//  - always inside `available`: for a window taller than the room below the menu bar the frame
//    returned is shrunk to that room (a caller that cannot shrink the window moves it up until
//    it is whole on the screen instead).
QRect BesideWindow(QSize size, const QRect& main, int menu_bottom, const QRect& keep_clear,
                   const QRect& available);

// Whether `frame` lies wholly inside one of the screen areas.
bool WhollyOnAScreen(const QRect& frame, const QList<QRect>& screens);

}  // namespace tarvel::widgets
