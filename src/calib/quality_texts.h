#pragma once
// The quality panel's texts for one analysis of the session's samples: coverage, next step,
// fit stage with the reason a fuller one is refused, the fit itself, and what the board's own
// min/max correction from its extremes would leave as heading error on a level board.

#include <QString>
#include <optional>

#include "magfit/analysis.h"
#include "station/records.h"

namespace tarvel::calib {

struct QualityTexts {
  QString coverage;
  QString next_step;
  QString stage;
  QString fit;
  QString board;
};

// `dip_deg` is the field's dip below the horizon if known (from the accelerometer).
QualityTexts DescribeQuality(const magfit::Analysis& analysis, const station::MagExtremes& board,
                             std::optional<double> dip_deg);

}  // namespace tarvel::calib
