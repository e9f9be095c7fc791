#include "capture/capture_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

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

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  std::wstring wide_mode(mode, mode + std::strlen(mode));
  return _wfopen(path.c_str(), wide_mode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

bool SeekTo(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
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
  file_ = OpenFile(path, "wb");
  if (!file_) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  error_.clear();
  pending_ = EncodeHeader(header);
  written_ = 0;
  last_time_ = 0;
  next_index_time_ = 0;
  index_.clear();
  return Flush();
}

void Writer::Note(std::int64_t time_ns, std::uint64_t offset) {
  if (time_ns >= next_index_time_) {
    index_.emplace_back(time_ns, offset);
    next_index_time_ = (time_ns / kIndexStepNs + 1) * kIndexStepNs;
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
  if (!file_) return error_.empty();
  if (!pending_.empty()) {
    const std::size_t n = std::fwrite(pending_.data(), 1, pending_.size(), file_);
    written_ += n;
    if (n != pending_.size() && error_.empty()) error_ = std::strerror(errno);
    pending_.clear();
  }
  if (std::fflush(file_) != 0 && error_.empty()) error_ = std::strerror(errno);
  return error_.empty();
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
  Flush();
  if (std::fclose(file_) != 0 && error_.empty()) error_ = std::strerror(errno);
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
}

bool Reader::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  if (offset > file_size_ || size > file_size_ - offset) return false;
  return SeekTo(file_, offset) && std::fread(data, 1, size, file_) == size;
}

bool Reader::Open(const std::filesystem::path& path, std::string* error) {
  Close();
  const auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    Close();
    return false;
  };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return fail(std::strerror(EISDIR));
  file_ = OpenFile(path, "rb");
  if (!file_) return fail(std::strerror(errno));
  file_size_ = std::filesystem::file_size(path, ec);
  if (ec) return fail(ec.message());

  std::uint8_t fixed[12];
  if (!ReadAt(0, fixed, sizeof fixed) || !IsCapture(fixed)) return fail("not a capture file");
  const auto header_size = GetLe(fixed + 10, 2);
  std::vector<std::uint8_t> head(header_size > 12 ? header_size - 12 : 0);
  if (header_size < 12 + 8 + 4 || !ReadAt(12, head.data(), head.size()))
    return fail("the capture's header is damaged");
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
    return fail("the capture's header is damaged");
  first_record_ = header_size;
  index_rebuilt_ = !ReadIndex();
  if (index_rebuilt_) ScanIndex();
  SeekOffset(first_record_);
  return true;
}

bool Reader::RecordAt(std::uint64_t offset, Record* record, bool with_bytes) {
  std::uint8_t head[kRecordHeaderSize];
  if (offset >= records_end_ && records_end_ != 0) return false;
  if (!ReadAt(offset, head, sizeof head) || !IsKind(head[0])) return false;
  const auto size = GetLe(head + 9, 4);
  const std::uint64_t end = offset + kRecordHeaderSize + size;
  if (size > kMaxRecordBytes || end > file_size_ || (records_end_ != 0 && end > records_end_))
    return false;
  record->direction = static_cast<Direction>(head[0]);
  record->time_ns = static_cast<std::int64_t>(GetLe(head + 1, 8));
  record->offset = offset;
  record->bytes.resize(with_bytes ? static_cast<std::size_t>(size) : 0);
  if (with_bytes && size > 0 && std::fread(record->bytes.data(), 1, size, file_) != size)
    return false;
  next_ = end;
  return true;
}

bool Reader::ReadIndex() {
  std::uint8_t footer[kFooterSize];
  if (file_size_ < first_record_ + kFooterSize ||
      !ReadAt(file_size_ - kFooterSize, footer, sizeof footer) ||
      !std::equal(kIndexMagic.begin(), kIndexMagic.end(), footer,
                  [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
    return false;
  const std::uint64_t index_offset = GetLe(footer + 8, 8);
  const std::uint64_t count = GetLe(footer + 16, 8);
  if (index_offset < first_record_ || index_offset > file_size_ - kFooterSize ||
      count > (file_size_ - kFooterSize - index_offset) / 16 ||
      index_offset + 9 + count * 16 != file_size_ - kFooterSize)
    return false;
  std::vector<std::uint8_t> table(9 + count * 16);
  if (!ReadAt(index_offset, table.data(), table.size()) || table[0] != 'X' ||
      GetLe(table.data() + 1, 8) != count)
    return false;
  std::vector<std::pair<std::int64_t, std::uint64_t>> index;
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto time = static_cast<std::int64_t>(GetLe(table.data() + 9 + 16 * i, 8));
    const auto offset = GetLe(table.data() + 17 + 16 * i, 8);
    if (offset < first_record_ || offset >= index_offset ||
        (!index.empty() && (offset <= index.back().second || time < index.back().first)))
      return false;
    index.emplace_back(time, offset);
  }
  records_end_ = index_offset;
  // Every entry must point at a record of its time.
  for (const auto& [time, offset] : index) {
    Record record;
    if (!RecordAt(offset, &record, false) || record.time_ns != time) return false;
  }
  index_ = std::move(index);
  // The last record's time, for the duration: from the last index point on.
  Record record;
  std::uint64_t at = index_.empty() ? first_record_ : index_.back().second;
  std::int64_t last = index_.empty() ? 0 : index_.back().first;
  while (RecordAt(at, &record, false)) {
    last = std::max(last, record.time_ns);
    at = next_;
  }
  if (at != records_end_) return false;  // the records do not end where the index starts
  duration_ns_ = last;
  return true;
}

void Reader::ScanIndex() {
  index_.clear();
  records_end_ = 0;
  Record record;
  std::uint64_t at = first_record_;
  std::int64_t last = 0;
  std::int64_t next_point = 0;
  while (RecordAt(at, &record, false)) {
    last = std::max(last, record.time_ns);
    if (last >= next_point) {
      index_.emplace_back(last, at);
      next_point = (last / kIndexStepNs + 1) * kIndexStepNs;
    }
    at = next_;
  }
  records_end_ = at;
  duration_ns_ = last;
}

bool Reader::Next(Record* record) {
  if (!file_ || !RecordAt(next_, record, true)) return false;
  record->time_ns = last_time_ = std::max(record->time_ns, last_time_);
  return true;
}

void Reader::SeekOffset(std::uint64_t offset) {
  next_ = offset;
  last_time_ = 0;
  for (auto it = index_.rbegin(); it != index_.rend(); ++it) {
    if (it->second <= offset) {
      last_time_ = it->first;
      break;
    }
  }
}

void Reader::SeekTime(std::int64_t time_ns) {
  const auto after = std::upper_bound(
      index_.begin(), index_.end(), time_ns,
      [](std::int64_t t, const std::pair<std::int64_t, std::uint64_t>& e) { return t < e.first; });
  SeekOffset(after == index_.begin() ? first_record_ : std::prev(after)->second);
}

}  // namespace tarvel::capture
