#pragma once
// Lines of a text file, read in large blocks: a line ends at CR LF, LF or a lone CR (files
// from any system play), and the last line needs no end. A line longer than kMaxLineBytes
// keeps its first kMaxLineBytes bytes; the rest is skipped, so a file without a single line
// end costs time in proportion to its size and no more memory.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvel::csvlog {

inline constexpr std::size_t kMaxLineBytes = 16 * 1024;

class LineScanner {
 public:
  LineScanner() = default;
  ~LineScanner();
  LineScanner(const LineScanner&) = delete;
  LineScanner& operator=(const LineScanner&) = delete;

  // Opens `path` for reading from its start; false, with the reason, when it cannot be.
  bool Open(const std::filesystem::path& path, std::string* error);
  void Close();
  // Exchanges files and reading positions with `other`.
  void Swap(LineScanner& other) noexcept;
  bool is_open() const { return file_ != nullptr; }

  // The next line without its end, into `line` (null: skipped). False at the end of the file
  // (or when it cannot be read further).
  bool Next(std::string* line);
  // Where the next line starts, in bytes from the start of the file.
  std::uint64_t position() const { return position_; }
  // Goes on from `offset`, which must be where a line starts.
  bool Seek(std::uint64_t offset);

 private:
  bool Fill();

  std::FILE* file_ = nullptr;
  std::vector<char> block_ = std::vector<char>(64 * 1024);
  std::size_t begin_ = 0, end_ = 0;  // unread bytes of block_
  std::uint64_t position_ = 0;
  bool at_end_ = false;
};

}  // namespace tarvel::csvlog
