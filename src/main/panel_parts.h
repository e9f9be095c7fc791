#pragma once
// What the main window's panels share: their read-outs and frames, and the once-a-second
// judgement that greys the read-outs of frames that have stopped.

#include <QLabel>
#include <QLayout>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "session/health_ticker.h"
#include "station/link_health.h"
#include "widgets/frame_box.h"
#include "widgets/readout_label.h"

namespace tarvel::main_window {

// A plain-text read-out (texts from the board are never read as markup) that repaints alone.
inline QLabel* Readout(const QString& text, QWidget* parent) {
  auto* label = new widgets::ReadoutLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Sizes a read-out whose text changes many times a second for the longest value it is made
// for (`widest`), and keeps it at that size: a new value then repaints the label alone and
// never lays the window out again (a label whose size may change asks its layout to be done
// anew at every text). A value longer still is drawn in a smaller font rather than cut.
inline void FixForValues(QLabel* label, const QString& widest) {
  if (auto* readout = qobject_cast<widgets::ReadoutLabel*>(label)) readout->SetShrinkToFit(true);
  const QFontMetrics metrics = label->fontMetrics();
  const int text =
      std::max(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(label->text()));
  label->setFixedSize(text + 2 * label->margin() + 4, label->sizeHint().height());
}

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
