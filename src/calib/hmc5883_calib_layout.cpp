// The calibration window's controls and their places.

#include <QLabel>
#include <QPushButton>

#include "calib/coverage_view.h"
#include "calib/hmc5883_calib.h"
#include "widgets/placement.h"

namespace tarvel::calib {
namespace {

using widgets::MakeFrame;
using widgets::MakeLabel;
using widgets::Place;

// Wide enough for the board's correction on one line with four-digit offsets.
constexpr int kWidth = 600;

QLabel* Text(QWidget* parent, const QString& text, int x, int y, int w, int h = 20) {
  QLabel* label = MakeLabel(parent, text, x, y, w, h);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

void hmc5883_calib::BuildControls() {
  setWindowTitle(QStringLiteral("HMC5883L 磁力计标定过程"));
  setFixedSize(kWidth, 672);

  Frame1 = MakeFrame(this, QStringLiteral("第一步"), 10, 8, kWidth - 20, 92);
  Text(Frame1, QStringLiteral("这一步将采集 磁力计X轴和Y轴的最大值和最小值"), 12, 22, 510);
  Text(Frame1, QStringLiteral("将模块水平放置，手动使模块绕Z轴 旋转360度，尽量多转几圈"), 12, 44,
       510);
  Text(Frame1, QStringLiteral("旋转期间仍要保持模块水平放置，也就是Z轴与水平面垂直"), 12, 66, 510);

  Frame2 = MakeFrame(this, QStringLiteral("第二步"), 10, 104, kWidth - 20, 70);
  Text(Frame2, QStringLiteral("这一步将采集 磁力计Z轴的最大值和最小值"), 12, 22, 510);
  Text(Frame2,
       QStringLiteral("将模块的X轴与水平面垂直放置，手动使模块绕X轴 旋转360度，尽量多转几圈"), 12,
       44, 510);

  Label10 =
      Text(this,
           QStringLiteral("完成第一二步后，将模块以任意角度旋转。直到，以上所有值在旋转中不再改变"
                          "时，点击下面的 保存标定"),
           14, 180, kWidth - 28, 40);

  Frame3 = MakeFrame(this, QStringLiteral("当前值"), 10, 224, 400, 80);
  Label4 = MakeLabel(Frame3, QStringLiteral("min_hx:"), 14, 24, 120);
  Label5 = MakeLabel(Frame3, QStringLiteral("min_hy:"), 140, 24, 120);
  Label6 = MakeLabel(Frame3, QStringLiteral("min_hz:"), 266, 24, 120);
  Label7 = MakeLabel(Frame3, QStringLiteral("max_hx:"), 14, 50, 120);
  Label8 = MakeLabel(Frame3, QStringLiteral("max_hy:"), 140, 50, 120);
  Label9 = MakeLabel(Frame3, QStringLiteral("max_hz:"), 266, 50, 120);
  Command1 = Place(new QPushButton(QStringLiteral("保存标定"), this), kWidth - 135, 250, 120, 34);

  Frame4 = MakeFrame(this, QStringLiteral("标定质量"), 10, 312, kWidth - 20, 352);
  coverage_view = Place(new CoverageView(Frame4), 8, 22, 310, 170);
  coverage_label = Text(Frame4, QString(), 326, 26, kWidth - 366, 40);
  next_step_label = Text(Frame4, QString(), 326, 70, kWidth - 366, 84);
  Command2 = Place(new QPushButton(QStringLiteral("保存样本"), Frame4), 326, 158, 110, 30);
  stage_label = Text(Frame4, QString(), 12, 198, kWidth - 44, 38);
  fit_label = Text(Frame4, QString(), 12, 238, kWidth - 44, 60);
  board_label = Text(Frame4, QString(), 12, 300, kWidth - 44, 44);
}

}  // namespace tarvel::calib
