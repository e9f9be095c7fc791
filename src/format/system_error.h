#pragma once
// The operating system's errors as the user reads them. Every message that passes on why the
// system refused something (a file, the settings file, the serial port) gives the reason
// through SystemErrorText, so the common reasons read in Chinese whatever the system's language
// and the rest keep the system's own words.

#include <string>
#include <system_error>

namespace tarvel::format {

// The reason in UTF-8: the common failures in Chinese (no space, a file too large, no
// permission, a read-only file system, not found, busy or temporarily unavailable, the device
// gone, an I/O error, a folder where a file was wanted, a file where a folder was wanted, a
// name too long, a loop of symbolic links, no serial device, no regular file); any other as
// "系统错误（the system's text）". Takes an errno value (generic category), a std::filesystem
// error, NotARegularFileError() and, on Windows, a system error code. Leaves errno as it was,
// so a caller may still look at it afterwards.
std::string SystemErrorText(std::error_code error);
// The same for an errno value.
std::string SystemErrorText(int errno_value);

// The refusal of a path that names something other than a regular file or a folder (a named
// pipe, a device) where a file is read or saved whole: such a thing is never opened, since
// opening it may wait for ever or act on the device, and no errno says so. Its message() is
// "not a regular file", for the English tools.
std::error_code NotARegularFileError();

}  // namespace tarvel::format
