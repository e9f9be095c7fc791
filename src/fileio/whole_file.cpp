#include "fileio/whole_file.h"

#include <cerrno>
#include <cstdint>
#include <cwctype>
#include <random>

#include "format/system_error.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvel::fileio {
namespace {

namespace fs = std::filesystem;
using NameString = fs::path::string_type;

// Links followed before a chain is taken for a loop (the kernel's own limit on Linux).
constexpr int kMaxLinks = 40;
// Of the target's name, the temporary's name keeps this many characters, so that a long but
// valid name still leaves room for the rest.
constexpr std::size_t kKeptNameLength = 64;
// Names tried for the temporary file before giving up (each one taken already).
constexpr int kNameTries = 100;

std::error_code Errno(int e) {
  return {e, std::generic_category()};
}

// The failure the last call left in errno (an I/O error when it did not say).
std::error_code LastErrno() {
  return Errno(errno != 0 ? errno : EIO);
}

// The file a save replaces, and what is there now.
struct Target {
  fs::path path;
  bool exists = false;
#ifndef _WIN32
  struct stat info {};
#endif
};

// The first characters of `name`, never cut inside a character.
NameString Shortened(NameString name) {
  if (name.size() <= kKeptNameLength) return name;
  std::size_t cut = kKeptNameLength;
#ifdef _WIN32
  if (name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF) --cut;  // a surrogate pair's first half
#else
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
    --cut;
#endif
  name.resize(cut);
  return name;
}

// ".NAME.XXXXXX.tmp" beside `target`, XXXXXX six random letters and digits.
fs::path TemporaryBeside(const fs::path& target) {
  static constexpr char kLetters[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  NameString name(1, '.');
  name += Shortened(target.filename().native());
  name += '.';
  for (int i = 0; i < 6; ++i)
    name += static_cast<NameString::value_type>(kLetters[pick(random)]);
  for (const char c : std::string_view(".tmp"))
    name += static_cast<NameString::value_type>(c);
  return target.parent_path() / name;
}

void RemoveTemporary(const fs::path& temp) {
  std::error_code ignored;
  fs::remove(temp, ignored);
}

#ifdef _WIN32

std::error_code WindowsError(DWORD code) {
  return {static_cast<int>(code), std::system_category()};
}

std::error_code LastWindowsError() {
  const DWORD code = GetLastError();
  return code != 0 ? WindowsError(code) : Errno(EIO);
}

// The file an existing link leads to, by the system's own resolution of the whole chain.
std::error_code FinalPath(const fs::path& link, fs::path* final_path) {
  HANDLE handle = CreateFileW(link.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastWindowsError();
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED);
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                       FILE_NAME_NORMALIZED);
  }
  const std::error_code why = length == 0 ? LastWindowsError() : std::error_code();
  CloseHandle(handle);
  if (why) return why;
  buffer.resize(length);
  *final_path = buffer;
  return {};
}

// Whether `name` is one of the names Windows gives its devices in every folder (NUL, CON,
// COM1, ...; with any extension).
bool IsDeviceName(const fs::path& name) {
  std::wstring stem = name.native();
  stem = stem.substr(0, stem.find(L'.'));
  while (!stem.empty() && (stem.back() == L' ' || stem.back() == L':'))
    stem.pop_back();
  for (wchar_t& c : stem)
    c = static_cast<wchar_t>(towupper(c));
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
    if (stem == device) return true;
  return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) &&
         stem[3] >= L'1' && stem[3] <= L'9';
}

std::error_code FindTarget(const fs::path& path, Target* target) {
  target->path = path;
  // A name ending in a separator names a folder.
  if (path.filename().empty()) return Errno(EISDIR);
  // Never opened, not even to look: a device answers to its name in every folder.
  if (IsDeviceName(path.filename())) return format::NotARegularFileError();
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    // Nothing there yet: the file is made. A missing folder is found when the temporary is.
    if (code == ERROR_FILE_NOT_FOUND) return {};
    return WindowsError(code);
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    fs::path final_path;
    const std::error_code why = FinalPath(path, &final_path);
    // A link that points nowhere cannot be followed here: the file takes the link's place.
    if (why == WindowsError(ERROR_FILE_NOT_FOUND) || why == WindowsError(ERROR_PATH_NOT_FOUND))
      return {};
    if (why) return why;
    target->path = final_path;
    attributes = GetFileAttributesW(final_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastWindowsError();
  }
  target->exists = true;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Errno(EISDIR);
  // Anything else that is no file on a disk (a pipe): looked at, never opened for writing.
  HANDLE look = CreateFileW(target->path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (look == INVALID_HANDLE_VALUE) return LastWindowsError();
  const DWORD type = GetFileType(look);
  CloseHandle(look);
  if (type != FILE_TYPE_DISK) return format::NotARegularFileError();
  // A read-only file stays as it is, though its folder would let a new file replace it. The
  // attribute is looked at itself too: Wine lets root open such a file for writing.
  if (attributes & FILE_ATTRIBUTE_READONLY) return WindowsError(ERROR_ACCESS_DENIED);
  HANDLE probe = CreateFileW(target->path.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return LastWindowsError();
  CloseHandle(probe);
  return {};
}

std::error_code CreateTemporary(const Target& target, fs::path* temp, std::FILE** file) {
  for (int tries = 0; tries < kNameTries; ++tries) {
    *temp = TemporaryBeside(target.path);
    HANDLE handle = CreateFileW(temp->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      return WindowsError(code);
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
      CloseHandle(handle);
      RemoveTemporary(*temp);
      return Errno(EMFILE);
    }
    *file = _fdopen(fd, "wb");
    if (!*file) {
      const std::error_code why = LastErrno();
      _close(fd);
      RemoveTemporary(*temp);
      return why;
    }
    return {};
  }
  return Errno(EEXIST);
}

std::error_code SyncFile(std::FILE* file) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return FlushFileBuffers(handle) ? std::error_code() : LastWindowsError();
}

// std::filesystem::rename of MinGW's library reports every refusal but a denied access as an
// I/O error; MoveFileExW gives the system's reason.
std::error_code Replace(const fs::path& temp, const fs::path& target) {
  if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {};
  return LastWindowsError();
}

void SyncFolder(const fs::path&) {}  // MOVEFILE_WRITE_THROUGH did it

#else

std::error_code FindTarget(const fs::path& path, Target* target) {
  fs::path at = path;
  for (int links = 0;; ++links) {
    // A name ending in a separator names a folder.
    if (at.filename().empty()) return Errno(EISDIR);
    if (::lstat(at.c_str(), &target->info) != 0) {
      if (errno != ENOENT) return LastErrno();
      // Nothing there (or a link's target not there): the file is made there. A missing
      // folder is found when the temporary is.
      target->path = at;
      target->exists = false;
      return {};
    }
    if (!S_ISLNK(target->info.st_mode)) break;
    if (links == kMaxLinks) return Errno(ELOOP);
    std::string to(static_cast<std::size_t>(target->info.st_size) + 1, '\0');
    for (;;) {
      const ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
      if (n < 0) return LastErrno();
      if (static_cast<std::size_t>(n) < to.size()) {
        to.resize(static_cast<std::size_t>(n));
        break;
      }
      to.resize(to.size() * 2);  // the link changed (or says nothing of its size)
    }
    const fs::path next(to);
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  target->path = at;
  target->exists = true;
  if (S_ISDIR(target->info.st_mode)) return Errno(EISDIR);
  if (!S_ISREG(target->info.st_mode)) return format::NotARegularFileError();
  // A read-only file stays as it is, though its folder would let a new file replace it: it
  // is opened for writing (without waiting, writing nothing) to see whether it may be.
  const int fd = ::open(at.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return LastErrno();
  struct stat now {};
  std::error_code why;
  if (::fstat(fd, &now) != 0) {
    why = LastErrno();
  } else if (!S_ISREG(now.st_mode)) {
    why = format::NotARegularFileError();  // replaced in between
  }
  ::close(fd);
  return why;
}

std::error_code CreateTemporary(const Target& target, fs::path* temp, std::FILE** file) {
  // Private while it is written when it replaces a file (which may be private); a new file
  // gets what every created file gets.
  const mode_t mode = target.exists ? 0600 : 0666;
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    if (tries == kNameTries) return Errno(EEXIST);
    *temp = TemporaryBeside(target.path);
    fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return LastErrno();
  }
  if (target.exists) {
    // Best effort: only root may give a file to another owner, and some file systems keep no
    // permissions; the save is no worse for it.
    if (target.info.st_uid != ::geteuid() || target.info.st_gid != ::getegid()) {
      [[maybe_unused]] const int owned = ::fchown(fd, target.info.st_uid, target.info.st_gid);
    }
    [[maybe_unused]] const int moded = ::fchmod(fd, target.info.st_mode & 07777);
  }
  *file = ::fdopen(fd, "wb");
  if (!*file) {
    const std::error_code why = LastErrno();
    ::close(fd);
    RemoveTemporary(*temp);
    return why;
  }
  return {};
}

std::error_code SyncFile(std::FILE* file) {
  if (::fsync(::fileno(file)) == 0) return {};
  // A file system that cannot sync has written what it could.
  if (errno == EINVAL || errno == ENOTSUP) return {};
  return LastErrno();
}

std::error_code Replace(const fs::path& temp, const fs::path& target) {
  return ::rename(temp.c_str(), target.c_str()) == 0 ? std::error_code() : LastErrno();
}

// The new name on the disk too: best effort, the content is there already.
void SyncFolder(const fs::path& target) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  [[maybe_unused]] const int synced = ::fsync(fd);
  ::close(fd);
}

#endif

}  // namespace

std::string SaveResult::reason() const {
  return format::SystemErrorText(error);
}

SaveResult SaveWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  return SaveWholeFile(path, [bytes](std::FILE* file) -> std::error_code {
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
      return LastErrno();
    return {};
  });
}

SaveResult SaveWholeFile(const std::filesystem::path& path,
                         const std::function<std::error_code(std::FILE*)>& write) {
  Target target;
  if (const std::error_code why = FindTarget(path, &target)) return {why};
  fs::path temp;
  std::FILE* file = nullptr;
  if (const std::error_code why = CreateTemporary(target, &temp, &file)) return {why};
  std::error_code why;
  try {
    if (write) why = write(file);
  } catch (...) {
    std::fclose(file);
    RemoveTemporary(temp);
    throw;
  }
  errno = 0;
  if (!why && std::fflush(file) != 0) why = LastErrno();
  if (!why && std::ferror(file)) why = Errno(EIO);  // a write whose failure was not passed on
  if (!why) why = SyncFile(file);
  errno = 0;
  if (std::fclose(file) != 0 && !why) why = LastErrno();
  if (!why) why = Replace(temp, target.path);
  if (why) {
    RemoveTemporary(temp);
    return {why};
  }
  SyncFolder(target.path);
  return {};
}

std::error_code WholeFileSaveProblem(const std::filesystem::path& path) {
  Target target;
  if (const std::error_code why = FindTarget(path, &target)) return why;
  fs::path temp;
  std::FILE* file = nullptr;
  if (const std::error_code why = CreateTemporary(target, &temp, &file)) return why;
  std::fclose(file);
  RemoveTemporary(temp);
  return {};
}

}  // namespace tarvel::fileio
