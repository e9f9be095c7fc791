#pragma once
// Reading a file as from a disk: for the benchmarks of opening logs and captures from an
// earlier day.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace tarvel::bench {

// Drops the file's pages from the page cache, so the next reads come from the disk as after a
// reboot (only this file's pages; no privileges needed). Written pages stay cached until they
// are on disk, so they are written first. The time it takes is not counted in `state`.
inline void DropFromCacheUntimed(benchmark::State& state, const std::filesystem::path& path) {
  state.PauseTiming();
  if (const int fd = open(path.c_str(), O_RDONLY); fd >= 0) {
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
  state.ResumeTiming();
}

}  // namespace tarvel::bench
