#pragma once
// "回放控制": the playback bar, a small window beside a running playback (a CSV log, by rows;
// a raw capture, by time). It shows the file and where the playback stands, and offers
// pause/resume, the speed, a slider to jump anywhere the playback can reach, and one step back
// or on while paused. It reads the playback's state through `state` and asks for changes
// through its signals; it never plays anything itself. While the file is being read it shows
// how far the reading has come, and offers nothing to play.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "log/playback_state.h"
#include "platform/timer.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace tarvel::csvlog {

// What differs between the kinds of playback.
struct PlaybackBarOptions {
  std::vector<std::pair<QString, double>> speeds;  // text and speed, in the list's order
  double initial_speed = 1;
  QString step_back, step_next;  // the step buttons
  std::int64_t first = 1;        // the slider's first position
};
// A CSV log: 0.25× to 16×, a row at a time.
PlaybackBarOptions CsvPlaybackOptions();
// A raw capture: 0.1× to 100× or as fast as the station takes it, a frame at a time, by time.
PlaybackBarOptions ReplayPlaybackOptions();
// Where the bar stands while its file is read: "正在载入… 37%" for a share of 0.37.
QString LoadingText(double share);

class PlaybackBar : public QWidget {
  Q_OBJECT

 public:
  PlaybackBar(std::function<PlaybackState()> state, const PlaybackBarOptions& options,
              QWidget* parent = nullptr);

  // Reads the state again and shows it (also on its own 200 ms tick).
  void Refresh();

  QLabel* file_label;         // the file's name
  QLabel* row_label;          // where the playback stands
  QPushButton* pause_button;  // "暂停" / "继续"
  QComboBox* speed_list;      // the speeds
  QSlider* row_slider;        // jump
  QPushButton* back_button;   // one step back
  QPushButton* next_button;   // one step on
  platform::Timer refresh_timer{200};

 signals:
  void pauseRequested(bool paused);
  void speedChosen(double speed);
  void jumpRequested(qint64 row);
  void stepRequested(int rows);
  // The bar was closed (by its close box, or by its owner); the owner decides what follows.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::function<PlaybackState()> state_;
  bool refreshing_ = false;  // the slider is being set by Refresh, not by the user
};

}  // namespace tarvel::csvlog
