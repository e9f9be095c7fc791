#pragma once
// Dialog1, the confirmation in front of a magnetometer calibration: once started, the board
// collects extremes until it is told to save. "开始" runs the accept action (send the start
// command, show the calibration window) and hides the window; "取消" only hides it.

#include <functional>

#include "widgets/confirm_window.h"

class QLabel;

namespace tarvel::calib {

class Dialog1 : public widgets::ConfirmWindow {
  Q_OBJECT

 public:
  explicit Dialog1(std::function<void()> on_accept, QWidget* parent = nullptr);

  void OKButton_Click() { Accept(); }
  void CancelButton_Click() { Cancel(); }

  QLabel* const Label2;                             // "特别说明"
  QLabel* const Label3;                             // what the board does by itself
  QPushButton* const OKButton = accept_button;      // "开始"
  QPushButton* const CancelButton = cancel_button;  // "取消"
};

}  // namespace tarvel::calib
