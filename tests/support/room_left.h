#pragma once
// A disk with little room left, for the tests of what a full disk does: the process's
// file-size limit stands in for it (a write past the limit is cut short and fails with EFBIG,
// as one on a full disk fails with ENOSPC). POSIX only.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace tarvel::test_support {

// Lets files grow to `bytes` only; the limit is lifted again by Lift or at the end of the
// scope.
class RoomLeft {
 public:
  explicit RoomLeft(std::size_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &original_);
    rlimit limit = original_;
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~RoomLeft() { Lift(); }
  RoomLeft(const RoomLeft&) = delete;
  RoomLeft& operator=(const RoomLeft&) = delete;
  void Lift() { setrlimit(RLIMIT_FSIZE, &original_); }

 private:
  rlimit original_{};
};

}  // namespace tarvel::test_support
