#pragma once
// A file that holds one fuzz input at a time, so a fuzz target runs a reader's real file code on
// each input. On Linux it is an anonymous in-memory file (memfd) opened by its /proc path and
// never touches the disk; on Windows it is a file in the temporary folder, rewritten
// for every input and removed at the end. Aborts when the system refuses, which is a fault of
// the run, not of the code under test.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#else
#include <process.h>

#include <cstdio>
#include <system_error>
#endif

namespace tarvel::fuzz {

#ifdef __linux__

class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : fd_(memfd_create(name, 0)) {
    if (fd_ < 0) std::abort();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  // Makes the file hold exactly `size` bytes of `data`; returns its path.
  const std::filesystem::path& Hold(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(fd_, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    return path_;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  int fd_;
  std::filesystem::path path_;
};

#else

class MemoryFile {
 public:
  // Named after `name` and the process, so replays running side by side never share one.
  explicit MemoryFile(const char* name) {
    std::error_code ec;
    path_ = std::filesystem::temp_directory_path(ec) /
            (std::string(name) + "_" + std::to_string(_getpid()) + ".bin");
    if (ec) std::abort();
  }
  ~MemoryFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Makes the file hold exactly `size` bytes of `data`; returns its path. The readers of the
  // previous input must have closed it.
  const std::filesystem::path& Hold(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = _wfopen(path_.c_str(), L"wb");
    if (!file) std::abort();
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) std::abort();
    return path_;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

#endif

}  // namespace tarvel::fuzz
