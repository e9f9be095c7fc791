#pragma once
// Dialog: the help window the 3D attitude window shows when it cannot start OpenGL. Its
// buttons do nothing; it closes with its close box.

#include <QWidget>

class QLabel;
class QPushButton;

namespace tarvel::big3d {

class Dialog : public QWidget {
  Q_OBJECT

 public:
  explicit Dialog(QWidget* parent = nullptr);

  QLabel* Label1;             // what failed
  QLabel* Label2;             // first step to take
  QLabel* Label3;             // second step to take
  QPushButton* OKButton;      // "确定"
  QPushButton* CancelButton;  // "取消"
};

}  // namespace tarvel::big3d
