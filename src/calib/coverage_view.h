#pragma once
// CoverageView: the 80 cells of the field sphere on two discs, the upper hemisphere (Z+) seen
// from above and the lower one (Z-) seen from below, both in an equal-area projection so every
// cell has the same area on screen. Filled cells are green; empty ones are left pale with a
// red outline, so the gaps stand out.

#include <QWidget>
#include <array>

#include "magfit/coverage.h"

namespace tarvel::calib {

class CoverageView : public QWidget {
  Q_OBJECT

 public:
  explicit CoverageView(QWidget* parent = nullptr);

  void SetCoverage(const magfit::Coverage& coverage);
  const magfit::Coverage& coverage() const { return coverage_; }

  QSize sizeHint() const override { return {300, 160}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  magfit::Coverage coverage_;
};

}  // namespace tarvel::calib
