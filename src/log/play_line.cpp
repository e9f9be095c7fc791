/*
 * Turns a log's title and rows into display texts and tells a file's encoding: FieldMax and
 * KindOfFieldMax pick a handler from the title's comma count, PlayLine splits a row and lets that
 * handler take fields through FieldTaker, and DetectEncoding walks the first bytes as UTF-8
 * sequences.
 */
#include "log/play_line.h"

#include <algorithm>

namespace tarvel::csvlog {

LineKind KindOfFieldMax(int play_field_max) {
  if (play_field_max == 6) return LineKind::kAttitude;
  if (play_field_max == 9) return LineKind::kSensor;
  // Every count other than 6 and 9, including -1 for a file without a title, selects the combined
  // handler.
  return LineKind::kCombined;
}

int FieldMax(std::string_view title) {
  if (title.empty()) return -1;
  // A title of seven names joined by six commas gives 6, the attitude kind.
  return static_cast<int>(std::count(title.begin(), title.end(), ','));
}

namespace {

std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> pieces;
  // An empty line gives no pieces, so every Take returns the empty text; "a,,b" gives "a", "" and
  // "b", and "a," ends in an empty piece.
  if (line.empty()) return pieces;
  for (;;) {
    const std::size_t comma = line.find(',');
    pieces.push_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return pieces;
    line.remove_prefix(comma + 1);
  }
}

// Takes fields in the handler's order; a missing field leaves the last text current.
class FieldTaker {
 public:
  explicit FieldTaker(std::string_view line) : pieces_(Split(line)) {}
  const std::string& Take(std::size_t index) {
    if (index < pieces_.size()) current_.assign(pieces_[index]);
    return current_;
  }

 private:
  std::vector<std::string_view> pieces_;
  std::string current_;
};

void TakeSensors(FieldTaker& fields, std::size_t first, PlayRow& row) {
  for (std::size_t i = 0; i < row.sensors.size(); ++i)
    row.sensors[i] = fields.Take(first + i);
  row.has_sensors = true;
}

void TakeAttitude(FieldTaker& fields, PlayRow& row) {
  for (std::size_t i = 0; i < row.attitude.size(); ++i)
    row.attitude[i] = fields.Take(i);
  row.has_attitude = true;
}

}  // namespace

PlayRow PlayLine(LineKind kind, std::string_view line) {
  FieldTaker fields(line);
  PlayRow row;
  switch (kind) {
    case LineKind::kAttitude:
      TakeAttitude(fields, row);
      row.time = fields.Take(6);
      break;
    case LineKind::kSensor:
      TakeSensors(fields, 0, row);
      row.time = fields.Take(9);
      break;
    case LineKind::kCombined:
      // Sensors are taken before attitude, so on a short line the repeated text follows that
      // order: the line "1,2,3" gives nine empty sensor texts, attitude "1", "2", "3", "3", "3",
      // "3" and time "3".
      TakeSensors(fields, 6, row);
      TakeAttitude(fields, row);
      row.time = fields.Take(15);
      break;
  }
  return row;
}

namespace {

// The length of the UTF-8 sequence at the start of `s`: 0 when it is invalid, or when it is cut
// short by the end of `s` (reported through `cut`).
std::size_t Utf8SequenceLength(std::string_view s, bool* cut) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  // The second-byte limits reject overlong forms (0xE0, 0xF0), surrogates (0xED) and values above
  // U+10FFFF (0xF4); leads 0x80 to 0xC1 and above 0xF4 fall to the invalid branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= s.size()) {
      *cut = true;
      return 0;
    }
    const unsigned char b = byte(i);
    if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
  }
  return length;
}

}  // namespace

Detected DetectEncoding(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) return {TextEncoding::kUtf8, 3};
  while (!head.empty()) {
    bool cut = false;
    const std::size_t length = Utf8SequenceLength(head, &cut);
    if (cut) break;
    // One invalid sequence anywhere before the end of head decides GB18030; an empty head stays
    // UTF-8.
    if (length == 0) return {TextEncoding::kGb18030, 0};
    head.remove_prefix(length);
  }
  return {TextEncoding::kUtf8, 0};
}

}  // namespace tarvel::csvlog
