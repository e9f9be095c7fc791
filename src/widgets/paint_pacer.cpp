/*
 * Filters the window's UpdateRequest events. A request arriving at least one period after the last
 * paint passes through. A sooner request is swallowed, and a single-shot timer sends a fresh
 * request when the period ends.
 */
#include "widgets/paint_pacer.h"

#include <QCoreApplication>
#include <algorithm>
#include <QEvent>
#include <QWidget>

namespace tarvel::widgets {

PaintPacer::PaintPacer(QWidget& window, int period_ms)
    : QObject(&window), window_(window), period_ms_(period_ms) {
  release_.setSingleShot(true);
  release_.setTimerType(Qt::PreciseTimer);
  connect(&release_, &QTimer::timeout, this, &PaintPacer::Release);
  window_.installEventFilter(this);
}

bool PaintPacer::eventFilter(QObject* watched, QEvent* event) {
  // Release's own request must pass through here, or it would be held again.
  if (watched != &window_ || event->type() != QEvent::UpdateRequest || releasing_) return false;
  if (!since_paint_.isValid() || since_paint_.elapsed() >= period_ms_) {
    since_paint_.start();
    return false;  // paint now
  }
  // Held: Qt asks no more until this request has been handled, and Release hands it over.
  ++held_;
  if (!release_.isActive())
    release_.start(static_cast<int>(std::max<qint64>(1, period_ms_ - since_paint_.elapsed())));
  return true;
}

void PaintPacer::Release() {
  since_paint_.start();
  releasing_ = true;
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(&window_, &request);
  releasing_ = false;
}

}  // namespace tarvel::widgets
