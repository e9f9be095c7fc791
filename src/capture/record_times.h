#pragma once
// The one rule for a capture's damaged record times. capture::Reader reads every time through
// it, so everything that reads a capture (the station's replay, tarvel-decode) agrees on each
// record's time, on how long a damaged capture plays and on where its times went wrong.
//
// A recording's times never fall and never leap: a time before the last good one, or more than
// a day after it, is damage, and that record is read at the time of the record before it. The
// times after it count on from the last good one, so one bad time costs nothing; where two
// records in a row agree on a new base (the clock was set back or far forward), the second
// counts on from the first. Plain C++.

#include <cstdint>
#include <limits>

namespace tarvel::capture {

class RecordTimes {
 public:
  // A record further than this from the one before it has a damaged time.
  static constexpr std::int64_t kLongestGapNs = 86'400'000'000'000;

  // The time the next record is read at, given the time the file has for it; `damaged`, when
  // given, says whether the file's time was taken for damage.
  std::int64_t Next(std::int64_t file_time, bool* damaged = nullptr) {
    bool bad = false;
    if (Follows(good_file_, file_time)) {
      time_ += file_time - good_file_;
      good_file_ = file_time;
    } else if (Follows(last_file_, file_time)) {
      time_ += file_time - last_file_;
      good_file_ = file_time;
    } else {
      bad = true;
    }
    last_file_ = file_time;
    if (damaged) *damaged = bad;
    return time_;
  }
  // The time the last record was read at (0 before the first).
  std::int64_t last() const { return time_; }

  bool operator==(const RecordTimes&) const = default;

 private:
  // Whether `to` may follow `from` (and the time read stays representable).
  bool Follows(std::int64_t from, std::int64_t to) const {
    if (to < from) return false;
    const auto step = static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
    return step <= static_cast<std::uint64_t>(kLongestGapNs) &&
           static_cast<std::int64_t>(step) <= std::numeric_limits<std::int64_t>::max() - time_;
  }

  std::int64_t time_ = 0;       // the last record's time as read
  std::int64_t good_file_ = 0;  // the file's time of the last record whose time was taken
  std::int64_t last_file_ = 0;  // the file's time of the last record
};

}  // namespace tarvel::capture
