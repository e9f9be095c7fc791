#pragma once
// CsvPlayer: the playback of a CSV log into the displays. It owns the file being played, the
// playback timer (Timer5: a row every 50 ms at 1x), pause, speed, jumps and single steps, and
// the end of the playback. Each played row goes out once, decoded into the texts and values of
// each display (rowPlayed); the main window shows it through the same entry points as the live
// refresh. Lines for the message log go to `post`. Nothing here knows a window.

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "log/playback.h"
#include "log/playback_state.h"
#include "platform/timer.h"

namespace tarvel::csvlog {

// One played row as the displays show it.
struct PlayedRow {
  std::int32_t number = 0;  // the playback's tick count: "正在回放 第N帧"
  bool at_end = false;      // the tick met the end of the file: nothing else is set
  bool has_attitude = false;
  bool has_sensors = false;
  // yaw, roll, pitch, altitude, temperature, pressure in Pa: the texts as recorded, and the
  // numbers they begin with.
  std::array<QString, 6> attitude_texts;
  std::array<double, 6> attitude_values{};
  // acc_x .. mag_z.
  std::array<QString, 9> sensor_texts;
  std::array<double, 9> sensor_values{};
  QString time;  // the recorded time
};

class CsvPlayer : public QObject {
  Q_OBJECT

 public:
  // `post` writes a line to the message log.
  explicit CsvPlayer(std::function<void(const QString&)> post, QObject* parent = nullptr);

  // Opens the log the user chose and starts playing it, saying so in the log. A file that
  // cannot be opened leaves a playback in progress as it was; a file without a usable title is
  // refused and ends it. False when nothing plays.
  bool Open(const std::filesystem::path& file);
  // Ends the playback (nothing happens when none runs).
  void Stop();

  // The playback bar's requests.
  void Pause(bool paused);
  void SetSpeed(double speed);       // 0.25 .. 16, 1 = a row every 50 ms
  void JumpToRow(std::int64_t row);  // 1 ..
  void StepRow(int rows);            // +1 or -1, while paused

  // Plays the row(s) of one tick.
  void Timer5_Tick();

  bool active() const { return file_.is_open(); }
  bool paused() const { return paused_; }
  double speed() const { return speed_; }
  std::int32_t position() const { return play_line_count_; }  // rows played (ticks)
  const PlaybackFile& file() const { return file_; }
  PlaybackFile& file() { return file_; }
  // What the playback bar shows.
  PlaybackState State() const;

  platform::Timer Timer5{50};

 signals:
  void rowPlayed(const tarvel::csvlog::PlayedRow& row);
  void runningChanged(bool running);  // a playback started (true) or ended (false)

 private:
  void PlayNextRow();
  void ApplyPace();
  QString Text(const std::string& bytes) const;

  std::function<void(const QString&)> post_;
  PlaybackFile file_;
  std::int32_t play_line_count_ = 0;
  bool paused_ = false;
  double speed_ = 1;
};

}  // namespace tarvel::csvlog
