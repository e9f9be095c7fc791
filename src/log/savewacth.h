#pragma once
// savewacth: the chooser of the record kind, shown before a recording's file is asked for.
// Ticking a box chooses that kind (1 attitude, 2 sensor, 3 combined) and unloads the chooser;
// closing it without a tick (the close box, or Esc) starts nothing.

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;

namespace tarvel::csvlog {

class savewacth : public QWidget {
  Q_OBJECT

 public:
  // `choose` starts the recording of the ticked kind (it asks for the file).
  explicit savewacth(std::function<void(int kind)> choose, QWidget* parent = nullptr);

  void Check_Click(int kind);  // Check1..Check3 ticked

  QLabel* Label1;     // what to do
  QCheckBox* Check1;  // attitude rows
  QCheckBox* Check2;  // sensor rows
  QCheckBox* Check3;  // combined rows

 private:
  std::function<void(int)> choose_;
};

}  // namespace tarvel::csvlog
