#pragma once
// The only access to the settings file: one value read or written per call, nothing cached.
// Every call opens and closes the file, so a change made by one window is what the next read
// sees.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace tarvel::settings {

// A settings file is a few hundred bytes; a larger one is not ours and is neither read nor
// written.
inline constexpr std::uintmax_t kMaxIniFileSize = 64 * 1024;

// The value of `key` in `section` of the file at `path`, cut to 254 characters; "" when the
// file, the section or the key does not exist, or the file cannot be used (cannot be read, is
// larger than kMaxIniFileSize, or is not 8-bit text: IniReadProblem says which).
std::string ReadIniValue(std::string_view section, std::string_view key,
                         const std::filesystem::path& path);

// Stores `value` under `key` in `section`, creating the file, section and key as needed and
// keeping every other line. The file is saved whole (fileio::SaveWholeFile), so a full disk or
// a crash never leaves it half-written, and a folder that lets only the file be written keeps
// it unchanged. A symbolic link keeps pointing where it did (the file it points to is written)
// and the file keeps its permissions. Returns false, with the reason in `error`, when the file
// could not be written: it is read-only, the system refused, or it is no file of ours (larger
// than kMaxIniFileSize: std::errc::file_too_large; not 8-bit text:
// std::errc::illegal_byte_sequence), which is never overwritten.
bool WriteIniValue(std::string_view section, std::string_view key, std::string_view value,
                   const std::filesystem::path& path, std::error_code* error = nullptr);

// What keeps the file at `path` from being read as settings with a `section` section: one
// message-log line (UTF-8) naming the reason, or "" when nothing does (a missing file
// included: the defaults are what it would hold). A UTF-8 byte-order mark is skipped, and the
// line says so.
std::string IniReadProblem(const std::filesystem::path& path, std::string_view section);

// Why a change could not be saved to the file at `path` now; empty when it could. Found out
// as the save goes (the file may be written, a temporary file can be made beside it), changing
// nothing.
std::error_code IniWriteProblem(const std::filesystem::path& path);

// The message-log line (UTF-8) saying that changes to the settings are not saved, and why.
std::string NotSavedLine(const std::filesystem::path& path, std::error_code why);

}  // namespace tarvel::settings
