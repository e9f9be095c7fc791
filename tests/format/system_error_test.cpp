#include "format/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#ifdef _WIN32
#include <windows.h>
#endif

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
  std::vector<std::error_code> chinese;
  for (int e : {ENOSPC, EACCES, EPERM, EROFS, ENOENT, EBUSY, EAGAIN, ENODEV, ENXIO, EIO, EISDIR,
                ENOTDIR, EFBIG, ENAMETOOLONG, ELOOP, ENOTTY})
    chinese.emplace_back(e, std::generic_category());
  chinese.push_back(NotARegularFileError());
#ifdef _WIN32
  // What Windows itself reports for the same failures (std::filesystem, the serial port).
  for (DWORD e :
       {ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
        ERROR_SHARING_VIOLATION, ERROR_DEVICE_REMOVED, ERROR_BAD_COMMAND, ERROR_GEN_FAILURE,
        ERROR_DIRECTORY, ERROR_FILE_TOO_LARGE, ERROR_FILENAME_EXCED_RANGE,
        ERROR_CANT_RESOLVE_FILENAME, ERROR_INVALID_NAME, ERROR_BAD_PATHNAME})
    chinese.emplace_back(static_cast<int>(e), std::system_category());
#endif
  for (const std::error_code& e : chinese) {
    SCOPED_TRACE(e.message());
    errno = EINTR;
    const std::string text = SystemErrorText(e);
    EXPECT_FALSE(text.empty());
    EXPECT_FALSE(HasLatinLetter(text)) << text;
    EXPECT_EQ(errno, EINTR);
  }
  EXPECT_EQ(SystemErrorText(EACCES), SystemErrorText(EPERM));
  // Each kind of failure has words of its own: a reason shared by two would mislead.
  std::set<std::string> distinct;
  for (int e : {EACCES, EROFS, ENOENT, EISDIR, ENOTDIR, EFBIG, ENAMETOOLONG, ELOOP, ENOTTY, EIO,
                ENODEV, ENOSPC, EBUSY})
    EXPECT_TRUE(distinct.insert(SystemErrorText(e)).second) << SystemErrorText(e);
  EXPECT_TRUE(distinct.insert(SystemErrorText(NotARegularFileError())).second);
  // The English tools keep the system's kind of words.
  EXPECT_EQ(NotARegularFileError().message(), "not a regular file");
#ifdef _WIN32
  EXPECT_EQ(SystemErrorText(std::error_code(ERROR_DIRECTORY, std::system_category())),
            SystemErrorText(ENOTDIR));
  EXPECT_EQ(SystemErrorText(std::error_code(ERROR_CANT_RESOLVE_FILENAME, std::system_category())),
            SystemErrorText(ELOOP));
#endif
  EXPECT_EQ(SystemErrorText(EINVAL), "系统错误（" + std::string(std::strerror(EINVAL)) + "）");

  // As std::filesystem reports it, on Windows in the system's own codes.
  std::error_code ec;
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path("no-such-folder") / "no-such-file", ec),
            static_cast<std::uintmax_t>(-1));
  EXPECT_EQ(SystemErrorText(ec), SystemErrorText(ENOENT));
}

}  // namespace
}  // namespace tarvel::format
