// LineScanner on the line ends of every system, on the ends that fall on its 64 KiB block
// boundary, and on files that are not text at all.

#include "log/line_scanner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "format/system_error.h"
#include "support/scratch_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tarvel::csvlog {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

struct Line {
  std::string text;
  std::uint64_t next;  // position() after the line
  friend bool operator==(const Line&, const Line&) = default;
  // Prints only the size and the first 20 bytes, so a failing case with a 10 MB line stays
  // readable.
  friend std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{" << l.text.size() << " bytes \"" << l.text.substr(0, 20) << "\", " << l.next
              << "}";
  }
};

class LineScannerTest : public testing::Test {
 protected:
  std::filesystem::path Write(const std::string& bytes) {
    // Each call writes a new numbered file in the scratch folder, so cases never share a file.
    const auto path = dir_.path() / ("file" + std::to_string(files_++));
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
  }

  std::vector<Line> Scan(const std::string& bytes) {
    LineScanner scanner;
    std::string error;
    EXPECT_TRUE(scanner.Open(Write(bytes), &error)) << error;
    std::vector<Line> lines;
    std::string text;
    while (scanner.Next(&text)) {
      // position() is read right after each Next, so each expected next is the byte offset just
      // past that line's end.
      lines.push_back({text, scanner.position()});
      if (lines.size() > 100) break;  // a scanner that never ends
    }
    EXPECT_FALSE(scanner.Next(&text));  // the end stays the end
    return lines;
  }

  test_support::ScratchDir dir_{"tarvel-log-scanner-"};
  int files_ = 0;
};

TEST_F(LineScannerTest, LinesAndTheirEnds) {
  // a has 65,535 bytes, so a CR appended to it sits at offset 65,535, the last byte of the first
  // block, and an LF after that opens the second block.
  const std::string a(kBlock - 1, 'a');  // its CR is the block's last byte
  const std::string a_capped(kMaxLineBytes, 'a');
  // Short lines up to the block's last two bytes, then "x" CR | LF "z", and a line across it.
  std::string filler;
  std::vector<Line> filler_lines;
  // Sixty-five filler lines of 1,002 bytes fill 65,130 bytes. The last filler of 402 'c' plus CR
  // LF then brings the total to 65,534, which is kBlock minus 2.
  while (filler.size() + 1002 <= kBlock - 2) {
    filler += std::string(1000, 'b') + "\r\n";
    filler_lines.push_back({std::string(1000, 'b'), filler.size()});
  }
  const std::string last_filler(kBlock - 2 - filler.size() - 2, 'c');
  filler += last_filler + "\r\n";
  filler_lines.push_back({last_filler, filler.size()});
  std::vector<Line> split_lines = filler_lines;
  // With the filler at 65,534 bytes, x sits at 65,534, its CR at 65,535 and its LF at 65,536. So
  // x's line ends at kBlock plus 1, and z, torn, ends at kBlock plus 2.
  split_lines.push_back({"x", kBlock + 1});
  split_lines.push_back({"z", kBlock + 2});
  std::vector<Line> across_lines = filler_lines;
  // "across" takes offsets 65,534 to 65,539 and its LF takes 65,540, so the next line starts at
  // kBlock plus 5.
  across_lines.push_back({"across", kBlock + 5});
  const std::string big(10 * 1024 * 1024, 'x');
  const std::string capped(kMaxLineBytes, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Line> expected;
  };
  // CR LF counts as one end but LF CR as two, a lone CR ends a line, a last line without an end is
  // still returned, and NUL bytes stay in the text. A line longer than kMaxLineBytes keeps only
  // that many bytes, while next still counts every byte of the line and its end.
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"CR LF", "ab\r\ncd\r\n", {{"ab", 4}, {"cd", 8}}},
      {"LF", "ab\ncd\n", {{"ab", 3}, {"cd", 6}}},
      {"CR only", "ab\rcd\r", {{"ab", 3}, {"cd", 6}}},
      {"mixed, and empty lines",
       "a\r\n\nb\r\r\nc",
       {{"a", 3}, {"", 4}, {"b", 6}, {"", 8}, {"c", 9}}},
      {"LF CR is two ends", "a\n\rb", {{"a", 2}, {"", 3}, {"b", 4}}},
      {"torn last line", "ab\r\ncd", {{"ab", 4}, {"cd", 6}}},
      {"NUL bytes are text",
       std::string("a\0b\r\n\0", 6),
       {{std::string("a\0b", 3), 5}, {std::string("\0", 1), 6}}},
      {"CR LF split by the block boundary", filler + "x\r\nz", split_lines},
      {"a line across the block boundary", filler + "across\n", across_lines},
      {"long line's CR LF split by the block boundary",
       a + "\r\nz\r\n",
       {{a_capped, kBlock + 1}, {"z", kBlock + 4}}},
      {"lone CR at the block boundary, LF later",
       a + "\rz\n",
       {{a_capped, kBlock}, {"z", kBlock + 2}}},
      {"lone CR as the last byte of the block and file", a + "\r", {{a_capped, kBlock}}},
      {"10 MB line is capped, the next one found",
       big + "\r\nnext\r\n",
       {{capped, big.size() + 2}, {"next", big.size() + 8}}},
      {"10 MB without any line end", big, {{capped, big.size()}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Scan(c.bytes), c.expected) << c.name;
  }
}

TEST_F(LineScannerTest, SkippingAndSeekingKeepPositions) {
  // The second line is longer than a block, so skipping it with a null output must still cross the
  // boundary and report where it ends.
  const std::string a(kBlock + 100, 'a');
  const auto path = Write("one\r\n" + a + "\r\nthree\nfour");
  LineScanner scanner;
  ASSERT_TRUE(scanner.Open(path, nullptr));
  ASSERT_TRUE(scanner.Next(nullptr));
  ASSERT_TRUE(scanner.Next(nullptr));  // skipped without being kept
  const std::uint64_t three = scanner.position();
  // Five bytes of "one\r\n", then the long line and its CR LF.
  EXPECT_EQ(three, 5 + a.size() + 2);
  std::string line;
  ASSERT_TRUE(scanner.Next(&line));
  EXPECT_EQ(line, "three");
  ASSERT_TRUE(scanner.Next(&line));
  EXPECT_EQ(line, "four");
  // At the end, Next returns false and leaves the output empty.
  EXPECT_FALSE(scanner.Next(&line));
  EXPECT_EQ(line, "");

  // Back to a line already read, after the end was reached.
  ASSERT_TRUE(scanner.Seek(three));
  ASSERT_TRUE(scanner.Next(&line));
  EXPECT_EQ(line, "three");
  ASSERT_TRUE(scanner.Seek(0));
  ASSERT_TRUE(scanner.Next(&line));
  EXPECT_EQ(line, "one");
  EXPECT_EQ(scanner.position(), 5u);
}

TEST_F(LineScannerTest, OpenFailsWithTheReason) {
  LineScanner scanner;
  std::string error;
  // A missing file gives the ENOENT text and a directory gives the EISDIR text.
  EXPECT_FALSE(scanner.Open(dir_.path() / "missing.csv", &error));
  EXPECT_EQ(error, format::SystemErrorText(ENOENT));
  EXPECT_FALSE(scanner.Open(dir_.path(), &error));
  EXPECT_EQ(error, format::SystemErrorText(EISDIR));
#ifndef _WIN32
  const auto pipe = dir_.path() / "pipe.csv";
  // A FIFO is refused with the not-regular-file error instead of being opened.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(scanner.Open(pipe, &error));
  EXPECT_EQ(error, format::SystemErrorText(format::NotARegularFileError()));
#endif
  // After nothing but failed opens, no file is open and both Next and Seek refuse.
  EXPECT_FALSE(scanner.is_open());
  EXPECT_FALSE(scanner.Next(nullptr));
  EXPECT_FALSE(scanner.Seek(0));
}

}  // namespace
}  // namespace tarvel::csvlog
