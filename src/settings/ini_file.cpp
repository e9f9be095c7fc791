/*
 * Reads the settings file into a Contents that sorts it into usable text, too large, UTF-16 or not
 * text. Every public call reads the file afresh through Read. The value read parses only usable
 * text, the write refuses the other kinds, and the two message builders turn the same findings
 * into log lines. Writing rebuilds the whole text with IniTextWithValue and saves it in one piece
 * with fileio::SaveWholeFile.
 */
#include "settings/ini_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileio/file_io.h"
#include "fileio/whole_file.h"
#include "format/system_error.h"
#include "settings/ini_text.h"

namespace tarvel::settings {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// What the file holds, and whether it is settings text at all.
struct Contents {
  // kText is the only kind for which text is filled in. The other kinds are files that are neither
  // read nor overwritten.
  enum class Kind { kText, kTooLarge, kNotText, kUtf16 };
  bool exists = false;
  std::error_code error;  // it could not be read
  Kind kind = Kind::kText;
  std::string text;  // "" unless it is text
};

using fileio::OpenFile;

// The failure the last call left in errno (an I/O error when it did not say).
std::error_code LastError() {
  // Some failures leave errno at 0, and an error code of 0 would read as success, so EIO stands in
  // for them.
  return {errno != 0 ? errno : EIO, std::generic_category()};
}

std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  // Copies the UTF-8 bytes into a std::string so the path can be joined into the UTF-8 log lines.
  return std::string(text.begin(), text.end());
}

// Only control bytes are refused, so UTF-8 and any other 8-bit encoding pass. A UTF-16 file
// without a byte-order mark has NUL bytes beside its ASCII letters and comes out as kNotText.
bool IsText(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Tab, line ends, form feed and the end-of-file mark of old editors are text too.
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != '\v' && b != 0x1A)
      return false;
  }
  return true;
}

Contents Read(const fs::path& path) {
  Contents c;
  std::error_code ec;
  c.exists = fs::exists(path, ec);
  // When exists fails, c.exists is false and the error is kept, so the early return below reports
  // the failure, not a missing file.
  if (ec) c.error = ec;
  if (!c.exists) return c;
  if (fs::is_directory(path, ec)) {
    c.error = std::make_error_code(std::errc::is_a_directory);
    return c;
  }
  const auto size = fs::file_size(path, ec);
  if (ec) {
    c.error = ec;
    return c;
  }
  // Checks the size before opening, so a huge file is never read into memory.
  if (size > kMaxIniFileSize) {
    c.kind = Contents::Kind::kTooLarge;
    return c;
  }
  std::FILE* file = OpenFile(path, "rb");
  if (!file) {
    c.error = LastError();
    return c;
  }
  // If the file grew after file_size, up to one extra byte is read. With a size of 65536 and 65537
  // bytes read, the check below reports kTooLarge.
  std::string text(static_cast<std::size_t>(size) + 1, '\0');  // one more: it may have grown
  text.resize(std::fread(text.data(), 1, text.size(), file));
  // ferror has to be checked before fclose, because the stream cannot be asked afterwards.
  const bool failed = std::ferror(file) != 0;
  if (failed) c.error = LastError();
  std::fclose(file);
  if (failed) return c;
  if (text.size() > kMaxIniFileSize) {
    c.kind = Contents::Kind::kTooLarge;
  } else if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    c.kind = Contents::Kind::kUtf16;
  } else if (!IsText(text)) {
    c.kind = Contents::Kind::kNotText;
  } else {
    // Every other kind leaves text empty, so a value read on an unusable file finds nothing and
    // returns "".
    c.text = std::move(text);
  }
  return c;
}

std::error_code Write(std::string_view section, std::string_view key, std::string_view value,
                      const fs::path& path) {
  // Read through a symbolic link; the save writes through it too.
  const Contents now = Read(path);
  // Nothing is written when the current contents could not be read, since the rebuilt text would
  // lose the lines already in the file.
  if (now.error) return now.error;
  if (now.kind == Contents::Kind::kTooLarge) return std::make_error_code(std::errc::file_too_large);
  if (now.kind != Contents::Kind::kText)
    return std::make_error_code(std::errc::illegal_byte_sequence);
#ifdef _WIN32
  // Used only when the text gives no line ending of its own, such as an empty or missing file.
  constexpr std::string_view kEol = "\r\n";
#else
  constexpr std::string_view kEol = "\n";
#endif
  // A read-only file is refused by the save and stays as it is.
  return fileio::SaveWholeFile(path, IniTextWithValue(now.text, section, key, value, kEol)).error;
}

}  // namespace

std::string ReadIniValue(std::string_view section, std::string_view key,
                         const std::filesystem::path& path) {
  const Contents c = Read(path);
  // Any problem leaves c.text empty, which gives "" here. IniReadProblem tells the reasons apart.
  return IniTextValue(c.text, section, key);
}

bool WriteIniValue(std::string_view section, std::string_view key, std::string_view value,
                   const std::filesystem::path& path, std::error_code* error) {
  const std::error_code why = Write(section, key, value, path);
  if (error) *error = why;
  return !why;
}

std::string IniReadProblem(const std::filesystem::path& path, std::string_view section) {
  const Contents c = Read(path);
  const std::string file = "设置文件 " + PathText(path) + " ";
  const std::string defaults = "，已使用默认设置";
  // The error is tested before exists, because a failed check also leaves exists false and would
  // otherwise read as a missing file.
  if (c.error) return file + "无法读取（" + format::SystemErrorText(c.error) + "）" + defaults;
  if (!c.exists) return {};
  switch (c.kind) {
    case Contents::Kind::kTooLarge: return file + "大于 64 KB，不是设置文件" + defaults;
    case Contents::Kind::kUtf16:
      return file + "以 UTF-16 的字节顺序标记开头，是 UTF-16 编码，无法读取" + defaults;
    case Contents::Kind::kNotText: return file + "不是文本文件" + defaults;
    case Contents::Kind::kText: break;
  }
  if (!IniTextHasSection(c.text, section)) {
    return file + "中没有 [" + std::string(section) + "] 节" + defaults;
  }
  // The byte-order mark note is given only once the section has been found, since the
  // missing-section line matters more.
  if (std::string_view(c.text).starts_with(kUtf8Bom))
    return file + "以 UTF-8 的字节顺序标记开头，已跳过该标记读取设置";
  return {};
}

std::error_code IniWriteProblem(const std::filesystem::path& path) {
  return fileio::WholeFileSaveProblem(path);
}

std::string NotSavedLine(const std::filesystem::path& path, std::error_code why) {
  std::string reason;
  // These two codes are ones Write makes up for files it refuses, so they get their own wording
  // instead of the system text.
  if (why == std::errc::file_too_large) {
    reason = "大于 64 KB，不是设置文件";
  } else if (why == std::errc::illegal_byte_sequence) {
    reason = "不是设置文本";
  } else {
    reason = format::SystemErrorText(why);
  }
  return "设置文件 " + PathText(path) + " 无法写入（" + reason + "），设置的更改不会保存";
}

}  // namespace tarvel::settings
