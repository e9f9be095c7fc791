#pragma once
// Reading a file as from a disk: for the benchmarks of opening logs and captures from an
// earlier day.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace tarvel::bench {

// Drops the file's pages from the page cache, so the next reads come from the disk as after a
// reboot (only this file's pages; no privileges needed). Written pages stay cached until they
// are on disk, so they are written first.
inline void DropFromCache(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

}  // namespace tarvel::bench
