#include "widgets/beside_window.h"

#include <algorithm>

namespace tarvel::widgets {
namespace {

// The start of a span of `length` near `wanted`, inside [low, high] if it fits, else at low.
int Clamp(int wanted, int length, int low, int high) {
  return std::max(low, std::min(wanted, high - length + 1));
}

}  // namespace

QRect BesideWindow(QSize size, const QRect& main, int menu_bottom, const QRect& available) {
  const int y = Clamp(main.top(), size.height(), available.top(), available.bottom());
  const int right = main.right() + 1 + kBesideGap;
  if (right + size.width() - 1 <= available.right() && size.height() <= available.height())
    return {QPoint(right, y), size};
  const int left = main.left() - kBesideGap - size.width();
  if (left >= available.left() && size.height() <= available.height())
    return {QPoint(left, y), size};

  // Over the main window, right-aligned with it, clear of its menu bar.
  const int x = Clamp(main.right() - size.width() + 1, size.width(), available.left(),
                      available.right());
  const int top = std::max(available.top(), menu_bottom + kBesideGap);
  const int room = available.bottom() - top + 1;
  if (room <= 0) return {QPoint(x, available.top()), size};
  return {QPoint(x, Clamp(top, size.height(), top, available.bottom())),
          QSize(std::min(size.width(), available.width()), std::min(size.height(), room))};
}

bool WhollyOnAScreen(const QRect& frame, const QList<QRect>& screens) {
  return std::any_of(screens.begin(), screens.end(),
                     [&frame](const QRect& screen) { return screen.contains(frame); });
}

}  // namespace tarvel::widgets
