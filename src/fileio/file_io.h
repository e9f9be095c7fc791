#pragma once
// Files as the capture and CSV log files use them: opened by a path that may hold any
// characters, moved to any offset, and written whole or with an exact count of what reached
// the file and why the rest did not. Plain C++.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tarvel::fileio {

// A file opened with fopen's `mode`; on Windows by its wide name, since the narrow one would be
// read in the ANSI code page and miss names it cannot spell. Null when it cannot be opened.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);
// The reason OpenForReading gives for a path that names no regular file.
inline constexpr std::string_view kNotARegularFile = "not a regular file";

// Opens an existing file for reading ("rb") without ever waiting. Only a regular file is
// opened: a directory is refused with the system's reason, anything else (a named pipe, whose
// opening would wait for a writer; a device) with kNotARegularFile. Null when refused or when
// it cannot be opened, with the reason in `error` (the system's English text, for the tools)
// and the failure in `system` (for format::SystemErrorText; format::NotARegularFileError()
// for what is no regular file).
std::FILE* OpenForReading(const std::filesystem::path& path, std::string* error,
                          std::error_code* system = nullptr);

// Removes `path` when it is a regular file (what a failed save leaves behind), never a device
// or anything else the name may stand for.
void RemoveRegularFile(const std::filesystem::path& path);

// Moves `file` to `offset`, also past 2 GiB (a long has 32 bits on Windows).
bool SeekTo(std::FILE* file, std::uint64_t offset);

// What a write did: how many bytes reached the file, and the system's error when not all did
// (or the file could not be flushed).
struct Written {
  std::size_t bytes = 0;
  int error = 0;  // an errno value; 0 when everything was written
  bool ok() const { return error == 0; }
  std::string reason() const;  // the system's text for `error`
};

// Writes all of `bytes` and flushes the stream. On a short write (a full disk) the stream's
// error flag is cleared again, so a later write is tried afresh, and errno holds the error.
Written WriteAll(std::FILE* file, std::string_view bytes);

}  // namespace tarvel::fileio
