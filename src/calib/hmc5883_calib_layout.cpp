// The calibration window's controls and their layout. The guidance and the quality panel are
// sentences whose length depends on the state of the calibration and whose width on the font
// and the screen's scale: they are word-wrapped labels in Qt layouts, so every line is shown
// whole, and the window grows to its content as far as its screen allows; beyond that its
// content scrolls.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "calib/coverage_view.h"
#include "calib/hmc5883_calib.h"
#include "widgets/frame_box.h"
#include "widgets/readout_label.h"

namespace tarvel::calib {
namespace {

// Wide enough for the board's correction on one line with four-digit offsets.
constexpr int kWidth = 600;
// Room a title bar and borders take before the window manager has framed the window.
constexpr int kFrameAllowance = 40;
// The widest extreme a read-out shows (the board sends 16-bit values).
constexpr const char* kWidestExtreme = "max_hx:-32768";

// A sentence of guidance or of the quality panel: wrapped at the label's width, never cut.
QLabel* Text(const QString& text = QString()) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// A live read-out of the extremes, sized once for the widest value: a read-out whose size
// follows its text would lay the window out again on every tick.
QLabel* Extreme(const QString& text) {
  auto* label = new widgets::ReadoutLabel(text);
  label->setTextFormat(Qt::PlainText);
  const QFontMetrics metrics(label->font());
  label->setFixedSize(
      metrics.horizontalAdvance(QLatin1String(kWidestExtreme)) + metrics.averageCharWidth(),
      metrics.height() + 4);
  return label;
}

widgets::FrameBox* Frame(const QString& caption, QLayout* contents) {
  auto* frame = new widgets::FrameBox(caption);
  contents->setContentsMargins(10, 4, 10, 6);  // the window fits a laptop's screen at 150 %
  frame->setLayout(contents);
  return frame;
}

QVBoxLayout* Column(std::initializer_list<QWidget*> widgets) {
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  for (QWidget* w : widgets)
    column->addWidget(w);
  return column;
}

}  // namespace

void hmc5883_calib::BuildControls() {
  setWindowTitle(QStringLiteral("HMC5883L 磁力计标定过程"));

  Frame1 =
      Frame(QStringLiteral("第一步"),
            Column({Text(QStringLiteral("这一步将采集 磁力计X轴和Y轴的最大值和最小值")),
                    Text(QStringLiteral("将模块水平放置，手动使模块绕Z轴 旋转360度，尽量多转几圈")),
                    Text(QStringLiteral("旋转期间仍要保持模块水平放置，也就是Z轴与水平面垂直"))}));
  Frame2 = Frame(QStringLiteral("第二步"),
                 Column({Text(QStringLiteral("这一步将采集 磁力计Z轴的最大值和最小值")),
                         Text(QStringLiteral("将模块的X轴与水平面垂直放置，手动使模块绕X轴 "
                                             "旋转360度，尽量多转几圈"))}));
  Label10 = Text(QStringLiteral(
      "完成第一二步后，将模块以任意角度旋转。直到，以上所有值在旋转中不再改变时，点击下面的 "
      "保存标定"));

  auto* extremes = new QGridLayout;
  extremes->setHorizontalSpacing(12);
  QLabel** const readouts[] = {&Label4, &Label5, &Label6, &Label7, &Label8, &Label9};
  const char* const names[] = {"min_hx:", "min_hy:", "min_hz:", "max_hx:", "max_hy:", "max_hz:"};
  for (int i = 0; i < 6; ++i) {
    *readouts[i] = Extreme(QLatin1String(names[i]));
    extremes->addWidget(*readouts[i], i / 3, i % 3);
  }
  Frame3 = Frame(QStringLiteral("当前值"), extremes);
  Command1 = new QPushButton(QStringLiteral("保存标定"));
  Command1->setMinimumSize(120, 34);
  auto* current = new QHBoxLayout;
  current->addWidget(Frame3);
  current->addStretch();
  current->addWidget(Command1);

  coverage_view = new CoverageView;
  coverage_view->setFixedSize(310, 170);
  coverage_label = Text();
  next_step_label = Text();
  Command2 = new QPushButton(QStringLiteral("保存样本"));
  Command2->setMinimumSize(110, 30);
  auto* beside_view = Column({coverage_label, next_step_label});
  beside_view->setSpacing(6);
  beside_view->addStretch();
  beside_view->addWidget(Command2, 0, Qt::AlignLeft);
  stage_label = Text();
  fit_label = Text();
  board_label = Text();
  auto* quality = new QGridLayout;
  quality->setVerticalSpacing(6);
  quality->addWidget(coverage_view, 0, 0, Qt::AlignTop);
  quality->addLayout(beside_view, 0, 1);
  quality->setColumnStretch(1, 1);
  quality->addWidget(stage_label, 1, 0, 1, 2);
  quality->addWidget(fit_label, 2, 0, 1, 2);
  quality->addWidget(board_label, 3, 0, 1, 2);
  Frame4 = Frame(QStringLiteral("标定质量"), quality);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(10, 6, 10, 6);
  column->setSpacing(4);
  column->addWidget(Frame1);
  column->addWidget(Frame2);
  column->addWidget(Label10);
  column->addLayout(current);
  column->addWidget(Frame4);
  column->addStretch();

  scroll_area_ = new QScrollArea;
  scroll_area_->setFrameShape(QFrame::NoFrame);
  scroll_area_->setWidgetResizable(true);
  scroll_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_area_->setWidget(content);
  auto* window = new QVBoxLayout(this);
  window->setContentsMargins(0, 0, 0, 0);
  window->addWidget(scroll_area_);
  setMinimumWidth(std::max(kWidth, content->minimumSizeHint().width()));
  resize(minimumWidth(), 0);  // as tall as its texts: see GrowToContent
}

void hmc5883_calib::GrowToContent() {
  // The frames lay their texts out now, not when their posted requests come: the content's
  // height is read from them at once.
  for (widgets::FrameBox* frame : {Frame1, Frame2, Frame3, Frame4})
    frame->layout()->activate();
  // The scroll area fills the window (no margins, no frame): unscrolled, the content is as
  // wide and as tall as the window.
  const int needed = scroll_area_->widget()->heightForWidth(width());
  int room = QWIDGETSIZE_MAX;
  if (const QScreen* screen = this->screen()) {
    // Whole on its screen below where it stands; one not shown yet may stand anywhere there.
    const QRect available = screen->availableGeometry();
    room = isVisible() ? available.bottom() + 1 - geometry().top() -
                             (frameGeometry().bottom() - geometry().bottom())
                       : available.height() - kFrameAllowance;
  }
  // Content that has to scroll keeps its width: the window widens by the scroll bar.
  const int scroll_bar = needed > room ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
  const QSize wanted(minimumWidth() + scroll_bar, std::min(needed, room));
  if (wanted.width() > width() || wanted.height() > height()) resize(wanted.expandedTo(size()));
}

}  // namespace tarvel::calib
