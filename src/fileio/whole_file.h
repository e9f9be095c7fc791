#pragma once
// Saving a file as a whole (a picture, an export, a gain set, samples, a capture of the line's
// history, the settings file), so that a failure never costs the user the file that was there.
// Plain C++.
//
// The contract of both SaveWholeFile overloads:
//  - The content is written into a temporary file beside the file that is replaced (same
//    folder, named ".NAME.XXXXXX.tmp": hidden where a leading dot hides, recognisable, never a
//    name a user's file has), flushed, synced to the disk and closed, and only then renamed
//    over it; on Windows an existing file is replaced in the same step (MoveFileExW with
//    MOVEFILE_REPLACE_EXISTING). Also when `write` throws, the temporary file is removed.
//  - Any failure leaves the old file exactly as it was and no temporary file behind, and says
//    why: the system's error (format::SystemErrorText words it for the user).
//  - A symbolic link is written through: the file it points to is replaced and the link stays.
//    A chain of links is followed, a relative target is taken from the link's folder, the
//    target of a link that points nowhere is created, and a loop of links fails with ELOOP.
//    On Windows a link to an existing file is followed by its final path
//    (GetFinalPathNameByHandleW); a link that points nowhere is replaced by the file.
//  - The replaced file keeps its permissions (and, where the system allows, its owner); a new
//    file gets those any created file gets (the umask and the folder's defaults apply). On
//    Windows the new file takes its folder's inherited access rights.
//  - Refused, and left alone: a file that may not be written (read-only), though its folder
//    would allow a replacement; a folder in its place (EISDIR); anything that is no regular
//    file (a named pipe, a device: format::NotARegularFileError()), which is never opened for
//    writing. A missing folder, or a file where the path needs a folder (ENOTDIR), fails with
//    the system's reason.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace tarvel::fileio {

// What a whole-file save did: ok, or the system's error and the reason in the user's words.
struct SaveResult {
  std::error_code error;  // empty when the file was saved
  bool ok() const { return !error; }
  std::string reason() const;  // format::SystemErrorText(error), UTF-8 Chinese
};

// Writes `bytes` as the whole file at `path`.
SaveResult SaveWholeFile(const std::filesystem::path& path, std::string_view bytes);

// The same with the content written by `write` into the (already opened, binary) temporary
// file; `write` returns the first error it met (empty: all written). The writer flushes, syncs
// and closes it. A stream left in error by `write` counts as a failed write.
SaveResult SaveWholeFile(const std::filesystem::path& path,
                         const std::function<std::error_code(std::FILE*)>& write);

// Why a save to `path` would fail now, content aside (a full disk shows only when writing):
// the same checks of what is at `path`, and a temporary file made beside it and removed
// again. Empty when nothing is in the way. Leaves the file as it was.
std::error_code WholeFileSaveProblem(const std::filesystem::path& path);

}  // namespace tarvel::fileio
