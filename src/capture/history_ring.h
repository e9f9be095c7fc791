#pragma once
// The station's always-on history: the received and sent bytes of the last ten minutes, kept
// as capture records (see capture_file.h) in one ring of fixed size, so keeping it costs a
// copy of each delivery and never more memory than its bound. What falls out of the window,
// by time or by size, is dropped from the oldest end.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "capture/capture_file.h"

namespace tarvel::capture {

class HistoryRing {
 public:
  static constexpr std::int64_t kWindowNs = 600'000'000'000;  // ten minutes

  // Room for ten minutes of a full line at `bytes_per_second`, plus the records' own headers
  // at up to `deliveries_per_second`.
  static std::size_t CapacityFor(double bytes_per_second, double deliveries_per_second = 1000);

  explicit HistoryRing(std::size_t capacity_bytes, std::int64_t window_ns = kWindowNs);

  // Adds one delivery at `time_ns` (the station's steady clock); earlier times count as the
  // last one. A delivery larger than the whole ring keeps only its newest bytes.
  void Add(Direction direction, std::int64_t time_ns, std::span<const std::uint8_t> bytes);
  // Gives the ring room for `capacity_bytes`, keeping its records in order: all of them when it
  // grows, the newest that fit when it shrinks. One new allocation; the old one is freed.
  void Resize(std::size_t capacity_bytes);
  // Drops what is older than the window before `now_ns`.
  void Expire(std::int64_t now_ns);
  void Clear();

  // The records, oldest first, as a capture file holds them, with `base_ns` (normally
  // oldest_ns()) as time 0.
  std::string Encoded(std::int64_t base_ns) const;
  // The time of the oldest record kept (0 when empty).
  std::int64_t oldest_ns() const { return oldest_ns_; }
  std::size_t used_bytes() const { return used_; }
  std::size_t capacity_bytes() const { return ring_.size(); }
  std::size_t records() const { return records_; }
  // Records are numbered from 0 in the order they were added, whatever has been dropped since:
  // the number of the oldest record kept, and the one the next Add gives.
  std::uint64_t first_number() const { return dropped_; }
  std::uint64_t next_number() const { return dropped_ + records_; }

 private:
  void Write(const std::uint8_t* data, std::size_t size);
  void Read(std::size_t at, std::uint8_t* data, std::size_t size) const;
  void DropOldest();

  std::vector<std::uint8_t> ring_;
  std::size_t begin_ = 0;  // start of the oldest record
  std::size_t used_ = 0;
  std::size_t records_ = 0;
  std::int64_t window_ns_;
  std::int64_t last_time_ = 0;
  std::int64_t oldest_ns_ = 0;
  std::uint64_t dropped_ = 0;  // records dropped (or cleared) since the ring was made
};

}  // namespace tarvel::capture
