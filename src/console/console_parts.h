#pragma once
// What the console's panels share: their labels, fixed-size read-outs and buttons.

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "widgets/readout_label.h"

namespace tarvel::console {

inline QLabel* MakeLabel(QWidget* parent, const QString& text) {
  return widgets::NewReadout(text, parent);
}

// A read-out that changes while the window is up, at the design's size (widgets::FixReadoutSize).
inline QLabel* MakeReadout(QWidget* parent, const QString& text, int width, int height = 20) {
  QLabel* label = MakeLabel(parent, text);
  widgets::FixReadoutSize(*label, width, height);
  return label;
}

// A button of the design's width, or of what its text needs where that is more: the style's
// own least width for a button would make the loops' frames too wide for their row.
inline QPushButton* MakeButton(QWidget* parent, const QString& text, int width, int height = 28) {
  auto* button = new QPushButton(text, parent);
  const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
  button->setFixedWidth(
      std::max(width, button->fontMetrics().horizontalAdvance(text) + 2 * margin + 8));
  button->setMinimumHeight(height);
  return button;
}

// The space between the console's frames, and around them.
inline constexpr int kGap = 8;

}  // namespace tarvel::console
