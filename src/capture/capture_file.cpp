#include "capture/capture_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "link/frame_types.h"

namespace tarvel::capture {
namespace {

constexpr std::size_t kWriteSize = 1 << 20;

void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t GetLe(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = (value << 8) | p[i];
  return value;
}

// The last failure (an I/O error when the call did not say).
std::error_code LastError() {
  return {errno != 0 ? errno : EIO, std::generic_category()};
}

bool IsKind(std::uint8_t kind) {
  return kind == static_cast<std::uint8_t>(Direction::kReceived) ||
         kind == static_cast<std::uint8_t>(Direction::kSent);
}

}  // namespace

bool IsCapture(std::span<const std::uint8_t> head) {
  return head.size() >= kMagic.size() &&
         std::equal(kMagic.begin(), kMagic.end(), head.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::string EncodeHeader(const Header& header) {
  std::string fields;
  PutLe(fields, static_cast<std::uint64_t>(header.start_utc_ns), 8);
  const auto text = [&](const std::string& s) {
    const std::size_t n = std::min<std::size_t>(s.size(), 0xFFFF);
    PutLe(fields, n, 2);
    fields.append(s, 0, n);
  };
  text(header.line_settings);
  text(header.port_name);
  if (header.selected_loop && *header.selected_loop >= 1 &&
      *header.selected_loop <= link::kTrackedLoopCount)
    PutLe(fields, static_cast<std::uint64_t>(*header.selected_loop), 1);
  std::string out(kMagic);
  PutLe(out, kVersion, 2);
  PutLe(out, kMagic.size() + 4 + fields.size(), 2);
  return out + fields;
}

void AppendRecord(std::string& out, Direction direction, std::int64_t time_ns,
                  std::span<const std::uint8_t> bytes) {
  out += static_cast<char>(direction);
  PutLe(out, static_cast<std::uint64_t>(time_ns), 8);
  PutLe(out, bytes.size(), 4);
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// ---------------------------------------------------------------- Writer

Writer::~Writer() {
  Close();
}

bool Writer::Open(const std::filesystem::path& path, const Header& header, std::string* error) {
  Close();
  std::FILE* file = OpenFile(path, "wb");
  if (!file) {
    error_ = (system_error_ = LastError()).message();
    if (error) *error = error_;
    return false;
  }
  if (Begin(file, true, header, error)) return true;
  // Nor a file without its header.
  fileio::RemoveRegularFile(path);
  return false;
}

bool Writer::Open(std::FILE* file, const Header& header, std::string* error) {
  Close();
  return Begin(file, false, header, error);
}

bool Writer::Begin(std::FILE* file, bool owned, const Header& header, std::string* error) {
  error_.clear();
  system_error_.clear();
  file_ = file;
  owns_file_ = owned;
  // Unbuffered: pending_ is the buffer, and a short write then says exactly how many bytes
  // reached the file (see Flush).
  std::setvbuf(file_, nullptr, _IONBF, 0);
  torn_rest_ = 0;
  pending_ = EncodeHeader(header);
  written_ = 0;
  last_time_ = 0;
  next_index_second_ = 0;
  index_.clear();
  if (Flush()) return true;
  // The header could not be written (a full disk): nothing stays open.
  if (owns_file_) std::fclose(file_);
  file_ = nullptr;
  if (error) *error = error_;
  return false;
}

void Writer::Note(std::int64_t time_ns, std::uint64_t offset) {
  if (time_ns / kIndexStepNs >= next_index_second_) {
    index_.emplace_back(time_ns, offset);
    next_index_second_ = time_ns / kIndexStepNs + 1;
  }
}

void Writer::Append(Direction direction, std::int64_t time_ns,
                    std::span<const std::uint8_t> bytes) {
  if (!file_) return;
  time_ns = std::max(time_ns, last_time_);
  last_time_ = time_ns;
  Note(time_ns, written_ + pending_.size());
  AppendRecord(pending_, direction, time_ns, bytes);
  if (pending_.size() >= kWriteSize) Flush();
}

void Writer::AppendEncoded(std::string_view records) {
  if (!file_) return;
  // Walk the records for the index and the last time; they are whole and in order.
  std::size_t at = 0;
  while (at + kRecordHeaderSize <= records.size()) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(records.data() + at);
    const auto time_ns = static_cast<std::int64_t>(GetLe(p + 1, 8));
    const auto size = static_cast<std::size_t>(GetLe(p + 9, 4));
    last_time_ = std::max(last_time_, time_ns);
    Note(last_time_, written_ + pending_.size() + at);
    at += kRecordHeaderSize + size;
  }
  pending_.append(records.substr(0, std::min(at, records.size())));
  if (pending_.size() >= kWriteSize) Flush();
}

bool Writer::Flush() {
  return Write(true);
}

bool Writer::Write(bool records) {
  if (!file_) return error_.empty();
  const fileio::Written written = fileio::WriteAll(file_, pending_);
  written_ += written.bytes;
  if (!written.ok() && error_.empty()) {
    system_error_ = std::error_code(written.error, std::generic_category());
    error_ = system_error_.message();
  }
  if (written.bytes == pending_.size()) {
    pending_.clear();
    torn_rest_ = 0;
  } else if (records) {
    KeepTornRecord(written.bytes);
  } else {
    pending_.clear();
  }
  return error_.empty();
}

// After a short write of `n` bytes of pending_ (a full disk): what did not fit is dropped, as
// keeping it would grow without bound while the disk stays full. Only the rest of a record the
// file now ends in the middle of is kept, to be written first: records written once there is
// room again would otherwise follow half a record, and a reader stops there. Index points of
// dropped records go too, so the index still matches the records.
void Writer::KeepTornRecord(std::size_t n) {
  std::size_t torn_end = 0;  // the end of the record byte n falls inside, if any
  if (n < torn_rest_) {
    // The rest of the torn record did not (all) fit either, maybe not a byte of it: it is
    // still what must come first.
    torn_end = torn_rest_;
  } else if (n > 0) {
    std::size_t at = torn_rest_;
    while (at < n && at + kRecordHeaderSize <= pending_.size()) {
      const auto* p = reinterpret_cast<const std::uint8_t*>(pending_.data() + at);
      const std::size_t end = at + kRecordHeaderSize + static_cast<std::size_t>(GetLe(p + 9, 4));
      if (end > n) {
        torn_end = end;
        break;
      }
      at = end;
    }
  }
  pending_ = torn_end > n ? pending_.substr(n, torn_end - n) : std::string();
  torn_rest_ = pending_.size();
  const std::uint64_t records_end = written_ + pending_.size();
  while (!index_.empty() && index_.back().second >= records_end)
    index_.pop_back();
  next_index_second_ = index_.empty() ? 0 : index_.back().first / kIndexStepNs + 1;
}

bool Writer::Close() {
  if (!file_) return error_.empty();
  Flush();
  std::string tail;
  const std::uint64_t index_offset = written_;
  tail += 'X';
  PutLe(tail, index_.size(), 8);
  for (const auto& [time, offset] : index_) {
    PutLe(tail, static_cast<std::uint64_t>(time), 8);
    PutLe(tail, offset, 8);
  }
  tail.append(kIndexMagic);
  PutLe(tail, index_offset, 8);
  PutLe(tail, index_.size(), 8);
  pending_ = std::move(tail);
  Write(false);
  errno = 0;
  if (owns_file_ && std::fclose(file_) != 0 && error_.empty())
    error_ = (system_error_ = LastError()).message();
  file_ = nullptr;
  return error_.empty();
}

// ---------------------------------------------------------------- Reader

Reader::~Reader() {
  Close();
}

void Reader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  index_.clear();
  index_times_.clear();
  file_size_ = first_record_ = records_end_ = records_limit_ = next_ = 0;
  times_ = {};
  duration_ns_ = 0;
  damaged_at_.reset();
  index_rebuilt_ = false;
}

bool Reader::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  if (offset > file_size_ || size > file_size_ - offset) return false;
  return SeekTo(file_, offset) && std::fread(data, 1, size, file_) == size;
}

bool Reader::Open(const std::filesystem::path& path, std::string* error, const Progress& progress) {
  Close();
  system_error_.clear();
  const auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    Close();
    return false;
  };
  const auto fail_system = [&](std::error_code ec) {
    system_error_ = ec;
    return fail(ec.message());
  };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    return fail_system(std::make_error_code(std::errc::is_a_directory));
  std::string why;
  file_ = fileio::OpenForReading(path, &why, &system_error_);
  if (!file_) return fail(std::move(why));
  file_size_ = std::filesystem::file_size(path, ec);
  if (ec) return fail_system(ec);

  std::uint8_t fixed[12];
  if (!ReadAt(0, fixed, sizeof fixed) || !IsCapture(fixed)) return fail(std::string(kNotACapture));
  const auto header_size = GetLe(fixed + 10, 2);
  std::vector<std::uint8_t> head(header_size > 12 ? header_size - 12 : 0);
  if (header_size < 12 + 8 + 4 || !ReadAt(12, head.data(), head.size()))
    return fail(std::string(kHeaderDamaged));
  header_.start_utc_ns = static_cast<std::int64_t>(GetLe(head.data(), 8));
  std::size_t at = 8;
  const auto text = [&](std::string& out) {
    if (at + 2 > head.size()) return false;
    const auto n = static_cast<std::size_t>(GetLe(head.data() + at, 2));
    at += 2;
    if (at + n > head.size()) return false;
    out.assign(reinterpret_cast<const char*>(head.data() + at), n);
    at += n;
    return true;
  };
  if (!text(header_.line_settings) || !text(header_.port_name))
    return fail(std::string(kHeaderDamaged));
  // Optional: a loop byte out of range says nothing, like its absence.
  header_.selected_loop.reset();
  if (at < head.size() && head[at] >= 1 && head[at] <= link::kTrackedLoopCount)
    header_.selected_loop = head[at];
  first_record_ = header_size;
  if (!Walk(ReadStoredIndex(), progress)) return fail(std::string(kStopped));
  SeekOffset(first_record_);
  return true;
}

bool Reader::RecordAt(std::uint64_t offset, Record* record, bool with_bytes) {
  std::uint8_t head[kRecordHeaderSize];
  if (offset >= records_end_) return false;
  if (!ReadAt(offset, head, sizeof head) || !IsKind(head[0])) return false;
  const auto size = GetLe(head + 9, 4);
  const std::uint64_t end = offset + kRecordHeaderSize + size;
  if (size > kMaxRecordBytes || end > records_end_) return false;
  record->direction = static_cast<Direction>(head[0]);
  record->time_ns = static_cast<std::int64_t>(GetLe(head + 1, 8));
  record->offset = offset;
  record->bytes.resize(with_bytes ? static_cast<std::size_t>(size) : 0);
  if (with_bytes && size > 0 && std::fread(record->bytes.data(), 1, size, file_) != size)
    return false;
  next_ = end;
  return true;
}

// The index table the footer points at, when footer and table agree; the records should then
// end where it begins. Without a footer they should end at the end of the file.
std::optional<Reader::Index> Reader::ReadStoredIndex() {
  records_limit_ = file_size_;
  std::uint8_t footer[kFooterSize];
  if (file_size_ < first_record_ + kFooterSize ||
      !ReadAt(file_size_ - kFooterSize, footer, sizeof footer) ||
      !std::equal(kIndexMagic.begin(), kIndexMagic.end(), footer,
                  [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
    return std::nullopt;
  const std::uint64_t index_offset = GetLe(footer + 8, 8);
  const std::uint64_t count = GetLe(footer + 16, 8);
  if (index_offset < first_record_ || index_offset > file_size_ - kFooterSize ||
      count > (file_size_ - kFooterSize - index_offset) / 16 ||
      index_offset + 9 + count * 16 != file_size_ - kFooterSize)
    return std::nullopt;
  std::vector<std::uint8_t> table(9 + count * 16);
  if (!ReadAt(index_offset, table.data(), table.size()) || table[0] != 'X' ||
      GetLe(table.data() + 1, 8) != count)
    return std::nullopt;
  records_limit_ = index_offset;
  Index index(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    index[i].first = static_cast<std::int64_t>(GetLe(table.data() + 9 + 16 * i, 8));
    index[i].second = GetLe(table.data() + 17 + 16 * i, 8);
  }
  return index;
}

// Follows the records from the first as far as they are whole and inside records_limit_,
// reading the file a block at a time, and notes the first record of every second of their
// times as read (RecordTimes). The file's own index is sound when it is exactly the list the
// writer makes of the file's times (never falling) and the records fill the space before it;
// either way the list of the times as read is the index.
bool Reader::Walk(const std::optional<Index>& stored, const Progress& progress) {
  constexpr std::uint64_t kBlockSize = 1 << 20;
  Index built, written;
  std::vector<std::uint8_t> block;
  std::uint64_t block_at = 0;  // file offset of block[0]
  std::uint64_t at = first_record_;
  RecordTimes times;
  std::int64_t next_second = 0;
  std::int64_t last_written = 0, next_written_second = 0;
  while (records_limit_ - at >= kRecordHeaderSize) {
    if (at + kRecordHeaderSize > block_at + block.size()) {
      if (progress && !progress(at, records_limit_)) return false;
      block.resize(static_cast<std::size_t>(std::min(kBlockSize, records_limit_ - at)));
      if (!ReadAt(at, block.data(), block.size())) break;
      block_at = at;
    }
    const std::uint8_t* head = block.data() + (at - block_at);
    const std::uint64_t size = GetLe(head + 9, 4);
    if (!IsKind(head[0]) || size > kMaxRecordBytes ||
        size > records_limit_ - at - kRecordHeaderSize)
      break;
    const auto file_time = static_cast<std::int64_t>(GetLe(head + 1, 8));
    const RecordTimes before = times;
    bool damaged = false;
    const std::int64_t time = times.Next(file_time, &damaged);
    if (damaged && !damaged_at_) damaged_at_ = time;
    if (time / kIndexStepNs >= next_second) {
      built.emplace_back(time, at);
      index_times_.push_back(before);
      next_second = time / kIndexStepNs + 1;
    }
    last_written = std::max(last_written, file_time);
    if (last_written / kIndexStepNs >= next_written_second) {
      written.emplace_back(last_written, at);
      next_written_second = last_written / kIndexStepNs + 1;
    }
    at += kRecordHeaderSize + size;
  }
  records_end_ = at;
  duration_ns_ = times.last();
  index_rebuilt_ = !stored || *stored != written || records_end_ != records_limit_;
  index_ = std::move(built);
  // What lies past a damaged record is never read: the walk is as done as it will be.
  return !progress || progress(records_limit_, records_limit_);
}

bool Reader::Next(Record* record) {
  if (!file_ || !RecordAt(next_, record, true)) return false;
  record->time_ns = times_.Next(record->time_ns);
  return true;
}

void Reader::SeekOffset(std::uint64_t offset) {
  next_ = offset;
  times_ = {};
  const auto after = std::upper_bound(
      index_.begin(), index_.end(), offset,
      [](std::uint64_t o, const std::pair<std::int64_t, std::uint64_t>& e) { return o < e.second; });
  if (after != index_.begin())
    times_ = index_times_[static_cast<std::size_t>(after - index_.begin()) - 1];
}

void Reader::Seek(const Place& place) {
  next_ = place.offset;
  times_ = place.times;
}

void Reader::SeekTime(std::int64_t time_ns) {
  const auto after = std::upper_bound(
      index_.begin(), index_.end(), time_ns,
      [](std::int64_t t, const std::pair<std::int64_t, std::uint64_t>& e) { return t < e.first; });
  SeekOffset(after == index_.begin() ? first_record_ : std::prev(after)->second);
}

}  // namespace tarvel::capture
