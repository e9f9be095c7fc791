/*
 * Turns a std::error_code into the reason shown to the user. SystemErrorText tries four things in
 * turn: an empty code, the file-kind category, on Windows the system category through
 * CommonWindows and WindowsText, and then the code's default error condition through Common.
 * Whatever none of them names keeps the library's own message inside "系统错误（…）". An errno and a
 * Windows code for the same failure share one Chinese constant, so they read alike.
 */
#include "format/system_error.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvel::format {
namespace {

// The Chinese reasons, one per kind of failure the user can do something about.
constexpr const char* kNoSpace = "磁盘空间不足";
constexpr const char* kNoPermission = "没有权限";
constexpr const char* kReadOnly = "文件系统是只读的";
constexpr const char* kNotFound = "文件或设备不存在";
constexpr const char* kBusy = "设备或文件正被占用，或暂时不可用";
constexpr const char* kDeviceGone = "设备已断开";
constexpr const char* kIoError = "输入/输出错误";
constexpr const char* kIsFolder = "这是一个文件夹，不是文件";
constexpr const char* kNotFolder = "路径中的某一级不是文件夹";
constexpr const char* kTooLarge = "文件超出了系统允许的大小";
constexpr const char* kNameTooLong = "文件名太长";
constexpr const char* kLinkLoop = "符号链接循环";
constexpr const char* kNotSerial = "不是串口设备";
constexpr const char* kNotRegular = "不是普通文件（命名管道、设备等不能打开）";
#ifdef _WIN32
constexpr const char* kBadName = "文件名或路径的写法无效";
#endif

// The failures no errno names; one so far.
class FileKindCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "tarvel-file-kind"; }
  std::string message(int) const override { return "not a regular file"; }
};

// One function-local instance, because error_category equality compares addresses: every code from
// NotARegularFileError must point at this object for the test in SystemErrorText to match.
const FileKindCategory& FileKind() {
  static const FileKindCategory category;
  return category;
}

// Maps only the generic category, so callers pass the errno-like condition of a code; nullptr
// sends them back to the system's own text.
const char* Common(const std::error_condition& c) {
  if (c.category() != std::generic_category()) return nullptr;
  switch (c.value()) {
    // A quota exceeded reads as no space; EDQUOT and ETXTBSY are guarded because not every
    // platform defines them.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return kNoSpace;
    case EACCES:
    case EPERM: return kNoPermission;
    case EROFS: return kReadOnly;
    case ENOENT: return kNotFound;
    case EBUSY:
    // Where EWOULDBLOCK equals EAGAIN, a second case label with the same value would not compile,
    // hence the guard.
    case EAGAIN:
#if defined(EWOULDBLOCK) && EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
#ifdef ETXTBSY
    case ETXTBSY:
#endif
      return kBusy;
    case ENODEV:
    case ENXIO: return kDeviceGone;
    case EIO: return kIoError;
    case EISDIR: return kIsFolder;
    case ENOTDIR: return kNotFolder;
    case EFBIG: return kTooLarge;
    case ENAMETOOLONG: return kNameTooLong;
    case ELOOP: return kLinkLoop;
    case ENOTTY: return kNotSerial;
    default: return nullptr;
  }
}

#ifdef _WIN32
// Windows reports its own codes (GetLastError) for what std::filesystem and the serial port do.
const char* CommonWindows(int code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return kNoSpace;
    case ERROR_ACCESS_DENIED: return kNoPermission;
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_READ_ONLY: return kReadOnly;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH: return kNotFound;
    case ERROR_DIRECTORY: return kNotFolder;
    case ERROR_FILE_TOO_LARGE: return kTooLarge;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return kNameTooLong;  // "The file name is too long"
    case ERROR_CANT_RESOLVE_FILENAME: return kLinkLoop;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return kBadName;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY: return kBusy;
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NOT_READY:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_NETNAME_DELETED:
    // What a USB serial adapter pulled while open answers every call with.
    case ERROR_BAD_COMMAND:
    case ERROR_OPERATION_ABORTED: return kDeviceGone;
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return kIoError;
    default: return nullptr;
  }
}

// The system's text of a Windows code in UTF-8 (error_code::message() gives it in the ANSI
// code page, which would not survive in a UTF-8 message).
std::string WindowsText(int code) {
  wchar_t* buffer = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the call store an allocated pointer into `buffer`, hence
  // the cast of its address; a length of 0 means no text was found.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), size, nullptr,
                        nullptr);
  }
  if (buffer) LocalFree(buffer);
  // Trailing CR, LF, spaces and periods are trimmed so the text sits cleanly inside the
  // parentheses.
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text.empty() ? "错误代码 " + std::to_string(code) : text;
}
#endif

}  // namespace

std::string SystemErrorText(std::error_code error) {
  // Saved because the conversions below may change errno.
  const int saved = errno;
  std::string text;
  if (!error) {
    text = "未知错误";
  } else if (error.category() == FileKind()) {
    text = kNotRegular;
#ifdef _WIN32
  } else if (error.category() == std::system_category()) {
    const char* common = CommonWindows(error.value());
    text = common ? common : "系统错误（" + WindowsText(error.value()) + "）";
#endif
  } else if (const char* common = Common(error.default_error_condition())) {
    text = common;
  } else {
    text = "系统错误（" + error.message() + "）";
  }
  errno = saved;
  return text;
}

std::string SystemErrorText(int errno_value) {
  return SystemErrorText(std::error_code(errno_value, std::generic_category()));
}

std::error_code NotARegularFileError() {
  // Value 1, not 0: a zero error_code counts as no error and would read as "未知错误".
  return {1, FileKind()};
}

}  // namespace tarvel::format
