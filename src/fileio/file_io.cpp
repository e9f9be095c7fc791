/*
 * Opens, positions and writes C stdio files for the capture and log code, using the same calls on
 * Windows and POSIX. OpenForReading opens only regular files; it checks the path before opening
 * and the descriptor after, and reports a refusal through optional text and error-code outputs.
 * WriteAll reports exactly how many bytes reached the stream and keeps the first error it meets.
 */
#include "fileio/file_io.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "format/system_error.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvel::fileio {
namespace {

// The last failure's errno; an I/O error when the call did not set one.
int LastError() {
  // A failed call does not always set errno. Falling back to EIO keeps a failure non-zero, so
  // Written::ok() cannot report success for it.
  return errno != 0 ? errno : EIO;
}

}  // namespace

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  // The mode is widened one char at a time, which keeps ASCII modes such as "rb" intact.
  std::wstring wide_mode(mode, mode + std::strlen(mode));
  return _wfopen(path.c_str(), wide_mode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

std::FILE* OpenForReading(const std::filesystem::path& path, std::string* error,
                          std::error_code* system) {
  // Either output may be null; each one given is filled, and the result is always null.
  const auto fail = [&](std::error_code why) -> std::FILE* {
    if (error)
      *error = why == format::NotARegularFileError() ? std::string(kNotARegularFile)
                                                     : std::strerror(why.value());
    if (system) *system = why;
    return nullptr;
  };
  const auto fail_errno = [&](int e) { return fail({e, std::generic_category()}); };
#ifdef _WIN32
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (std::filesystem::is_directory(status)) return fail_errno(EISDIR);
  // When status itself fails, the open below reports the system's reason.
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return fail(format::NotARegularFileError());
  std::FILE* file = OpenFile(path, "rb");
  if (!file) return fail_errno(LastError());
  return file;
#else
  // Looked at before opening (opening a device may do something to it), and once more through
  // the descriptor, opened without waiting, in case the name was replaced in between.
  const auto refusal = [](const struct stat& info) -> std::error_code {
    if (S_ISDIR(info.st_mode)) return {EISDIR, std::generic_category()};
    if (!S_ISREG(info.st_mode)) return format::NotARegularFileError();
    return {};
  };
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return fail_errno(LastError());
  if (const std::error_code why = refusal(info)) return fail(why);
  // O_NONBLOCK stops a named pipe that replaced the file since the stat from waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail_errno(LastError());
  std::error_code why;
  if (::fstat(fd, &info) != 0) {
    why = {LastError(), std::generic_category()};
  } else {
    why = refusal(info);
  }
  // Blocking mode is restored only for a file that passed the checks, so later reads behave
  // normally.
  if (!why && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    why = {LastError(), std::generic_category()};
  std::FILE* file = !why ? ::fdopen(fd, "rb") : nullptr;
  if (!file) {
    if (!why) why = {LastError(), std::generic_category()};
    ::close(fd);
    return fail(why);
  }
  return file;
#endif
}

void RemoveRegularFile(const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status does not follow a link, so a link is never removed, and neither is the file it
  // names; errors are ignored.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)))
    std::filesystem::remove(path, ec);
}

bool SeekTo(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

std::string Written::reason() const {
  return std::strerror(error);
}

Written WriteAll(std::FILE* file, std::string_view bytes) {
  Written result;
  // errno is cleared so that LastError sees only what fwrite set.
  errno = 0;
  result.bytes = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
  if (result.bytes != bytes.size()) result.error = LastError();
  errno = 0;
  // A flush failure is recorded only when the write succeeded, so the first error is the one
  // returned.
  if (std::fflush(file) != 0 && result.ok()) result.error = LastError();
  if (!result.ok()) {
    std::clearerr(file);
    // errno is set again after clearerr so that callers read the error that was returned.
    errno = result.error;
  }
  return result;
}

}  // namespace tarvel::fileio
