/*
 * Keeps the lamp's state, its colour and a count of toggles; ShownLit turns that count into what
 * each paint shows.
 */
#include "widgets/lamp.h"

namespace tarvel::widgets {

void Lamp::SetActive(bool active) {
  shown_ = active;
  // SetActive states the lamp outright, so toggles not yet painted no longer flip the next paint.
  toggles_painted_ = toggles_;
  if (active == active_) return;
  active_ = active;
  update();
}

void Lamp::Toggle() {
  active_ = !active_;
  ++toggles_;
  update();
}

bool Lamp::ShownLit() {
  if (toggles_ != toggles_painted_) {
    shown_ = !shown_;
    toggles_painted_ = toggles_;
  }
  return shown_;
}

void Lamp::SetActiveColor(const QColor& color) {
  if (color == active_color_) return;
  active_color_ = color;
  update();
}

}  // namespace tarvel::widgets
