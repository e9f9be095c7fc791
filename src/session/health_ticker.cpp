/*
 * Wraps a LinkHealth with a clock and a line source, and emits its snapshot on every one-second
 * tick and on Reset.
 */
#include "session/health_ticker.h"

namespace tarvel::session {

HealthTicker::HealthTicker(station::LinkHealth& health, std::function<station::Nanos()> now,
                           std::function<serial::LineSettings()> line, QObject* parent)
    : QObject(parent), health_(health), now_(std::move(now)), line_(std::move(line)) {
  tick_.setObjectName(QStringLiteral("Timer_status"));
  connect(&tick_, &platform::Timer::tick, this, &HealthTicker::Tick);
}

void HealthTicker::Start() {
  tick_.SetEnabled(true);
}

station::LinkHealthSnapshot HealthTicker::Snapshot() const {
  return health_.Snapshot(now_(), line_());
}

void HealthTicker::Reset() {
  health_.Reset();
  // Emitted at once, so subscribers see the zeroed counts without waiting up to a second.
  Tick();
}

void HealthTicker::Tick() {
  emit checked(Snapshot());
}

}  // namespace tarvel::session
