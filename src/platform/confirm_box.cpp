/*
 * Asks a yes/no question in a modal question box and answers true only when the user clicks the
 * yes button.
 */
#include "platform/confirm_box.h"

#include <QMessageBox>
#include <QPushButton>

namespace tarvel::platform {

bool DialogConfirmBox::Ask(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent_);
  QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
  box.setDefaultButton(no);
  box.exec();
  // Any other way of closing the box answers false.
  return box.clickedButton() == yes;
}

}  // namespace tarvel::platform
