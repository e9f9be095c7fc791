#pragma once
// The player's file: the title read at opening, the rows one at a time, and an index of where
// the rows start, built by a background thread so that opening never waits for a long file.
// Rows are counted from 1 for the line after the title (the resolution line); the index keeps
// the start of every 16th row, so a jump reads at most 15 rows to land. Plain C++.
//
// Also the pace of a playback: 50 ms a row at 1x, and the speeds of the playback bar.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log/line_scanner.h"
#include "log/play_line.h"

namespace tarvel::csvlog {

// How a speed is played: a tick every `interval_ms`, `rows_per_tick` rows each.
struct Pace {
  int interval_ms = 50;
  int rows_per_tick = 1;
};
// 0.25x .. 16x; faster than 2x plays several rows a tick rather than ticking faster than 25 ms.
Pace PaceOf(double speed);
inline constexpr double kSpeeds[] = {0.25, 0.5, 1, 2, 4, 8, 16};

class PlaybackFile {
 public:
  static constexpr std::int64_t kIndexStep = 16;

  PlaybackFile() = default;
  ~PlaybackFile();
  PlaybackFile(const PlaybackFile&) = delete;
  PlaybackFile& operator=(const PlaybackFile&) = delete;

  // Opens `path`, reads its title and starts indexing. False, with the reason, when it cannot
  // be opened; an earlier file stays open then.
  bool Open(const std::filesystem::path& path, std::string* error);
  void Close();
  bool is_open() const { return rows_.is_open(); }

  const std::filesystem::path& path() const { return path_; }
  TextEncoding encoding() const { return encoding_.encoding; }
  // The index of the title's last field (-1 for an empty file).
  int play_field_max() const { return play_field_max_; }

  // The next row into `line`; false at the end of the file.
  bool ReadRow(std::string* line);
  // The row ReadRow gives next.
  std::int64_t next_row() const { return next_row_; }

  // Goes to `row` (1 ..) so ReadRow gives it next; false while the index has not reached it or
  // when the file has no such row.
  bool SeekRow(std::int64_t row);
  // Rows found by the index so far, and whether it has seen the whole file.
  std::int64_t rows_indexed() const { return rows_indexed_.load(std::memory_order_acquire); }
  bool index_done() const { return index_done_.load(std::memory_order_acquire); }
  // Blocks until the index is complete (tests and tools).
  void WaitForIndex();

 private:
  void BuildIndex(std::filesystem::path path, std::uint64_t first_row_offset);
  void StopIndex();

  std::filesystem::path path_;
  LineScanner rows_;
  Detected encoding_;
  int play_field_max_ = -1;
  std::int64_t next_row_ = 1;

  std::thread indexer_;
  std::atomic<bool> stop_index_{false};
  std::atomic<bool> index_done_{false};
  std::atomic<std::int64_t> rows_indexed_{0};
  std::mutex index_mutex_;
  std::vector<std::uint64_t> index_;  // offset of rows 1, 17, 33, ...
};

}  // namespace tarvel::csvlog
