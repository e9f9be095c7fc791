#include "format/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tarvel::format {
namespace {

bool HasLatinLetter(const std::string& text) {
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  return false;
}

// The reasons users meet read in Chinese, whatever the system's language; anything else keeps
// the system's words behind a Chinese lead.
TEST(SystemErrorTextTest, CommonReasonsInChineseOthersKeepTheSystemsText) {
  for (int e : {ENOSPC, EACCES, EPERM, EROFS, ENOENT, EBUSY, EAGAIN, ENODEV, ENXIO, EIO, EISDIR}) {
    SCOPED_TRACE(std::strerror(e));
    errno = EINTR;
    const std::string text = SystemErrorText(e);
    EXPECT_FALSE(text.empty());
    EXPECT_FALSE(HasLatinLetter(text)) << text;
    EXPECT_EQ(errno, EINTR);
  }
  EXPECT_EQ(SystemErrorText(EACCES), SystemErrorText(EPERM));
  EXPECT_NE(SystemErrorText(EACCES), SystemErrorText(EROFS));
  EXPECT_EQ(SystemErrorText(EINVAL), "系统错误（" + std::string(std::strerror(EINVAL)) + "）");

  // As std::filesystem reports it, on Windows in the system's own codes.
  std::error_code ec;
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path("no-such-folder") / "no-such-file", ec),
            static_cast<std::uintmax_t>(-1));
  EXPECT_EQ(SystemErrorText(ec), SystemErrorText(ENOENT));
}

}  // namespace
}  // namespace tarvel::format
