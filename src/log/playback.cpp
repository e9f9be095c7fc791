/*
 * Holds the player's open log: Open reads the title with a fresh LineScanner, swaps it into rows_
 * for ReadRow, and starts BuildIndex on a second scanner of the same file, which publishes
 * row-start offsets to index_ under index_mutex_ while playback goes on. SeekRow lands through
 * that index. PaceOf turns a bar speed into a timer interval and a row count per tick.
 */
#include "log/playback.h"

#include <cmath>

#include "log/csv_recorder.h"

namespace tarvel::csvlog {

Pace PaceOf(double speed) {
  // Written so that a NaN speed also gets the 1x default. 0.25 gives 200 ms, 2 gives 25 ms, 4
  // gives 25 ms with 2 rows, 16 gives 25 ms with 8 rows.
  if (!(speed > 0)) return {};
  if (speed <= 2) return {static_cast<int>(std::lround(50 / speed)), 1};
  return {25, static_cast<int>(std::lround(speed / 2))};
}

PlaybackFile::~PlaybackFile() {
  Close();
}

namespace {

// The first bytes of a file, to tell its encoding.
std::string Head(const std::filesystem::path& path) {
  std::string head(4096, '\0');
  std::FILE* file = OpenFile(path, "rb");
  if (!file) return {};
  head.resize(std::fread(head.data(), 1, head.size(), file));
  std::fclose(file);
  return head;
}

}  // namespace

bool PlaybackFile::Open(const std::filesystem::path& path, std::string* error) {
  LineScanner scanner;
  if (!scanner.Open(path, error)) return false;
  // The new scanner is opened first, so a failed open leaves the earlier file; Close must then
  // join the old indexer, as assigning over a joinable std::thread ends the program.
  Close();
  path_ = path;
  encoding_ = DetectEncoding(Head(path));
  std::string title;
  const bool has_title = scanner.Next(&title);
  if (has_title && title.starts_with("\xEF\xBB\xBF")) title.erase(0, 3);
  play_field_max_ = has_title ? FieldMax(title) : -1;
  const std::uint64_t first_row = scanner.position();
  rows_.Swap(scanner);
  next_row_ = 1;
  stop_index_ = false;
  index_done_ = false;
  rows_indexed_ = 0;
  index_.clear();
  indexer_ = std::thread(&PlaybackFile::BuildIndex, this, path, first_row);
  return true;
}

void PlaybackFile::StopIndex() {
  stop_index_ = true;
  if (indexer_.joinable()) indexer_.join();
}

void PlaybackFile::Close() {
  StopIndex();
  rows_.Close();
  play_field_max_ = -1;
}

void PlaybackFile::WaitForIndex() {
  if (indexer_.joinable()) indexer_.join();
}

bool PlaybackFile::ReadRow(std::string* line) {
  if (!rows_.Next(line)) return false;
  ++next_row_;
  return true;
}

void PlaybackFile::BuildIndex(std::filesystem::path path, std::uint64_t first_row_offset) {
  LineScanner scanner;
  if (scanner.Open(path, nullptr) && scanner.Seek(first_row_offset)) {
    std::int64_t rows = 0;
    std::vector<std::uint64_t> found;
    std::uint64_t offset = scanner.position();
    while (!stop_index_.load(std::memory_order_relaxed) && scanner.Next(nullptr)) {
      // rows counts the rows already passed, so the offsets of rows 1, 17, 33 ... are kept.
      if (rows % kIndexStep == 0) found.push_back(offset);
      ++rows;
      offset = scanner.position();
      // Hand over in batches, so a jump can use what is known while the rest is scanned.
      if (rows % 65536 == 0 || found.size() >= 4096) {
        std::lock_guard lock(index_mutex_);
        index_.insert(index_.end(), found.begin(), found.end());
        found.clear();
        rows_indexed_.store(rows, std::memory_order_release);
      }
    }
    std::lock_guard lock(index_mutex_);
    index_.insert(index_.end(), found.begin(), found.end());
    rows_indexed_.store(rows, std::memory_order_release);
  }
  // A stopped scan is never done; one whose reopen or seek failed counts as done with zero rows.
  index_done_.store(!stop_index_.load(), std::memory_order_release);
}

bool PlaybackFile::SeekRow(std::int64_t row) {
  if (row < 1 || row > rows_indexed()) return false;
  const std::int64_t block = (row - 1) / kIndexStep;
  std::uint64_t offset;
  {
    std::lock_guard lock(index_mutex_);
    if (block >= static_cast<std::int64_t>(index_.size())) return false;
    offset = index_[static_cast<std::size_t>(block)];
  }
  if (!rows_.Seek(offset)) return false;
  next_row_ = block * kIndexStep + 1;
  // Row 40: block 2 gives the offset of row 33, then seven rows are read to reach it.
  while (next_row_ < row) {
    if (!ReadRow(nullptr)) return false;
  }
  return true;
}

}  // namespace tarvel::csvlog
