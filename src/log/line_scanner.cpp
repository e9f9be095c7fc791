/*
 * Reads a file in 64 KiB blocks: Fill replaces the block with the next bytes, Next cuts one line
 * at a time out of the unread range begin_..end_ and refills as that runs out, and position_
 * counts every byte consumed, so it always names where the next line starts. Seek moves the file
 * and discards the block, so the next Next reads from the new offset.
 */
#include "log/line_scanner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "format/system_error.h"
#include "log/csv_recorder.h"

namespace tarvel::csvlog {

LineScanner::~LineScanner() {
  Close();
}

bool LineScanner::Open(const std::filesystem::path& path, std::string* error) {
  // Closing first means a failed open leaves this scanner closed rather than still on its earlier
  // file.
  Close();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    if (error) *error = format::SystemErrorText(EISDIR);
    return false;
  }
  // Never a named pipe or a device: opening one could wait for ever.
  std::error_code why;
  file_ = fileio::OpenForReading(path, nullptr, &why);
  if (file_) return true;
  if (error) *error = format::SystemErrorText(why);
  return false;
}

void LineScanner::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  begin_ = end_ = 0;
  position_ = 0;
  at_end_ = false;
}

void LineScanner::Swap(LineScanner& other) noexcept {
  std::swap(file_, other.file_);
  block_.swap(other.block_);
  std::swap(begin_, other.begin_);
  std::swap(end_, other.end_);
  std::swap(position_, other.position_);
  std::swap(at_end_, other.at_end_);
}

bool LineScanner::Fill() {
  // at_end_ stays set after a zero-byte read, so later calls do not read again until Seek clears
  // it.
  if (at_end_ || !file_) return false;
  begin_ = 0;
  end_ = std::fread(block_.data(), 1, block_.size(), file_);
  if (end_ == 0) at_end_ = true;
  return end_ > 0;
}

bool LineScanner::Next(std::string* line) {
  if (line) line->clear();
  if (begin_ == end_ && !Fill()) return false;
  for (;;) {
    const char* from = block_.data() + begin_;
    const char* to = block_.data() + end_;
    const char* stop = std::find_if(from, to, [](char c) { return c == '\n' || c == '\r'; });
    // Bytes past kMaxLineBytes are still consumed below and counted in position_; they are only
    // not kept.
    if (line && line->size() < kMaxLineBytes) {
      const std::size_t room = kMaxLineBytes - line->size();
      line->append(from, std::min<std::size_t>(room, static_cast<std::size_t>(stop - from)));
    }
    position_ += static_cast<std::uint64_t>(stop - from);
    begin_ = static_cast<std::size_t>(stop - block_.data());
    if (stop == to) {
      if (!Fill()) return true;  // the last line, without an end
      continue;
    }
    const bool cr = *stop == '\r';
    // Stepping past the end byte leaves position_ on the next line's first byte, the offset
    // PlaybackFile's index stores.
    ++begin_;
    ++position_;
    if (cr) {
      // CR LF is one end, even when the block boundary falls between them.
      if (begin_ == end_) Fill();
      if (begin_ < end_ && block_[begin_] == '\n') {
        ++begin_;
        ++position_;
      }
    }
    return true;
  }
}

bool LineScanner::Seek(std::uint64_t offset) {
  if (!file_) return false;
  // fseeko takes off_t; the offsets of any file this can read fit.
#ifdef _WIN32
  const bool ok = _fseeki64(file_, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  const bool ok = fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
  // The buffered bytes belong to the old position, so they are dropped even when the seek fails;
  // position_ moves only on success.
  begin_ = end_ = 0;
  at_end_ = false;
  if (ok) position_ = offset;
  return ok;
}

}  // namespace tarvel::csvlog
