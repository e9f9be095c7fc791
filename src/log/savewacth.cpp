#include "log/savewacth.h"

#include <QCheckBox>
#include <QLabel>
#include <QShortcut>

namespace tarvel::csvlog {

savewacth::savewacth(std::function<void(int)> choose, QWidget* parent)
    : QWidget(parent, Qt::Window), choose_(std::move(choose)) {
  setWindowTitle(QStringLiteral("选择保存的帧类型"));
  setFixedSize(420, 170);
  Label1 = new QLabel(QStringLiteral("请选择要保存的数据帧类型，能且只能选择以下一种类型"), this);
  Label1->setGeometry(16, 12, 390, 24);
  const auto box = [this](const char* caption, int y, int kind) {
    auto* check = new QCheckBox(QString::fromUtf8(caption), this);
    check->setGeometry(32, y, 370, 26);
    check->setChecked(false);
    connect(check, &QCheckBox::clicked, this, [this, kind] { Check_Click(kind); });
    return check;
  };
  Check1 = box("姿态数据[偏航角,俯仰角,滚转角]", 48, 1);
  Check2 = box("传感器的ADC值[九轴数据]", 84, 2);
  Check3 = box("姿态数据+传感器ADC值", 120, 3);
  // Esc leaves without a choice, as the close box does: no recording starts.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);
}

void savewacth::Check_Click(int kind) {
  // The combined kind leaves the chooser up behind the file dialog, as it always has.
  if (kind != 3) hide();
  if (choose_) choose_(kind);
  close();
}

}  // namespace tarvel::csvlog
