#include "widgets/beside_window.h"

#include <algorithm>

namespace tarvel::widgets {
namespace {

// The start of a span of `length` near `wanted`, inside [low, high] if it fits, else at low.
int Clamp(int wanted, int length, int low, int high) {
  return std::max(low, std::min(wanted, high - length + 1));
}

qint64 Area(const QRect& r) {
  return r.isEmpty() ? 0 : qint64{r.width()} * r.height();
}

}  // namespace

QRect BesideWindow(QSize size, const QRect& main, int menu_bottom, const QRect& keep_clear,
                   const QRect& available) {
  const int y = Clamp(main.top(), size.height(), available.top(), available.bottom());
  const int right = main.right() + 1 + kBesideGap;
  if (right + size.width() - 1 <= available.right() && size.height() <= available.height())
    return {QPoint(right, y), size};
  const int left = main.left() - kBesideGap - size.width();
  if (left >= available.left() && size.height() <= available.height())
    return {QPoint(left, y), size};

  // Over the main window, clear of its menu bar.
  const int top = std::max(available.top(), menu_bottom + kBesideGap);
  const int room = available.bottom() - top + 1;
  if (room <= 0) {
    const int x =
        Clamp(main.right() - size.width() + 1, size.width(), available.left(), available.right());
    return {QPoint(x, available.top()), size};
  }
  const QSize fitted(std::min(size.width(), available.width()), std::min(size.height(), room));
  const QRect area(available.left(), top, available.width(), room);
  const QRect over = area & main;
  const auto at = [&](int x, int y) {
    return QRect(QPoint(Clamp(x, fitted.width(), area.left(), area.right()),
                        Clamp(y, fitted.height(), area.top(), area.bottom())),
                 fitted);
  };
  const QRect own_place = at(main.right() - fitted.width() + 1, top);
  if (keep_clear.isNull()) return own_place;

  const QRect clear = keep_clear.adjusted(-kBesideGap, -kBesideGap, kBesideGap, kBesideGap);
  // The parts of the main window around what is kept clear, in the order they are offered.
  const QRect bands[] = {
      QRect(QPoint(over.left(), clear.bottom() + 1), over.bottomRight()),
      QRect(over.topLeft(), QPoint(clear.left() - 1, over.bottom())),
      QRect(QPoint(clear.right() + 1, over.top()), over.bottomRight()),
      QRect(over.topLeft(), QPoint(over.right(), clear.top() - 1)),
  };
  for (const QRect& band : bands) {
    if (band.width() < fitted.width() || band.height() < fitted.height()) continue;
    const bool right_aligned = &band == &bands[0];
    return {QPoint(right_aligned ? band.right() - fitted.width() + 1 : band.left(), band.top()),
            fitted};
  }

  // Covering some of it cannot be helped. The least is covered with an edge of the window on an
  // edge of the part kept clear or of the screen: try those, the main window's own place first.
  const int xs[] = {main.right() - fitted.width() + 1, area.left(), clear.left() - fitted.width(),
                    clear.right() + 1, area.right() - fitted.width() + 1};
  const int ys[] = {top, clear.bottom() + 1, clear.top() - fitted.height(),
                    area.bottom() - fitted.height() + 1};
  QRect best = own_place;
  qint64 least = Area(best & keep_clear);
  for (const int x : xs) {
    for (const int candidate_y : ys) {
      const QRect frame = at(x, candidate_y);
      const qint64 covered = Area(frame & keep_clear);
      if (covered < least) {
        least = covered;
        best = frame;
      }
    }
  }
  return best;
}

bool WhollyOnAScreen(const QRect& frame, const QList<QRect>& screens) {
  return std::any_of(screens.begin(), screens.end(),
                     [&frame](const QRect& screen) { return screen.contains(frame); });
}

}  // namespace tarvel::widgets
