#include "fileio/file_io.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvel::fileio {
namespace {

// The last failure's errno; an I/O error when the call did not set one.
int LastError() {
  return errno != 0 ? errno : EIO;
}

}  // namespace

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  std::wstring wide_mode(mode, mode + std::strlen(mode));
  return _wfopen(path.c_str(), wide_mode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

std::FILE* OpenForReading(const std::filesystem::path& path, std::string* error) {
  const auto fail = [&](std::string why) -> std::FILE* {
    if (error) *error = std::move(why);
    return nullptr;
  };
#ifdef _WIN32
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (std::filesystem::is_directory(status)) return fail(std::strerror(EISDIR));
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return fail(std::string(kNotARegularFile));
  std::FILE* file = OpenFile(path, "rb");
  if (!file) return fail(std::strerror(LastError()));
  return file;
#else
  // Looked at before opening (opening a device may do something to it), and once more through
  // the descriptor, opened without waiting, in case the name was replaced in between.
  const auto refusal = [](const struct stat& info) -> std::string {
    if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode)) return std::string(kNotARegularFile);
    return {};
  };
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return fail(std::strerror(LastError()));
  if (std::string why = refusal(info); !why.empty()) return fail(std::move(why));
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(LastError()));
  std::string why;
  if (::fstat(fd, &info) != 0) {
    why = std::strerror(LastError());
  } else {
    why = refusal(info);
  }
  if (why.empty() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    why = std::strerror(LastError());
  std::FILE* file = why.empty() ? ::fdopen(fd, "rb") : nullptr;
  if (!file) {
    if (why.empty()) why = std::strerror(LastError());
    ::close(fd);
    return fail(std::move(why));
  }
  return file;
#endif
}

void RemoveRegularFile(const std::filesystem::path& path) {
  std::error_code ec;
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
  errno = 0;
  result.bytes = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
  if (result.bytes != bytes.size()) result.error = LastError();
  errno = 0;
  if (std::fflush(file) != 0 && result.ok()) result.error = LastError();
  if (!result.ok()) {
    std::clearerr(file);
    errno = result.error;
  }
  return result;
}

}  // namespace tarvel::fileio
