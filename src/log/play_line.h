#pragma once
// What the player makes of one line of a log: which texts go to which display. Plain C++.
//
// A line is split at every ","; the handler of the file's kind then takes its fields in a fixed
// order. Taking a field the line does not have fails, and the text taken last stays current for
// the displays of that field (a short line repeats its last text; an empty line shows "").
// Texts stay in the file's encoding; the window decodes them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel::csvlog {

// Which handler a file's title selects: the index of the title's last field.
enum class LineKind { kAttitude, kSensor, kCombined };
LineKind KindOfFieldMax(int play_field_max);

// The index of the last piece of `title` split at ",": its number of commas, or -1 for an
// empty title (a file without a first line).
int FieldMax(std::string_view title);

struct PlayRow {
  bool has_attitude = false;  // yaw..pressure below are to be shown
  bool has_sensors = false;   // the nine sensor texts below are to be shown
  // yaw, roll, pitch, altitude, temperature, pressure: columns 1 to 6 as the recorder writes them
  std::array<std::string, 6> attitude;
  std::array<std::string, 9> sensors;  // acc_x..mag_z
  std::string time;                    // the row's time stamp
};

// The texts of one line for the given kind.
PlayRow PlayLine(LineKind kind, std::string_view line);

// How the bytes of a log file are to be read.
enum class TextEncoding { kUtf8, kGb18030 };
struct Detected {
  TextEncoding encoding = TextEncoding::kUtf8;
  std::size_t bom_size = 0;  // bytes of a UTF-8 byte-order mark to skip at the start
};
// From the first bytes of a file: a byte-order mark or valid UTF-8 means UTF-8, anything else
// GB18030 (files from Chinese Windows machines). A multi-byte character cut by the end of
// `head` does not count against UTF-8.
Detected DetectEncoding(std::string_view head);

}  // namespace tarvel::csvlog
