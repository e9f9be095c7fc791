/*
 * Builds the fixed-size help window from three plain-text labels and two buttons, each placed at
 * fixed pixel coordinates by widgets::Place and kept in a public member.
 */
#include "big3d/dialog.h"

#include <QLabel>
#include <QPushButton>

#include "widgets/placement.h"

namespace tarvel::big3d {

using widgets::Place;

// Qt::Window makes it a top-level window even when it is given a parent.
Dialog::Dialog(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("创建3D模型失败"));
  setFixedSize(480, 170);
  Label1 = Place(
      new QLabel(QStringLiteral("程序无法启动 OpenGL 2.1 或更高版本，3D显示窗口不能绘制模型。"),
                 this),
      16, 14, 448, 40);
  Label1->setWordWrap(true);
  Label2 = Place(
      new QLabel(QStringLiteral("1.请更新显卡驱动程序，使其支持 OpenGL 2.1 或更高版本"), this), 16,
      60, 448, 22);
  Label3 = Place(new QLabel(QStringLiteral("2.更新后重新启动本程序，再打开3D显示窗口"), this), 16,
                 86, 448, 22);
  // Plain text stops a label from interpreting its text as rich text.
  for (QLabel* label : {Label1, Label2, Label3})
    label->setTextFormat(Qt::PlainText);
  // No signals are connected to either button here.
  OKButton = Place(new QPushButton(QStringLiteral("确定"), this), 280, 124, 81, 30);
  CancelButton = Place(new QPushButton(QStringLiteral("取消"), this), 376, 124, 81, 30);
}

}  // namespace tarvel::big3d
