// libFuzzer target of the CSV log reader: encoding detection, the line scanner, the player's
// file with its background row index and jumps, and the line handlers of all three kinds.
//
// Input: the bytes of a log file. They are put in a MemoryFile (an in-memory file on Linux, a
// temporary file on Windows), so the reader runs its real file code on them.
//
// Besides the sanitizers' checks, the target aborts when
// - the scanner gives a line with a line end in it, longer than kMaxLineBytes, or positions
//   that do not advance to the end of the file,
// - the player's title field count differs from FieldMax of the scanner's first line, its
//   rows differ from the scanner's lines after the first, or the index counts other than the
//   rows read,
// - a jump with SeekRow lands anywhere but on the row asked for, or
// - a handler gives a text with a "," in it, or one that is not a field of the line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "log/line_scanner.h"
#include "log/play_line.h"
#include "log/playback.h"
#include "memory_file.h"

namespace {

using namespace tarvel::csvlog;

void Check(bool ok) {
  if (!ok) std::abort();
}

using tarvel::fuzz::MemoryFile;

bool IsFieldOf(std::string_view text, std::string_view line) {
  if (text.empty()) return true;  // a missing field shows ""
  if (text.find(',') != std::string_view::npos) return false;
  for (std::size_t at = 0;;) {
    const std::size_t comma = line.find(',', at);
    if (line.substr(at, comma == std::string_view::npos ? comma : comma - at) == text) return true;
    if (comma == std::string_view::npos) return false;
    at = comma + 1;
  }
}

void CheckHandlers(std::string_view line) {
  for (const LineKind kind : {LineKind::kAttitude, LineKind::kSensor, LineKind::kCombined}) {
    const PlayRow row = PlayLine(kind, line);
    Check(row.has_attitude == (kind != LineKind::kSensor));
    Check(row.has_sensors == (kind != LineKind::kAttitude));
    for (const std::string& text : row.attitude)
      Check(IsFieldOf(text, line));
    for (const std::string& text : row.sensors)
      Check(IsFieldOf(text, line));
    Check(IsFieldOf(row.time, line));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile memory("csv_fuzz");
  const std::filesystem::path& path = memory.Hold(data, size);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const Detected detected = DetectEncoding(bytes.substr(0, 4096));
  Check(detected.bom_size == (bytes.starts_with("\xEF\xBB\xBF") ? 3u : 0u));

  // The scanner's lines: the reference for the player below.
  LineScanner scanner;
  Check(scanner.Open(path, nullptr));
  std::vector<std::string> lines;
  std::string line;
  std::uint64_t position = 0;
  while (scanner.Next(&line)) {
    Check(line.size() <= kMaxLineBytes);
    Check(line.find_first_of("\r\n") == std::string::npos);
    Check(scanner.position() > position);
    position = scanner.position();
    lines.push_back(line);
  }
  Check(position == size);

  PlaybackFile file;
  std::string error;
  Check(file.Open(path, &error));
  std::string title = lines.empty() ? std::string() : lines.front();
  if (title.starts_with("\xEF\xBB\xBF")) title.erase(0, 3);
  Check(file.play_field_max() == (lines.empty() ? -1 : FieldMax(title)));
  const LineKind kind = KindOfFieldMax(file.play_field_max());
  CheckHandlers(title);

  std::int64_t rows = 0;
  while (file.ReadRow(&line)) {
    ++rows;
    Check(static_cast<std::size_t>(rows) < lines.size() && line == lines[rows]);
    CheckHandlers(line);
    (void)PlayLine(kind, line);
  }
  Check(static_cast<std::size_t>(rows) + (lines.empty() ? 0 : 1) == lines.size());
  file.WaitForIndex();
  Check(file.index_done());
  Check(file.rows_indexed() == rows);

  // Jumps to rows picked by the input's own bytes, and to both ends and beyond.
  std::vector<std::int64_t> targets = {0, 1, rows, rows + 1};
  for (std::size_t i = 0; i + 1 < size && targets.size() < 12; i += 1 + size / 8) {
    if (rows > 0) targets.push_back(1 + (data[i] * 256 + data[i + 1]) % rows);
  }
  for (const std::int64_t target : targets) {
    const bool landed = file.SeekRow(target);
    Check(landed == (target >= 1 && target <= rows));
    if (!landed) continue;
    Check(file.next_row() == target);
    Check(file.ReadRow(&line));
    Check(line == lines[static_cast<std::size_t>(target)]);
  }
  file.Close();
  return 0;
}
