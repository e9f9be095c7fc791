#pragma once
// What the main window's panels share: naming their controls, their frames, and the
// once-a-second judgement that greys the read-outs of frames that have stopped.

#include <QLabel>
#include <QLayout>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "session/health_ticker.h"
#include "station/link_health.h"
#include "widgets/frame_box.h"
#include "widgets/readout_label.h"

namespace tarvel::main_window {

// Gives every control its window name as its object name (tests, and anyone looking at the
// window with Qt's tools, find controls by those).
inline void Name(std::initializer_list<std::pair<QObject*, const char*>> named) {
  for (const auto& [object, name] : named)
    object->setObjectName(QLatin1String(name));
}

// A captioned frame with `layout` as its layout.
inline widgets::FrameBox* Frame(const QString& caption, QLayout* layout, QWidget* parent) {
  auto* frame = new widgets::FrameBox(caption, parent);
  frame->setLayout(layout);
  return frame;
}

// Greys `readouts` while the health calls frames of `type` stale (quiet for more than three of
// their periods), once per quiet spell.
inline void GreyWhenStale(widgets::StaleReadouts& readouts, session::HealthTicker& ticker,
                          std::uint8_t type, QObject* context) {
  QObject::connect(&ticker, &session::HealthTicker::checked, context,
                   [&readouts, type](const station::LinkHealthSnapshot& health) {
                     if (const station::TypeHealth* t = station::FindType(health, type))
                       readouts.Judge(t->stale, t->frames);
                   });
}

}  // namespace tarvel::main_window
