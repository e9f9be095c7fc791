#pragma once
// What every lamp shares: lit or dark, and the colour it glows in when lit (dark, it shows the
// dim version of that colour). Setters repaint only on a change; Toggle() always changes. The
// shape is the subclass's: it paints with ShownLit() and ActiveColor().
//
// A heartbeat lamp toggles with every frame, often faster than its window paints (the main
// window paints at most 20 times a second). Painting the state as it stands would show a lamp
// that toggled twice since the last paint as unchanged, and a steady 40 Hz heartbeat as a lamp
// that never blinks. So every paint after one or more toggles shows the opposite of the paint
// before: the lamp blinks as fast as the window paints while toggles arrive, and follows each
// toggle exactly when they come slower than that.

#include <QColor>
#include <QWidget>

namespace tarvel::widgets {

class Lamp : public QWidget {
  Q_OBJECT

 public:
  bool IsActive() const { return active_; }
  void SetActive(bool active);
  void Toggle();

  QColor ActiveColor() const { return active_color_; }
  void SetActiveColor(const QColor& color);

 protected:
  Lamp(QColor active_color, QWidget* parent) : QWidget(parent), active_color_(active_color) {}
  // Whether to paint the lamp lit now (see above); call once per paint.
  bool ShownLit();

 private:
  bool active_ = false;
  bool shown_ = false;             // what the last paint showed
  unsigned toggles_ = 0;           // Toggle() calls so far
  unsigned toggles_painted_ = 0;   // ... up to the last paint
  QColor active_color_;
};

}  // namespace tarvel::widgets
