/*
 * Keeps recent deliveries as capture records in one byte ring: Add clamps the time, makes room by
 * dropping whole records from the oldest end, then appends a 13-byte header and the bytes,
 * possibly wrapping past the ring's end. DropOldest reads the oldest record's length from its
 * header to find where the next one starts, and that record's time becomes oldest_ns_. Expire and
 * Resize both drop through it, and Encoded copies the records out in file order with their times
 * made relative.
 */
#include "capture/history_ring.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvel::capture {

std::size_t HistoryRing::CapacityFor(double bytes_per_second, double deliveries_per_second) {
  // With a 600 s window, 11520 bytes/s and 1000 deliveries/s give ceil(600 × (11520 + 1000 × 13))
  // = 14,712,000 bytes.
  const double seconds = kWindowNs / 1e9;
  return static_cast<std::size_t>(
      std::ceil(seconds * (bytes_per_second + deliveries_per_second * kRecordHeaderSize)));
}

HistoryRing::HistoryRing(std::size_t capacity_bytes, std::int64_t window_ns)
    : ring_(std::max<std::size_t>(capacity_bytes, kRecordHeaderSize + 1)), window_ns_(window_ns) {}

void HistoryRing::Write(const std::uint8_t* data, std::size_t size) {
  // Writes at the end of the used part without checking space; Add and Resize leave enough room
  // before calling it.
  std::size_t at = (begin_ + used_) % ring_.size();
  while (size > 0) {
    const std::size_t n = std::min(size, ring_.size() - at);
    std::memcpy(ring_.data() + at, data, n);
    data += n;
    size -= n;
    used_ += n;
    at = 0;
  }
}

void HistoryRing::Read(std::size_t at, std::uint8_t* data, std::size_t size) const {
  at %= ring_.size();
  while (size > 0) {
    const std::size_t n = std::min(size, ring_.size() - at);
    std::memcpy(data, ring_.data() + at, n);
    data += n;
    size -= n;
    at = 0;
  }
}

void HistoryRing::DropOldest() {
  std::uint8_t head[kRecordHeaderSize];
  Read(begin_, head, sizeof head);
  std::uint32_t size = 0;
  // The length is little-endian in header bytes 9 to 12, with the time in bytes 1 to 8.
  for (int i = 3; i >= 0; --i)
    size = (size << 8) | head[9 + i];
  const std::size_t whole = kRecordHeaderSize + size;
  begin_ = (begin_ + whole) % ring_.size();
  used_ -= whole;
  --records_;
  ++dropped_;
  if (records_ == 0) {
    // With no records left, the next record starts at offset 0 instead of wrapping.
    begin_ = used_ = 0;
    oldest_ns_ = 0;
    return;
  }
  Read(begin_, head, sizeof head);
  std::uint64_t time = 0;
  for (int i = 7; i >= 0; --i)
    time = (time << 8) | head[1 + i];
  oldest_ns_ = static_cast<std::int64_t>(time);
}

void HistoryRing::Add(Direction direction, std::int64_t time_ns,
                      std::span<const std::uint8_t> bytes) {
  time_ns = std::max(time_ns, last_time_);
  last_time_ = time_ns;
  const std::size_t room = ring_.size() - kRecordHeaderSize;
  // An oversized delivery keeps its newest bytes; for example, a 20-byte ring keeps the last 7.
  if (bytes.size() > room) bytes = bytes.last(room);
  while (records_ > 0 && ring_.size() - used_ < kRecordHeaderSize + bytes.size())
    DropOldest();
  std::string head;
  // AppendRecord builds the header with a zero length, which is then overwritten with the real
  // length.
  AppendRecord(head, direction, time_ns, {});
  const auto size = static_cast<std::uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i)
    head[9 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  if (records_ == 0) oldest_ns_ = time_ns;
  Write(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
  Write(bytes.data(), bytes.size());
  ++records_;
  Expire(time_ns);
}

void HistoryRing::Resize(std::size_t capacity_bytes) {
  capacity_bytes = std::max<std::size_t>(capacity_bytes, kRecordHeaderSize + 1);
  if (capacity_bytes == ring_.size()) return;
  while (records_ > 0 && used_ > capacity_bytes)
    DropOldest();
  std::vector<std::uint8_t> ring(capacity_bytes);
  // Copies the wrapped contents into the new buffer in order, which is why begin_ can become 0.
  Read(begin_, ring.data(), used_);
  ring_.swap(ring);
  begin_ = 0;
}

void HistoryRing::Expire(std::int64_t now_ns) {
  while (records_ > 0 && oldest_ns_ < now_ns - window_ns_)
    DropOldest();
}

void HistoryRing::Clear() {
  dropped_ += records_;
  begin_ = used_ = records_ = 0;
  oldest_ns_ = last_time_ = 0;
}

std::string HistoryRing::Encoded(std::int64_t base_ns) const {
  std::string out(used_, '\0');
  Read(begin_, reinterpret_cast<std::uint8_t*>(out.data()), used_);
  for (std::size_t at = 0; at + kRecordHeaderSize <= out.size();) {
    auto* p = reinterpret_cast<std::uint8_t*>(out.data() + at);
    std::uint64_t time = 0, size = 0;
    for (int i = 7; i >= 0; --i)
      time = (time << 8) | p[1 + i];
    for (int i = 3; i >= 0; --i)
      size = (size << 8) | p[9 + i];
    // Records older than base_ns get time 0 rather than a negative value.
    const auto relative = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, static_cast<std::int64_t>(time) - base_ns));
    for (int i = 0; i < 8; ++i)
      p[1 + i] = static_cast<std::uint8_t>((relative >> (8 * i)) & 0xFF);
    at += kRecordHeaderSize + size;
  }
  return out;
}

}  // namespace tarvel::capture
