#include "settings/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileio/file_io.h"
#include "format/system_error.h"
#include "settings/ini_text.h"

namespace tarvel::settings {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// What the file holds, and whether it is settings text at all.
struct Contents {
  enum class Kind { kText, kTooLarge, kNotText, kUtf16 };
  bool exists = false;
  std::error_code error;  // it could not be read
  Kind kind = Kind::kText;
  std::string text;  // "" unless it is text
};

using fileio::OpenFile;

// The failure the last call left in errno (an I/O error when it did not say).
std::error_code LastError() {
  return {errno != 0 ? errno : EIO, std::generic_category()};
}

QString ToQString(const fs::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.wstring());
#else
  return QFile::decodeName(path.c_str());
#endif
}

fs::path ToPath(const QString& path) {
#ifdef _WIN32
  return path.toStdWString();
#else
  return QFile::encodeName(path).toStdString();
#endif
}

std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The file a symbolic link (or a chain of them) points to; `path` itself when it is none.
// Writing goes there, so the link stays. (Qt follows links on Windows too, where
// std::filesystem of MinGW does not see them.)
fs::path LinkTarget(const fs::path& path) {
  QFileInfo info(ToQString(path));
  if (!info.isSymbolicLink()) return path;
  for (int depth = 0; depth < 32 && info.isSymbolicLink(); ++depth)
    info.setFile(info.symLinkTarget());
  return ToPath(info.filePath());
}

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
  if (size > kMaxIniFileSize) {
    c.kind = Contents::Kind::kTooLarge;
    return c;
  }
  std::FILE* file = OpenFile(path, "rb");
  if (!file) {
    c.error = LastError();
    return c;
  }
  std::string text(static_cast<std::size_t>(size) + 1, '\0');  // one more: it may have grown
  text.resize(std::fread(text.data(), 1, text.size(), file));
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
    c.text = std::move(text);
  }
  return c;
}

// Whether the existing file may be changed: opened for writing, nothing written.
std::error_code TryWrite(const fs::path& path) {
  std::FILE* file = OpenFile(path, "r+b");
  if (!file) return LastError();
  std::fclose(file);
  return {};
}

// Writes `text` as the whole file; `created` says whether the file was opened (and so may
// hold part of it).
std::error_code WriteAll(const fs::path& path, std::string_view text, bool* created = nullptr) {
  std::FILE* out = OpenFile(path, "wb");
  if (created) *created = out != nullptr;
  if (!out) return LastError();
  errno = 0;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
  std::error_code why = written ? std::error_code() : LastError();
  if (std::fclose(out) != 0 && !why) why = LastError();
  return why;
}

std::error_code Write(std::string_view section, std::string_view key, std::string_view value,
                      const fs::path& path) {
  const fs::path target = LinkTarget(path);
  const Contents now = Read(target);
  if (now.error) return now.error;
  if (now.kind == Contents::Kind::kTooLarge) return std::make_error_code(std::errc::file_too_large);
  if (now.kind != Contents::Kind::kText)
    return std::make_error_code(std::errc::illegal_byte_sequence);
  // A read-only file stays as it is, though its folder would let a new one replace it.
  if (now.exists) {
    if (const std::error_code why = TryWrite(target)) return why;
  }
#ifdef _WIN32
  constexpr std::string_view kEol = "\r\n";
#else
  constexpr std::string_view kEol = "\n";
#endif
  const std::string updated = IniTextWithValue(now.text, section, key, value, kEol);

  fs::path temp = target;
  temp += ".tmp";
  std::error_code ec;
  // Something in the temporary file's place is no refusal by the folder (Windows reports a
  // folder opened as a file as a denied access).
  if (fs::is_directory(temp, ec)) return std::make_error_code(std::errc::is_a_directory);
  bool created = false;
  if (const std::error_code why = WriteAll(temp, updated, &created)) {
    if (created) fs::remove(temp, ec);
    // A folder that only the file may be changed in: the file is written in place.
    const bool folder_refused =
        why == std::errc::permission_denied || why == std::errc::operation_not_permitted;
    return now.exists && folder_refused ? WriteAll(target, updated) : why;
  }
  if (now.exists) {
    const fs::perms perms = fs::status(target, ec).permissions();
    if (!ec) fs::permissions(temp, perms, ec);
  }
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return ec;
  }
  return {};
}

}  // namespace

std::string ReadIniValue(std::string_view section, std::string_view key,
                         const std::filesystem::path& path) {
  const Contents c = Read(path);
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
  if (std::string_view(c.text).starts_with(kUtf8Bom))
    return file + "以 UTF-8 的字节顺序标记开头，已跳过该标记读取设置";
  return {};
}

std::error_code IniWriteProblem(const std::filesystem::path& path) {
  const fs::path target = LinkTarget(path);
  std::error_code ec;
  if (fs::exists(target, ec)) return TryWrite(target);
  if (ec) return ec;
  // No file yet: whether one can be made beside it where a write makes it.
  fs::path temp = target;
  temp += ".tmp";
  std::FILE* probe = OpenFile(temp, "wb");
  if (!probe) return LastError();
  std::fclose(probe);
  fs::remove(temp, ec);
  return {};
}

std::string NotSavedLine(const std::filesystem::path& path, std::error_code why) {
  std::string reason;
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
