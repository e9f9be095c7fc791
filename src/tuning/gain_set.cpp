/*
 * Turns a GainSet into INI-like text and back, and reads and writes it as a file. Text fields are
 * escaped on writing and unescaped on reading, then stripped of control characters. Gains go out
 * as shortest round-trip float text. ParseGainSet walks the text line by line as a small state
 * machine: a fixed two-line header, then one section per loop. Each key may appear once. The first
 * fault fails the parse and sets a one-line reason naming the line. ReadGainSet and WriteGainSet
 * wrap the parser and the formatter with file I/O and the size limit.
 */
#include "tuning/gain_set.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "fileio/file_io.h"
#include "fileio/whole_file.h"
#include "format/system_error.h"
#include "format/trim.h"

namespace tarvel::tuning {
namespace {

constexpr std::string_view kHeaderSection = "gain-set";
constexpr std::string_view kFormat = "tarvel-gains";
constexpr std::array<std::string_view, 5> kLoopNames = {"roll", "pitch", "yaw", "altitude",
                                                        "balance"};
constexpr std::array<std::string_view, 3> kGainKeys = {"p", "i", "d"};
constexpr std::array<std::string_view, 4> kTextKeys = {"version", "date", "port", "note"};

// Writes a byte as "\x" followed by two upper-case hex digits; byte 0x1B gives "\x1B".
void AppendHex(std::string& out, unsigned char c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[c >> 4];
  out += kDigits[c & 15];
}

// One line's worth of `text`: backslash, control characters and spaces at either end escaped.
std::string Escape(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    // Only the first and last characters count as ends: " a b " becomes "\x20a b\x20", while the
    // inner space stays raw, and a lone " " is escaped too.
    const bool end = k == 0 || k + 1 == text.size();
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7F || (end && c == ' '))
      AppendHex(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses Escape; a backslash at the very end, an unknown escape letter or a "\x" without two hex
// digits makes the whole value invalid.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\\') {
      out += text[k];
      continue;
    }
    if (++k == text.size()) return std::nullopt;
    switch (text[k]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // k sits on the 'x', so both digits need k + 2 to be inside the text; "\x4" at the end of
        // a value fails here.
        if (k + 2 >= text.size()) return std::nullopt;
        const int hi = HexDigit(text[k + 1]), lo = HexDigit(text[k + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // This can produce a NUL or another control byte; the caller passes the result through
        // ValidNote, which drops it.
        out += static_cast<char>(hi * 16 + lo);
        k += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

std::string FloatText(float value) {
  char buffer[64];
  // std::to_chars without a precision gives the shortest text that parses back to the same float,
  // which is what makes a saved set read back bit for bit.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // If the conversion fails the result is empty, which ParseGainSet would later refuse as not a
  // number.
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string LineRef(int line) {
  return "第 " + std::to_string(line) + " 行：";
}

template <typename Array>
int IndexOf(const Array& names, std::string_view name) {
  for (std::size_t k = 0; k < names.size(); ++k)
    if (names[k] == name) return static_cast<int>(k);
  return -1;
}

// The length of the control character (other than tab) `text` starts with: 1 for C0 and DEL,
// 2 for C1 in UTF-8 (C2 80..C2 9F), else 0.
std::size_t ControlAt(std::string_view text) {
  // The text must not be empty; every caller passes a suffix starting at an index inside the
  // string.
  const auto c = static_cast<unsigned char>(text[0]);
  if ((c < 0x20 && c != '\t') || c == 0x7F) return 1;
  // The byte pair C2 80..C2 9F is the UTF-8 form of U+0080..U+009F; other C2 pairs, such as C2 A0,
  // are ordinary text.
  if (c == 0xC2 && text.size() > 1) {
    const auto next = static_cast<unsigned char>(text[1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

}  // namespace

bool IsValidNote(std::string_view text) {
  // Every byte position is tested, including continuation bytes, which never start a control
  // sequence under the rules of ControlAt.
  for (std::size_t k = 0; k < text.size(); ++k)
    if (ControlAt(text.substr(k)) != 0) return false;
  return true;
}

std::string ValidNote(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t k = 0; k < text.size();) {
    const std::size_t control = ControlAt(text.substr(k));
    if (control == 0) {
      out += text[k++];
      continue;
    }
    // At a CR that is followed by an LF, k moves onto the LF, so the pair yields a single space:
    // "a\r\nb" becomes "a b".
    if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;  // one break
    if (text[k] == '\n' || text[k] == '\r') out += ' ';
    // Other control characters are skipped with no replacement, so "a\x01b" becomes "ab", and a C1
    // pair skips both bytes.
    k += control;
  }
  return out;
}

std::string GainSetText(const GainSet& set) {
  // The first two non-comment lines are exactly the header that ParseGainSet requires, and its
  // leading "#" line is skipped as a comment.
  std::string out = "# tarvel-station PID 参数\n[gain-set]\nformat = tarvel-gains\nversion = ";
  out += std::to_string(kGainSetVersion);
  out += "\ndate = " + Escape(set.date);
  out += "\nport = " + Escape(set.port);
  out += "\nnote = " + Escape(set.note);
  out += '\n';
  // Sections follow kLoopNames order, so loops[k] lands in the section that the parser maps back
  // to index k.
  for (std::size_t k = 0; k < set.loops.size(); ++k) {
    const LoopGains& g = set.loops[k];
    out += "\n[";
    out += kLoopNames[k];
    out +=
        "]\np = " + FloatText(g.p) + "\ni = " + FloatText(g.i) + "\nd = " + FloatText(g.d) + "\n";
  }
  return out;
}

std::optional<GainSet> ParseGainSet(std::string_view text, std::string* problem) {
  const auto fail = [&](std::string why) -> std::optional<GainSet> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  // The size is checked before any scanning, so an oversized input costs nothing more.
  if (text.size() > kMaxGainSetBytes) return fail("文件过大（超过 64 KB），不是 PID 参数文件");
  // A NUL anywhere marks the input as binary rather than text.
  if (text.find('\0') != std::string_view::npos) return fail("不是文本文件，不是 PID 参数文件");
  // A UTF-8 byte order mark before the header is dropped so that it cannot hide the first "[".
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  GainSet set;
  // Which values were given: the header's text keys, then p/i/d of each loop.
  std::array<bool, kTextKeys.size()> text_seen{};
  std::array<std::array<bool, 3>, 5> gain_seen{};
  std::array<bool, 5> loop_seen{};
  bool format_seen = false;
  int section = -2;  // -2 before any, -1 the header, 0..4 a loop
  int line_number = 0;
  // The count goes from 0 to 2: the first meaningful line must be [gain-set], and the next must be
  // the format line. Blank and comment lines may come before and between them.
  int header_lines = 0;  // lines that must be "[gain-set]" and "format = tarvel-gains"
  const std::string not_a_set =
      "不是 PID 参数文件（应以 [gain-set] 和 format = tarvel-gains 开头）";
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    const std::string_view raw = text.substr(0, eol);
    // A last line without a newline is still read, and the loop ends once the text is used up.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    ++line_number;
    const std::string_view line = format::TrimBlanks(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    const std::string where = LineRef(line_number);

    if (line.front() == '[') {
      if (line.back() != ']') return fail(where + "节名缺少 ]");
      const std::string_view name = format::TrimBlanks(line.substr(1, line.size() - 2));
      if (header_lines == 0) {
        if (name != kHeaderSection) return fail(where + not_a_set);
        section = -1;
        ++header_lines;
        continue;
      }
      // A section straight after [gain-set], before the format line, fails as not a gain set.
      if (header_lines == 1) return fail(where + not_a_set);
      const int loop = IndexOf(kLoopNames, name);
      if (loop < 0) return fail(where + "不认识的节 [" + std::string(name) + "]");
      if (loop_seen[static_cast<std::size_t>(loop)]) {
        return fail(where + "节 [" + std::string(name) + "] 重复");
      }
      loop_seen[static_cast<std::size_t>(loop)] = true;
      section = loop;
      continue;
    }

    const std::size_t eq = line.find('=');
    if (header_lines < 2) {
      // With header_lines at 0, any key line comes before [gain-set]; at 1, only the format key
      // with its exact value is allowed.
      if (header_lines == 0 || eq == std::string_view::npos ||
          format::TrimBlanks(line.substr(0, eq)) != "format" || format::TrimBlanks(line.substr(eq + 1)) != kFormat)
        return fail(where + not_a_set);
      ++header_lines;
      format_seen = true;
      continue;
    }
    if (eq == std::string_view::npos) return fail(where + "不是“键 = 值”");
    const std::string_view key = format::TrimBlanks(line.substr(0, eq));
    const std::string_view value = format::TrimBlanks(line.substr(eq + 1));
    const std::string section_name =
        "[" +
        std::string(section < 0 ? kHeaderSection : kLoopNames[static_cast<std::size_t>(section)]) +
        "]";

    if (section < 0) {
      const int k = IndexOf(kTextKeys, key);
      if (k < 0) return fail(where + section_name + " 中不认识的键 " + std::string(key));
      if (text_seen[static_cast<std::size_t>(k)]) {
        return fail(where + section_name + " " + std::string(key) + " 重复");
      }
      text_seen[static_cast<std::size_t>(k)] = true;
      // The version is compared as text, so "01" or "1.0" is rejected even though each equals 1 as
      // a number.
      if (key == "version") {
        if (value != std::to_string(kGainSetVersion)) {
          return fail(where + "参数文件版本 " + std::string(value) + " 不受支持（只读版本 " +
                      std::to_string(kGainSetVersion) + "）");
        }
        continue;
      }
      const std::optional<std::string> unescaped = Unescape(value);
      if (!unescaped)
        return fail(where + std::string(key) +
                    " 中有无效的转义（\\ 后只能是 \\、n、r、t 或 x 加两位十六进制数）");
      (key == "date" ? set.date : key == "port" ? set.port : set.note) = ValidNote(*unescaped);
      continue;
    }

    const int k = IndexOf(kGainKeys, key);
    const std::string name = section_name + " " + std::string(key);
    if (k < 0) return fail(where + section_name + " 中不认识的键 " + std::string(key));
    // The key is marked as seen before its value is checked; a bad value ends the parse anyway.
    bool& seen = gain_seen[static_cast<std::size_t>(section)][static_cast<std::size_t>(k)];
    if (seen) return fail(where + name + " 重复");
    seen = true;
    float number = 0;
    // std::from_chars accepts neither a leading '+' nor surrounding text, and it does parse "inf"
    // and "nan", which the finiteness check below rejects.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // A value beyond the float range, such as "1e39", gets its own message.
    if (ec == std::errc::result_out_of_range) {
      return fail(where + name + " 的值 " + std::string(value) +
                  " 超出 f32 的范围（板子只收 f32）");
    }
    // Trailing characters, as in "1.5x", leave end short of the value's end and fail here.
    if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
      return fail(where + name + " 的值“" + std::string(value) + "”不是数");
    }
    if (!std::isfinite(number)) return fail(where + name + " 不是有限数");
    LoopGains& g = set.loops[static_cast<std::size_t>(section)];
    (k == 0 ? g.p : k == 1 ? g.i : g.d) = number;
  }
  // Reached when no header line appeared, for example in an empty file or one holding only
  // comments.
  if (!format_seen) return fail(not_a_set);
  // Only the version is required; a missing date, port or note leaves that field empty.
  if (!text_seen[0]) return fail("[gain-set] 缺少 version");
  // Missing parts are reported in loop order, and p before i before d within each loop.
  for (std::size_t loop = 0; loop < 5; ++loop) {
    const std::string name = "[" + std::string(kLoopNames[loop]) + "]";
    if (!loop_seen[loop]) return fail("缺少回路 " + name);
    for (std::size_t k = 0; k < 3; ++k) {
      if (!gain_seen[loop][k]) return fail(name + " 缺少 " + std::string(kGainKeys[k]));
    }
  }
  return set;
}

std::optional<GainSet> ReadGainSet(const std::filesystem::path& path, std::string* problem) {
  std::error_code why;
  std::FILE* file = fileio::OpenForReading(path, nullptr, &why);
  if (!file) {
    if (problem) *problem = "无法打开：" + format::SystemErrorText(why);
    return std::nullopt;
  }
  // One byte beyond the limit is read so that an oversized file shows up as too long to
  // ParseGainSet rather than being silently cut.
  std::string text(kMaxGainSetBytes + 1, '\0');
  // errno is cleared so that a read error can be told apart from a stale value; EIO stands in when
  // the stream failed without setting errno.
  errno = 0;
  const std::size_t got = std::fread(text.data(), 1, text.size(), file);
  const bool failed = std::ferror(file) != 0;
  const int error = errno != 0 ? errno : EIO;
  std::fclose(file);
  if (failed) {
    if (problem) *problem = "读取失败：" + format::SystemErrorText(error);
    return std::nullopt;
  }
  // Shrinking to the bytes actually read removes the NUL padding, which the parser would otherwise
  // reject as binary.
  text.resize(got);
  return ParseGainSet(text, problem);
}

bool WriteGainSet(const std::filesystem::path& path, const GainSet& set, std::string* problem) {
  const auto fail = [&](const std::string& why) {
    if (problem) *problem = "写入失败：" + why;
    return false;
  };
  // The texts are checked before anything touches the disk, so a refused set leaves any existing
  // file unchanged.
  if (!IsValidNote(set.note)) return fail("备注中有控制字符（只可有制表符）");
  if (!IsValidNote(set.date) || !IsValidNote(set.port)) return fail("日期或端口中有控制字符");
  const fileio::SaveResult saved = fileio::SaveWholeFile(path, GainSetText(set));
  if (!saved.ok()) return fail(saved.reason());
  return true;
}

}  // namespace tarvel::tuning
