#include "views/attitude_indicator_view.h"

#include <QByteArray>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "format/lenient_number.h"
#include "views/attitude_indicator.h"

namespace tarvel::views {
namespace {

const QColor kStaleVeil(255, 255, 255, 110);

// Only ASCII can be part of a number; anything else ends it wherever it stands.
double ReadAngle(const QString& text) {
  const QByteArray latin = text.toLatin1();
  return format::ParseLeadingNumber(std::string_view(latin.constData(), latin.size()));
}

double Fit(QSize view) {
  return std::min(view.width() / double{kPiczitaiSize.width()},
                  view.height() / double{kPiczitaiSize.height()});
}

}  // namespace

AttitudeIndicatorView::AttitudeIndicatorView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(kPiczitaiSize);
}

QSize AttitudeIndicatorView::sizeHint() const {
  return kPiczitaiSize;
}

QSize AttitudeIndicatorView::minimumSizeHint() const {
  return kPiczitaiSize;
}

void AttitudeIndicatorView::SetAttitude(const QString& roll_text, const QString& pitch_text) {
  if (has_attitude_ && roll_text == roll_text_ && pitch_text == pitch_text_) return;
  roll_text_ = roll_text;
  pitch_text_ = pitch_text;
  // Texts that differ only below the picture's resolution ("12.3", "12.4") draw the same.
  const std::int16_t turn = TurnAngle(ReadAngle(roll_text));
  const std::int32_t src_top = SourceTop(ReadAngle(pitch_text));
  const bool same = has_attitude_ && turn == turn_ && src_top == src_top_;
  has_attitude_ = true;
  turn_ = turn;
  src_top_ = src_top;
  if (same) return;
  picture_ = QImage();
  grey_picture_ = QImage();
  update();
}

QImage AttitudeIndicatorView::Image() const {
  if (!has_attitude_) return {};
  return DrawAttitudeIndicator(roll_text_.toStdString(), pitch_text_.toStdString());
}

void AttitudeIndicatorView::SetStale(bool stale) {
  if (stale == stale_) return;
  stale_ = stale;
  update();
}

double AttitudeIndicatorView::PictureScale() const {
  return std::min(Fit(size()) * devicePixelRatioF(), kMaxHorizonScale);
}

QRectF AttitudeIndicatorView::PictureRect() const {
  const double dpr = devicePixelRatioF();
  // Whole device pixels, so that the picture's pixels land on the screen's one for one.
  const QSizeF pixels = QSizeF(kPiczitaiSize) * Fit(size()) * dpr;
  const QSizeF device(std::round(pixels.width()), std::round(pixels.height()));
  // A picture rounded a pixel larger than the view starts at its edge rather than outside it.
  const QPointF corner(std::max(0.0, std::floor((width() * dpr - device.width()) / 2)),
                       std::max(0.0, std::floor((height() * dpr - device.height()) / 2)));
  return {corner / dpr, device / dpr};
}

const QImage& AttitudeIndicatorView::CurrentPicture() {
  if (!has_attitude_) return picture_;  // null: the background alone
  const double scale = PictureScale();
  if (picture_.isNull() || picture_.devicePixelRatio() != scale) {
    picture_ = DrawAttitudeIndicator(roll_text_.toStdString(), pitch_text_.toStdString(),
                                     kPiczitaiSize, scale);
    grey_picture_ = QImage();
  }
  return picture_;
}

void AttitudeIndicatorView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kHorizonBackground);
  const QImage& picture = CurrentPicture();
  const QRectF where = PictureRect();
  // Enlarged only beyond kMaxHorizonScale; smoothly then.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!stale_) {
    painter.drawImage(where, picture);
    return;
  }
  // Grey levels keep the horizon and the ladder readable; the light veil fades them as a
  // disabled control looks. A stale view is repainted rarely (its frames have stopped).
  if (!picture.isNull()) {
    if (grey_picture_.isNull()) grey_picture_ = picture.convertToFormat(QImage::Format_Grayscale8);
    painter.drawImage(where, grey_picture_);
  }
  painter.fillRect(rect(), kStaleVeil);
}

}  // namespace tarvel::views
