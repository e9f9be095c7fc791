#pragma once
// HealthTicker: the once-a-second look at the link's health, taken once for the whole program.
// The main window's status bar and stale read-outs, the console's stale read-outs and "链路状态"
// all subscribe to checked() and judge by the same snapshot.

#include <QObject>
#include <cstdint>
#include <functional>

#include "platform/timer.h"
#include "serial/line_settings.h"
#include "station/link_health.h"

namespace tarvel::session {

class HealthTicker : public QObject {
  Q_OBJECT

 public:
  // `now` is the clock the health's events are stamped with; `line` the line settings the
  // bytes come at (the port's line in use), which the load is worked out for. `health` must
  // outlive the ticker. It ticks once Start() was called (the end of the start-up).
  HealthTicker(station::LinkHealth& health, std::function<station::Nanos()> now,
               std::function<serial::LineSettings()> line, QObject* parent = nullptr);

  void Start();
  // The figures now (the status bar when the port opens or closes, a window being shown).
  station::LinkHealthSnapshot Snapshot() const;
  serial::LineSettings line() const { return line_(); }
  // Starts the counts afresh ("清零"); the new figures go out at once.
  void Reset();

 signals:
  void checked(const tarvel::station::LinkHealthSnapshot& health);

 private:
  void Tick();

  station::LinkHealth& health_;
  std::function<station::Nanos()> now_;
  std::function<serial::LineSettings()> line_;
  platform::Timer tick_{1000, this};  // Timer_status
};

// Greys `readouts` (anything with Judge(stale, frames), e.g. widgets::StaleReadouts) while the
// ticker's health calls frames of `type` stale (quiet for more than three of their periods),
// once per quiet spell. `context` ends the connection.
template <class Readouts>
void GreyWhenStale(Readouts& readouts, HealthTicker& ticker, std::uint8_t type, QObject* context) {
  QObject::connect(&ticker, &HealthTicker::checked, context,
                   [&readouts, type](const station::LinkHealthSnapshot& health) {
                     if (const station::TypeHealth* t = station::FindType(health, type))
                       readouts.Judge(t->stale, t->frames);
                   });
}

}  // namespace tarvel::session
