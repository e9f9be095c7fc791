#pragma once
// Gain sets in files: the P, I and D of the flight controller's five loops, with the date,
// the port and a free note, as a small INI text (docs/gain-sets.md). Plain C++, no Qt.
//
// Contract:
//  - Gains are f32, as the board reports them and its write command carries them. Every
//    finite f32 (negative zero and subnormals included) is written in its shortest text that
//    reads back to the same bits, so a set read back is bit for bit the set written.
//  - `date`, `port` and `note` are UTF-8 text without control characters other than tab
//    (IsValidNote); the file escapes what its lines need. The library gives them no meaning.
//    They end up in the message log, where a NUL cuts what is copied and the others garble the
//    line, so WriteGainSet refuses a set whose texts hold them, and reading drops them (a line
//    break becomes a space): a file written by hand, or by an older station, with "\n" or
//    "\x00" in its note still gives its gains.
//  - ReadGainSet / ParseGainSet refuse a file that is not a gain set (header, version), lacks
//    a loop or one of its three values, holds a value that is not a number, not finite or out
//    of f32's range, a key twice or a key or section this version does not know, a bad escape,
//    or is over kMaxGainSetBytes; `problem` then gets one line of Chinese text naming the
//    problem and where (line number or section and key).
//  - WriteGainSet saves the file whole (fileio::SaveWholeFile: a link is written through,
//    the permissions kept), so a failed write (a full disk) leaves the old file as it was and
//    no half file; `problem` gets the system's reason.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvel::tuning {

struct LoopGains {
  float p = 0, i = 0, d = 0;
};

struct GainSet {
  // Loops 1..5 as on the wire, at [0]..[4]: roll, pitch, yaw, altitude, angle balance.
  std::array<LoopGains, 5> loops{};
  std::string date;  // when the set was saved, as the caller writes it
  std::string port;  // the port the board was on
  std::string note;  // free text
};

inline constexpr std::size_t kMaxGainSetBytes = 64 * 1024;
inline constexpr int kGainSetVersion = 1;

// Whether `text` may be a gain set's note, date or port: no control characters other than
// tab (U+0000..U+001F, U+007F, U+0080..U+009F).
bool IsValidNote(std::string_view text);
// `text` made valid: each line break (LF, CR or CR LF) becomes a space, so the words on either
// side stay apart, and the other control characters but tab are dropped.
std::string ValidNote(std::string_view text);

// The file's text.
std::string GainSetText(const GainSet& set);
// The set in `text`, or empty with the reason in `problem`.
std::optional<GainSet> ParseGainSet(std::string_view text, std::string* problem);

// Reads the file at `path` (a regular file only), or empty with the reason in `problem`.
std::optional<GainSet> ReadGainSet(const std::filesystem::path& path, std::string* problem);
// Writes the file at `path`; false with the reason in `problem` when it could not.
bool WriteGainSet(const std::filesystem::path& path, const GainSet& set, std::string* problem);

}  // namespace tarvel::tuning
