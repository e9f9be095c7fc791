#include "app/window_memory.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <algorithm>

#include "widgets/beside_window.h"
#include "widgets/centre_on_screen.h"

namespace tarvel::app {
namespace {

QString GeometryKey(const QString& key) {
  return QStringLiteral("windows/") + key;
}

QList<QRect> AvailableScreens() {
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens())
    areas.append(screen->availableGeometry());
  return areas;
}

// The window manager's frame around a window's contents, as it is around the main window
// (a window never shown has no frame yet; its own would be the same). Zero before the main
// window is shown.
QMargins FrameMargins(const QWidget* main) {
  if (!main || !main->isVisible()) return {};
  const QRect frame = main->frameGeometry();
  const QRect inner = main->geometry();
  return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
          frame.bottom() - inner.bottom()};
}

// Puts `window` where `stored` says when that place is wholly on a present screen and clear of
// `keep_clear` (global; a null rectangle keeps nothing clear): its frame (the contents grown by
// `margins`, the window manager's frame as far as it is known) and, for a maximised or
// full-screen window, the normal geometry it comes back to. A damaged or outdated setting (a
// window far off every screen, or larger than the screen) leaves the window as it was, state
// and size too, so the caller's own placing starts from the window's size and not the stored
// one.
bool RestoreWhollyOnAScreen(QWidget& window, const QByteArray& stored, const QMargins& margins,
                            const QRect& keep_clear) {
  if (stored.isEmpty()) return false;
  const QRect geometry = window.geometry();
  const Qt::WindowStates state = window.windowState();
  if (!window.restoreGeometry(stored)) return false;
  const QList<QRect> screens = AvailableScreens();
  const QRect frame(window.pos(), window.size().grownBy(margins));
  const QRect normal = window.normalGeometry();
  const bool maximised = window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
  if (widgets::WhollyOnAScreen(frame, screens) && !frame.intersects(keep_clear) &&
      (!maximised ||
       widgets::WhollyOnAScreen(QRect(normal.topLeft(), normal.size().grownBy(margins)), screens)))
    return true;
  window.setWindowState(state);
  window.setGeometry(geometry);
  return false;
}

// The part of `widget` on the screen (global): what its ancestors, a scroll area's view among
// them, leave of it. Null when it is not shown.
QRect ShownPart(const QWidget* widget) {
  if (!widget || !widget->isVisible()) return {};
  QRect shown(widget->mapToGlobal(QPoint(0, 0)), widget->size());
  for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
    shown &= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (w->isWindow()) break;
  }
  return shown.isEmpty() ? QRect() : shown;
}

// Marks a window placed by its first show that has no place of its own to remember.
constexpr const char* kPlacedProperty = "tarvel_placed_beside";

// Room a title bar and borders take when the window manager's frame is not known yet.
constexpr QSize kFrameAllowance(16, 40);

}  // namespace

void WindowMemory::TrackMain(QMainWindow& main) {
  main_ = &main;
  // Every window's shows and hides pass here, also those of windows the memory was not told of.
  QCoreApplication::instance()->installEventFilter(this);
  const QByteArray stored =
      settings_ ? settings_->value(GeometryKey(QStringLiteral("main"))).toByteArray() : QByteArray();
  if (RestoreWhollyOnAScreen(main, stored, FrameMargins(&main), QRect())) return;
  const QScreen* screen = main.screen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  const QSize framed = main.size() + kFrameAllowance;
  if (framed.width() > available.width() || framed.height() > available.height()) {
    main.setGeometry(available);  // the normal size it comes back to from maximised
    main.setWindowState(main.windowState() | Qt::WindowMaximized);
  } else {
    widgets::CentreOnScreen(main);
  }
}

void WindowMemory::Track(QWidget& window, const QString& key) {
  tracked_.push_back({&window, key, false});
}

void WindowMemory::StoreOpenWindows() {
  if (main_ && main_->isVisible()) Store({main_.data(), QStringLiteral("main"), true});
  for (const Tracked& t : tracked_) {
    if (t.window && t.window->isVisible()) Store(t);
  }
}

QVariant WindowMemory::Value(const QString& key, const QVariant& fallback) const {
  return settings_ ? settings_->value(key, fallback) : fallback;
}

void WindowMemory::SetValue(const QString& key, const QVariant& value) {
  if (settings_) settings_->setValue(key, value);
}

bool WindowMemory::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Resize) {
    // A message box takes its size in its own show handling, after it was placed at the size
    // it had before: placed again at the size it has.
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box && box->isVisible() && box->property(kPlacedProperty).toBool())
      PlaceBesideMain(*box, QString());
    return false;
  }
  if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Close) return false;
  auto* window = qobject_cast<QWidget*>(watched);
  if (!window || !window->isWindow()) return false;
  if (window == main_) {
    if (type != QEvent::Show) Store({main_.data(), QStringLiteral("main"), true});
    return false;
  }
  if (Tracked* t = Find(window)) {
    if (type == QEvent::Show && !t->placed) {
      t->placed = true;
      PlaceBesideMain(*window, t->key);
    } else if (type != QEvent::Show && t->placed) {
      Store(*t);
    }
    return false;
  }
  // A window of a window (a confirmation, the servo-neutral question): beside the main window
  // the first time, like the others, with no place of its own to remember. Dialogs, menus and
  // tips place themselves; a question without a parent would place itself in the middle of
  // the screen, over the plot of a maximised main window.
  const Qt::WindowType kind = window->windowType();
  const bool places_itself = qobject_cast<QDialog*>(window) &&
                             !(qobject_cast<QMessageBox*>(window) && !window->parentWidget());
  if (type == QEvent::Show && (kind == Qt::Window || kind == Qt::Dialog) && !places_itself &&
      !window->property(kPlacedProperty).toBool()) {
    window->setProperty(kPlacedProperty, true);
    PlaceBesideMain(*window, QString());
  }
  return false;
}

WindowMemory::Tracked* WindowMemory::Find(const QObject* window) {
  // Closed windows are deleted by their owners; their entries go on the next look.
  std::erase_if(tracked_, [](const Tracked& t) { return t.window.isNull(); });
  const auto it = std::find_if(tracked_.begin(), tracked_.end(),
                               [window](const Tracked& t) { return t.window == window; });
  return it == tracked_.end() ? nullptr : &*it;
}

void WindowMemory::PlaceBesideMain(QWidget& window, const QString& key) {
  const QMargins margins = FrameMargins(main_);
  QRect menu_bar;  // global
  const auto* main_window = qobject_cast<const QMainWindow*>(main_.data());
  if (main_window && main_window->isVisible() && main_window->menuBar())
    menu_bar = QRect(main_window->menuBar()->mapToGlobal(QPoint(0, 0)),
                     main_window->menuBar()->size());

  const QByteArray stored = settings_ && !key.isEmpty()
                                ? settings_->value(GeometryKey(key)).toByteArray()
                                : QByteArray();
  if (RestoreWhollyOnAScreen(window, stored, margins, menu_bar)) return;
  if (!main_) return;

  const QScreen* screen = main_->screen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  const QRect main_frame = main_->isVisible() ? main_->frameGeometry() : main_->geometry();
  const int menu_bottom = menu_bar.isNull() ? main_frame.top() : menu_bar.bottom() + 1;
  const QRect frame = widgets::BesideWindow(window.size().grownBy(margins), main_frame,
                                            menu_bottom, ShownPart(keep_clear_), available);
  const QSize inner = frame.size().shrunkBy(margins);
  if (inner != window.size() && inner.width() >= window.minimumWidth() &&
      inner.height() >= window.minimumHeight()) {
    window.resize(inner);
    window.move(frame.topLeft());
  } else {
    // A window that cannot be made smaller stays whole on the screen.
    const QSize whole = window.size().grownBy(margins);
    window.move(frame.left(), std::max(available.top(),
                                       std::min(frame.top(), available.bottom() + 1 - whole.height())));
  }
}

void WindowMemory::Store(const Tracked& tracked) {
  if (settings_ && tracked.window)
    settings_->setValue(GeometryKey(tracked.key), tracked.window->saveGeometry());
}

}  // namespace tarvel::app
