#pragma once
// "回放控制": the playback bar, a small window beside a running log playback. It shows the
// file and the row, and offers pause/resume, the speed, a slider to jump to any row the index
// has reached, and one row back or on while paused. It reads the playback's state through
// `state` and asks for changes through its signals; it never plays anything itself.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/timer.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace tarvel::csvlog {

struct PlaybackState {
  bool active = false;  // a log is open for playing
  QString file;         // its path
  std::int64_t row = 0;         // rows played so far (the row shown last)
  std::int64_t rows_known = 0;  // rows the index has counted
  bool rows_complete = false;   // the index has seen the whole file
  bool paused = false;
  double speed = 1;
};

class PlaybackBar : public QWidget {
  Q_OBJECT

 public:
  explicit PlaybackBar(std::function<PlaybackState()> state, QWidget* parent = nullptr);

  // Reads the state again and shows it (also on its own 200 ms tick).
  void Refresh();

  QLabel* file_label;         // the file's name
  QLabel* row_label;          // "第 n 行 / 共 m 行"
  QPushButton* pause_button;  // "暂停" / "继续"
  QComboBox* speed_list;      // 0.25× .. 16×
  QSlider* row_slider;        // jump to a row
  QPushButton* back_button;   // "上一行"
  QPushButton* next_button;   // "下一行"
  platform::Timer refresh_timer{200};

 signals:
  void pauseRequested(bool paused);
  void speedChosen(double speed);
  void jumpRequested(qint64 row);
  void stepRequested(int rows);

 private:
  std::function<PlaybackState()> state_;
  bool refreshing_ = false;  // the slider is being set by Refresh, not by the user
};

}  // namespace tarvel::csvlog
