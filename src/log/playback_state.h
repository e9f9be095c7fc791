#pragma once
// What a playback bar shows of a playback, read by the bar on its own tick.

#include <QString>
#include <cstdint>
#include <optional>

namespace tarvel::csvlog {

struct PlaybackState {
  bool active = false;        // something is open for playing
  QString file;               // its path
  std::int64_t position = 0;  // where it stands: the row shown last, or milliseconds
  std::int64_t reach = 0;     // how far the slider reaches (rows indexed, or the length)
  QString where;              // the position as the bar shows it ("第 3 行 / 共 90 行")
  bool paused = false;
  double speed = 1;
  std::optional<double> loading;  // 0..1 while the file is being read: nothing can be played
};

}  // namespace tarvel::csvlog
