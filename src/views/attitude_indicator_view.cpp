#include "views/attitude_indicator_view.h"

#include <QPainter>
#include <utility>

#include "views/attitude_indicator.h"

namespace tarvel::views {
namespace {

const QColor kStaleVeil(255, 255, 255, 110);

}  // namespace

AttitudeIndicatorView::AttitudeIndicatorView(QWidget* parent) : QWidget(parent) {
  setFixedSize(kPiczitaiSize);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void AttitudeIndicatorView::SetImage(QImage image) {
  image_ = std::move(image);
  update();
}

void AttitudeIndicatorView::SetStale(bool stale) {
  if (stale == stale_) return;
  stale_ = stale;
  update();
}

void AttitudeIndicatorView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kHorizonBackground);
  if (!stale_) {
    painter.drawImage(0, 0, image_);
    return;
  }
  // Grey levels keep the horizon and the ladder readable; the light veil fades them as a
  // disabled control looks. A picture this small converts in microseconds, and a stale view
  // is repainted rarely (its frames have stopped).
  if (!image_.isNull()) painter.drawImage(0, 0, image_.convertToFormat(QImage::Format_Grayscale8));
  painter.fillRect(rect(), kStaleVeil);
}

}  // namespace tarvel::views
