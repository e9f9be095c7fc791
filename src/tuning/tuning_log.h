#pragma once
// TuningLog: what a tuning session did, in order: every verified write of a loop's gains
// (before and after) and every step of the tracked loop with its figures and the gains in
// force when it was measured. Plain C++, no Qt: the console shows it as a table and exports
// it as CSV (CsvText), so a session can be compared afterwards.
//
// The log keeps the newest kMaxEntries entries; a session that runs longer drops the oldest.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "tuning/gain_set.h"
#include "tuning/step_response.h"

namespace tarvel::tuning {

struct TuningEntry {
  enum class Kind { kWrite, kStep };
  Kind kind = Kind::kStep;
  std::string time;  // the wall-clock time the caller gives, e.g. "14:05:31"
  int loop = 0;      // 1..5 as on the wire
  // kWrite: the board's gains before the write (none when they were never known) and after.
  // kStep: the board's gains in force (none when the loop was never read or written).
  std::optional<LoopGains> before;
  std::optional<LoopGains> gains;
  StepFigures step;  // kStep only
};

class TuningLog {
 public:
  static constexpr std::size_t kMaxEntries = 10000;

  void AddWrite(std::string time, int loop, std::optional<LoopGains> before, LoopGains after);
  void AddStep(std::string time, int loop, const StepFigures& step, std::optional<LoopGains> gains);
  void Clear() { entries_.clear(); }

  // Oldest first.
  const std::deque<TuningEntry>& entries() const { return entries_; }

 private:
  void Add(TuningEntry entry);

  std::deque<TuningEntry> entries_;
};

// The log as CSV, UTF-8 with a byte-order mark (spreadsheets then read the Chinese titles):
// one title line, then one row per entry, oldest first. Gains are the shortest texts of their
// f32 values, figures the shortest texts of their doubles; a value that does not apply is an
// empty field.
std::string CsvText(const TuningLog& log);

}  // namespace tarvel::tuning
