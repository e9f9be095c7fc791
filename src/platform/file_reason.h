#pragma once
// A reason a file could not be used, for the message log: the file layer's refusal of what is
// no regular file (a named pipe, a device: never opened for reading, as its opening could wait
// for ever) in the user's words, any other reason (UTF-8) as it is.

#include <QString>
#include <string>

#include "fileio/file_io.h"
#include "format/system_error.h"

namespace tarvel::platform {

inline QString FileReasonText(const std::string& reason) {
  if (reason == fileio::kNotARegularFile)
    return QString::fromStdString(format::SystemErrorText(format::NotARegularFileError()));
  return QString::fromStdString(reason);
}

}  // namespace tarvel::platform
