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

const char* Common(const std::error_condition& c) {
  if (c.category() != std::generic_category()) return nullptr;
  switch (c.value()) {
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
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY: return kBusy;
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NOT_READY:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_NETNAME_DELETED: return kDeviceGone;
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
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text.empty() ? "错误代码 " + std::to_string(code) : text;
}
#endif

}  // namespace

std::string SystemErrorText(std::error_code error) {
  const int saved = errno;
  std::string text;
  if (!error) {
    text = "未知错误";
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

}  // namespace tarvel::format
