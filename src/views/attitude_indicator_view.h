#pragma once
// The main window's artificial horizon: draws the picture of DrawAttitudeIndicator for the
// angle texts it is given (SetAttitude) at its own size and the screen's device pixel ratio.
//
//  - The picture keeps the design's proportions (kPiczitaiSize, also the size hints): it is
//    scaled to the largest size that fits the view and centred, the horizon background filling
//    the rest. It is drawn at the device pixels it covers, so it is as sharp at 200 % as at
//    100 %; beyond kMaxHorizonScale it is drawn at that scale and enlarged.
//  - The picture is drawn again only when the texts change what it shows (the rounded turn or
//    ladder row), the view's size or its device pixel ratio changed, and then only at the next
//    paint; a paint otherwise copies the kept picture. The live refresh may therefore call
//    SetAttitude with every tick.
//  - Until the first attitude arrives it shows the horizon background.
//  - Stale (SetStale: the attitude frames have stopped) it shows the picture faded and without
//    colour, still readable but not taken for a live attitude.

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "widgets/greyable.h"

namespace tarvel::views {

class AttitudeIndicatorView : public QWidget, public widgets::Greyable {
  Q_OBJECT

 public:
  explicit AttitudeIndicatorView(QWidget* parent = nullptr);

  // The angle texts as DrawAttitudeIndicator reads them (roll_text is the text of -roll).
  void SetAttitude(const QString& roll_text, const QString& pitch_text);

  // The picture at the design size and one pixel per view pixel, as DrawAttitudeIndicator draws
  // it for the last texts; null before any.
  QImage Image() const;
  // Where the picture lies in the view.
  QRectF PictureRect() const;
  // The picture as the last paint drew it (device pixels); a new picture has a new cacheKey().
  const QImage& Picture() const { return picture_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  void SetStale(bool stale) override;
  bool stale() const { return stale_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Image pixels per view pixel of the picture at the view's size and device pixel ratio.
  double PictureScale() const;
  const QImage& CurrentPicture();

  QString roll_text_;
  QString pitch_text_;
  bool has_attitude_ = false;
  std::int16_t turn_ = 0;  // what the picture shows of the texts (see horizon_geometry.h)
  std::int32_t src_top_ = 0;
  QImage picture_;       // drawn for the texts; null when it must be drawn again
  QImage grey_picture_;  // picture_ without colour, made when first shown stale
  bool stale_ = false;
};

}  // namespace tarvel::views
