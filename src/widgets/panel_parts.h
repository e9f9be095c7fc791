#pragma once
// What the windows' panels share: naming their controls and their frames. (The greying of
// read-outs whose frames stopped is session::GreyWhenStale.)

#include <QLabel>
#include <QLayout>
#include <initializer_list>
#include <utility>

#include "widgets/frame_box.h"

namespace tarvel::widgets {

// Gives every control its window name as its object name (tests, and anyone looking at the
// window with Qt's tools, find controls by those).
inline void Name(std::initializer_list<std::pair<QObject*, const char*>> named) {
  for (const auto& [object, name] : named)
    object->setObjectName(QLatin1String(name));
}

// A captioned frame with `layout` as its layout.
inline FrameBox* Frame(const QString& caption, QLayout* layout, QWidget* parent) {
  auto* frame = new FrameBox(caption, parent);
  frame->setLayout(layout);
  return frame;
}

}  // namespace tarvel::widgets
