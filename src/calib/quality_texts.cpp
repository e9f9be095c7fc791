/*
 * Turns one analysis and the board's six extremes into the quality panel's five strings.
 * DescribeQuality writes the coverage, next step, stage and fit texts straight from the Analysis.
 * BoardText derives the board's own min/max correction from the extremes and, once a fit exists,
 * the worst level heading error that correction leaves against the fit.
 */
#include "calib/quality_texts.h"

#include "magfit/coverage.h"
#include "widgets/number_texts.h"

namespace tarvel::calib {
namespace {

using widgets::Fixed;

QString Triple(const magfit::Vec3& v, int decimals) {
  return QStringLiteral("X %1  Y %2  Z %3")
      .arg(Fixed(v.x, decimals), Fixed(v.y, decimals), Fixed(v.z, decimals));
}

// Row-major: element 3*r+c, rows joined by "; ", so an identity matrix reads "[1.000 0.000 0.000;
// 0.000 1.000 0.000; 0.000 0.000 1.000]".
QString MatrixText(const magfit::Mat3& m) {
  QString rows;
  for (int r = 0; r < 3; ++r) {
    if (r) rows += QStringLiteral("; ");
    for (int c = 0; c < 3; ++c) {
      if (c) rows += QLatin1Char(' ');
      rows += Fixed(m[static_cast<std::size_t>(3 * r + c)], 3);
    }
  }
  return QStringLiteral("[") + rows + QStringLiteral("]");
}

QString BoardText(const magfit::Analysis& a, const station::MagExtremes& e,
                  std::optional<double> dip_deg) {
  const auto board =
      magfit::MinMaxFromExtremes({e.max_hx, e.max_hy, e.max_hz}, {e.min_hx, e.min_hy, e.min_hz});
  // Without a usable min/max pair, neither offset nor error can be given.
  if (!board) return QStringLiteral("板载最小/最大值修正：极值还没有张开，无法估计");
  QString text = QStringLiteral("板载最小/最大值修正：偏移 ") + Triple(board->offset, 1) +
                 QStringLiteral("，比例 ") + Triple(board->scale, 3);
  if (!a.fit) return text + QStringLiteral("\n水平航向最大误差：等待拟合");
  // An unknown dip is estimated as 0°, and the text appended below says so instead of printing a
  // dip.
  const double dip = dip_deg.value_or(0);
  text += QStringLiteral("\n水平航向最大误差：") +
          Fixed(magfit::WorstLevelHeadingError(*a.fit, *board, dip), 1) + QStringLiteral("°");
  text += dip_deg ? QStringLiteral("（磁倾角 ") + Fixed(dip, 0) + QStringLiteral("°）")
                  : QStringLiteral("（磁倾角未知，按0°估计）");
  return text;
}

}  // namespace

QualityTexts DescribeQuality(const magfit::Analysis& a, const station::MagExtremes& board,
                             std::optional<double> dip_deg) {
  QualityTexts t;
  // Without known directions the samples cannot be placed in cells, so no percentage is shown,
  // only the sample count.
  if (a.directions_known) {
    t.coverage = QStringLiteral("覆盖率：%1%（%2/%3格），样本 %4 个")
                     .arg(Fixed(a.coverage.percent(), 0))
                     .arg(a.coverage.filled)
                     .arg(magfit::kCellCount)
                     .arg(a.samples);
  } else {
    t.coverage = QStringLiteral("覆盖率：只绕一个轴转过，还看不出样本在球面上的位置，样本 %1 个")
                     .arg(a.samples);
  }
  // No fit means rotation has not begun usefully, so the first guided step is named; a fit with no
  // next step means every region is covered.
  if (!a.fit)
    t.next_step = QStringLiteral("下一步：第一步：模块水平放置，绕Z轴旋转");
  else if (a.next_step.empty())
    t.next_step = QStringLiteral("下一步：各方向都已覆盖，可以点击 保存标定");
  else
    t.next_step = QStringLiteral("下一步：") + QString::fromStdString(a.next_step) +
                  QStringLiteral("（最大空白区 %1 格）").arg(a.largest_gap);
  // Without a fit the stage is kNone; any reason a fuller stage was refused follows after "；".
  const magfit::Stage stage = a.fit ? a.fit->stage : magfit::Stage::kNone;
  t.stage = QStringLiteral("拟合阶段：") + QString::fromStdString(magfit::StageText(stage));
  if (!a.reason.empty()) t.stage += QStringLiteral("；") + QString::fromStdString(a.reason);
  if (a.fit) {
    t.fit = QStringLiteral("硬铁偏移：") + Triple(a.fit->offset, 1) +
            QStringLiteral("\n软铁矩阵：") + MatrixText(a.fit->matrix) +
            QStringLiteral("\n场半径：") + Fixed(a.fit->radius, 1) + QStringLiteral("  残差RMS：") +
            Fixed(a.fit->rms_pct, 2) + QStringLiteral("%");
  } else {
    t.fit = QStringLiteral("硬铁偏移：—\n软铁矩阵：—\n场半径：—  残差RMS：—");
  }
  t.board = BoardText(a, board, dip_deg);
  return t;
}

}  // namespace tarvel::calib
