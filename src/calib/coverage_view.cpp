#include "calib/coverage_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel::calib {
namespace {

constexpr double kRadToDeg = 180 / std::numbers::pi;
const QColor kFilled(60, 170, 80);
const QColor kEmpty(238, 238, 238);
const QColor kEmptyEdge(210, 40, 40);

// Lambert azimuthal equal-area distance from the pole of a hemisphere, 0..sqrt(2).
double PolarDistance(double z, bool upper) {
  return std::sqrt(std::max(0.0, 2 * (1 - (upper ? z : -z))));
}

// One cell as an annular sector of the disc centred on `centre` with `scale` pixels per unit.
// Seen from below, the lower disc is mirrored left to right of the upper one's y.
QPainterPath CellPath(int cell, QPointF centre, double scale, bool upper) {
  const magfit::CellBounds b = magfit::BoundsOf(cell);
  double r1 = PolarDistance(b.z_low, upper) * scale, r2 = PolarDistance(b.z_high, upper) * scale;
  if (r1 > r2) std::swap(r1, r2);
  // Qt's angles run counter-clockwise on screen; seen from above, x right and y up.
  double start = b.lon_low * kRadToDeg, span = (b.lon_high - b.lon_low) * kRadToDeg;
  if (!upper) {
    start = -start - span;  // seen from below, y points down
  }
  QPainterPath path;
  const QRectF outer(centre.x() - r2, centre.y() - r2, 2 * r2, 2 * r2);
  path.arcMoveTo(outer, start);
  path.arcTo(outer, start, span);
  if (r1 > 0.5) {
    const QRectF inner(centre.x() - r1, centre.y() - r1, 2 * r1, 2 * r1);
    path.arcTo(inner, start + span, -span);
  } else {
    path.lineTo(centre);
  }
  path.closeSubpath();
  return path;
}

}  // namespace

CoverageView::CoverageView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CoverageView::SetCoverage(const magfit::Coverage& coverage) {
  if (coverage.counts == coverage_.counts) return;
  coverage_ = coverage;
  update();
}

void CoverageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  p.setRenderHint(QPainter::Antialiasing);
  const double label_h = 18;
  const double disc = std::min(width() / 2.0 - 10, height() - label_h - 6);
  const double scale = disc / 2 / std::numbers::sqrt2;
  for (const bool upper : {true, false}) {
    const QPointF centre(upper ? width() / 4.0 : 3 * width() / 4.0, label_h + 2 + disc / 2);
    for (int cell = 0; cell < magfit::kCellCount; ++cell) {
      const magfit::CellBounds b = magfit::BoundsOf(cell);
      if (upper ? b.z_high <= 0 : b.z_low >= 0) continue;
      const bool filled = coverage_.counts[static_cast<std::size_t>(cell)] > 0;
      p.setBrush(filled ? kFilled : kEmpty);
      p.setPen(QPen(filled ? kFilled.darker(140) : kEmptyEdge, filled ? 0.8 : 1.4));
      p.drawPath(CellPath(cell, centre, scale, upper));
    }
    p.setPen(palette().windowText().color());
    p.drawText(QRectF(centre.x() - disc / 2, 0, disc, label_h), Qt::AlignCenter,
               upper ? QStringLiteral("上半球 Z+（俯视）") : QStringLiteral("下半球 Z−（仰视）"));
    // +X to the right on both discs.
    p.drawText(QPointF(centre.x() + disc / 2 - 2, centre.y() + 4), QStringLiteral("X"));
  }
}

}  // namespace tarvel::calib
