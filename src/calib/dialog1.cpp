/*
 * Builds the confirmation shown before a magnetometer calibration: the base window gets its
 * caption, prompt, button labels and fixed geometry, and two plain-text labels add a note on what
 * the board does by itself.
 */
#include "calib/dialog1.h"

#include <QLabel>

namespace tarvel::calib {

Dialog1::Dialog1(std::function<void()> on_accept, QWidget* parent)
    : ConfirmWindow(
          {.caption = QStringLiteral("开始磁力计标定"),
           .text = QStringLiteral("你将要开始 Tarvel IMU 的磁力计标定，请务必按照程序的提示进行"),
           .accept_text = QStringLiteral("开始"),
           .cancel_text = QStringLiteral("取消"),
           .size = {440, 250},
           .text_place = {20, 15, 400, 40},
           .accept_place = {110, 200, 90, 30},
           .cancel_place = {240, 200, 90, 30}},
          std::move(on_accept), parent),
      Label2(new QLabel(QStringLiteral("特别说明"), this)),
      Label3(new QLabel(
          QStringLiteral("磁标定功能是半自动化的。一旦启动，TarvelIMU会在每个位置自动收集磁力计"
                         "数据。完成这项工作之后，模块将计算修正因子以补偿邻近磁场异常，并将修正"
                         "值储存在永久性存储器Flash中。"),
          this)) {
  // The labels fit between the prompt, which ends at y 55, and the buttons at y 200: Label2 takes
  // 65 to 85 and Label3 takes 88 to 188, wrapped at 400 pixels.
  Label2->setGeometry(20, 65, 400, 20);
  Label2->setTextFormat(Qt::PlainText);
  Label3->setGeometry(20, 88, 400, 100);
  Label3->setWordWrap(true);
  Label3->setTextFormat(Qt::PlainText);
}

}  // namespace tarvel::calib
