#pragma once
// WindowMemory: what the station remembers between runs in the user's settings (not OSC.ini,
// whose keys belong to the board's tools): where each window was and how large, and a few view
// choices the windows store through Value/SetValue.
//
// Contract:
//  - The main window opens where it was left (maximised if it was) when that is wholly on a
//    present screen (its frame, and for a maximised one also its normal geometry); the first
//    time, or when its stored place is on no screen any more, larger than the screen or
//    damaged, centred, or maximised on a screen too small for it.
//  - Every other tracked window opens, the first time it is shown, where it was left if that
//    is wholly on a screen (by the same rule) and clear of the main window's menu bar;
//    otherwise, at its own size, beside the main window (widgets::BesideWindow), keeping the
//    widget named by KeepClear (the plot) in view as far as it can. Shown again after hiding,
//    it stays where it was.
//  - A window the memory was not told of (a confirmation a window opens; not a QDialog, which
//    centres itself on its parent, but a message box without a parent, which would open in
//    the middle of the screen) opens the same way the first time it is shown.
//  - A window's place is stored when it is hidden or closed and when the memory is told to
//    (StoreOpenWindows, at the end of the run).
//  - Without settings (null) nothing is stored or read: windows are placed by the rules alone.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <vector>

class QMainWindow;
class QSettings;
class QWidget;

namespace tarvel::app {

class WindowMemory final : public QObject {
 public:
  // `settings` (may be null) must outlive the memory.
  explicit WindowMemory(QSettings* settings) : settings_(settings) {}

  // Places the main window (before it is first shown) and remembers it under "main".
  void TrackMain(QMainWindow& main);
  // Remembers `window`, a top-level window, under `key` and places it when first shown.
  void Track(QWidget& window, const QString& key);
  // The part of the main window that windows placed from now on keep clear of where they can:
  // the part of `widget` (may be null: none) on the screen when a window is placed.
  void KeepClear(QWidget* widget) { keep_clear_ = widget; }
  // Stores the place of every tracked window that is open now.
  void StoreOpenWindows();

  QVariant Value(const QString& key, const QVariant& fallback = {}) const;
  void SetValue(const QString& key, const QVariant& value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Tracked {
    QPointer<QWidget> window;
    QString key;
    bool placed = false;
  };
  Tracked* Find(const QObject* window);
  void PlaceBesideMain(QWidget& window, const QString& key);
  void Store(const Tracked& tracked);

  QSettings* settings_;
  // The main window as a plain widget: it is compared with every window shown or hidden,
  // also while it is being destroyed (when it is no QMainWindow any more).
  QPointer<QWidget> main_;
  QPointer<QWidget> keep_clear_;
  std::vector<Tracked> tracked_;
};

}  // namespace tarvel::app
