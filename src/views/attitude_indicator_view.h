#pragma once
// Shows a finished horizon picture (see DrawAttitudeIndicator) in the main window: a fixed
// 157 x 117 view that paints the last image it was given at its top-left corner. Until the first
// image arrives it shows the horizon background. Stale (SetStale: the attitude frames have
// stopped) it shows the picture faded and without colour, still readable but not taken for a
// live attitude.

#include <QImage>
#include <QWidget>

#include "widgets/greyable.h"

namespace tarvel::views {

class AttitudeIndicatorView : public QWidget, public widgets::Greyable {
  Q_OBJECT

 public:
  explicit AttitudeIndicatorView(QWidget* parent = nullptr);

  const QImage& Image() const { return image_; }
  void SetImage(QImage image);

  void SetStale(bool stale) override;
  bool stale() const { return stale_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  bool stale_ = false;
};

}  // namespace tarvel::views
