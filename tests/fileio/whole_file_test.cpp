#include "fileio/whole_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "format/system_error.h"
#include "support/scratch_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "support/room_left.h"
#endif

namespace tarvel::fileio {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOld = "the old content\n";
const std::string kNew = "the new content\n" + std::string(8192, 'n');
const std::error_condition kNotRegular = format::NotARegularFileError().default_error_condition();

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every temporary file a save may have left anywhere under `dir`.
std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.front() == '.' && name.ends_with(".tmp")) found.push_back(name);
  }
  return found;
}

struct Case {
  const char* what;
  // What is made in the scratch folder first, in order, one thing a line: "file NAME" (holding
  // kOld), "folder NAME", "link NAME TARGET", "pipe NAME", "device NAME" (a null device, which
  // only root can make), "mode NAME OCTAL".
  std::string made;
  std::string save_to;   // the path saved, in the scratch folder
  std::string lands_in;  // the file the content lands in ("" for none)
  // The failure expected (none: saved), as a condition, so a Windows code meets its errno.
  std::optional<std::error_condition> failure = std::nullopt;
  std::size_t room_left = 0;      // a disk with this much room left (0: enough)
  bool as_ordinary_user = false;  // root may write anything
};

const std::string kLongName = std::string(240, 'x') + ".csv";

const Case kCases[] = {
    {"a new file", "", "data.csv", "data.csv"},
    {"an existing file replaced", "file data.csv", "data.csv", "data.csv"},
    {"a folder in the file's place", "folder data.csv", "data.csv", "", std::errc::is_a_directory},
    {"a missing folder", "", "missing/data.csv", "", std::errc::no_such_file_or_directory},
    {"a read-only file, in a folder that would let it be replaced",
     "file data.csv\nmode data.csv 444", "data.csv", "data.csv", std::errc::permission_denied, 0,
     true},
#ifdef _WIN32
    // Windows says no more than that the path is not there.
    {"a file where the path needs a folder", "file notes", "notes/data.csv", "notes",
     std::errc::no_such_file_or_directory},
    {"a device's name, which names the device in every folder", "", "nul.csv", "", kNotRegular},
#else
    {"a file where the path needs a folder", "file notes", "notes/data.csv", "notes",
     std::errc::not_a_directory},
    // (Windows allows no path as long as this one.)
    {"a name too long for a temporary with the whole name beside it", "file " + kLongName,
     kLongName, kLongName},
    {"a full disk", "file data.csv", "data.csv", "data.csv", std::errc::file_too_large, 100},
    {"the permissions of the replaced file kept", "file data.csv\nmode data.csv 640", "data.csv",
     "data.csv"},
    {"a link to a file elsewhere, written through and kept",
     "folder kept\nfile kept/data.csv\nmode kept/data.csv 600\nlink data.csv kept/data.csv",
     "data.csv", "kept/data.csv"},
    {"a chain of relative links, each taken from its own folder",
     "folder a\nfolder a/b\nfile a/b/real.csv\nlink a/middle.csv b/real.csv\n"
     "link data.csv a/middle.csv",
     "data.csv", "a/b/real.csv"},
    {"a link that points nowhere yet", "folder kept\nlink data.csv kept/data.csv", "data.csv",
     "kept/data.csv"},
    {"a loop of links", "link a.csv b.csv\nlink b.csv a.csv", "a.csv", "",
     std::errc::too_many_symbolic_link_levels},
    {"a named pipe, never opened for writing", "pipe data.csv", "data.csv", "", kNotRegular},
    {"a device behind a link", "device null\nlink data.csv null", "data.csv", "", kNotRegular},
#endif
};

// Makes what `made` says in `dir`; the links made, with their targets.
std::vector<std::pair<fs::path, fs::path>> Make(const fs::path& dir, const std::string& made) {
  std::vector<std::pair<fs::path, fs::path>> links;
  std::istringstream lines(made);
  for (std::string kind, name, more; lines >> kind >> name;) {
    const fs::path at = dir / name;
    if (kind == "file") {
      std::ofstream(at, std::ios::binary) << kOld;
    } else if (kind == "folder") {
      fs::create_directory(at);
    } else if (kind == "mode") {
      lines >> more;
      fs::permissions(at, fs::perms(std::stoi(more, nullptr, 8)));
#ifndef _WIN32
    } else if (kind == "link") {
      lines >> more;
      fs::create_symlink(more, at);
      links.emplace_back(at, more);
    } else if (kind == "pipe") {
      EXPECT_EQ(::mkfifo(at.c_str(), 0644), 0);
    } else if (kind == "device") {
      // Root gets a node of its own (the null device's numbers): a fault here would replace
      // /dev/null for the whole machine. Anyone else may not replace /dev/null.
      if (::geteuid() == 0) {
        EXPECT_EQ(::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
      } else {
        fs::create_symlink("/dev/null", at);
      }
#endif
    } else {
      ADD_FAILURE() << "unknown: " << kind;
    }
  }
  return links;
}

// One save of each kind: the new content where it belongs, or the system's reason in Chinese
// and the old content untouched; links, permissions, pipes and devices as they were, and never
// a temporary left behind.
TEST(SaveWholeFileTest, SavesWholeOrLeavesTheOldFileAsItWas) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    test_support::ScratchDir scratch("tarvel_whole_file_");
    const fs::path& dir = scratch.path();
    const auto links = Make(dir, c.made);
    const fs::path lands_in = c.lands_in.empty() ? fs::path() : dir / c.lands_in;
    const bool had_old = !lands_in.empty() && fs::exists(lands_in);
    const auto perms_before = had_old ? fs::status(lands_in).permissions() : fs::perms::unknown;
    std::vector<std::pair<fs::path, fs::file_type>> kinds;  // of what was made
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      kinds.emplace_back(entry.path(), fs::symlink_status(entry.path()).type());
    SaveResult result;
    {
#ifndef _WIN32
      std::optional<test_support::RoomLeft> room;
      if (c.room_left > 0) room.emplace(c.room_left);
      const bool switch_user = c.as_ordinary_user && ::geteuid() == 0;
      if (switch_user) {
        fs::permissions(dir, fs::perms::all);
        ASSERT_EQ(::seteuid(65534), 0);
      }
#endif
      result = SaveWholeFile(dir / c.save_to, kNew);
#ifndef _WIN32
      if (switch_user) {
        ASSERT_EQ(::seteuid(0), 0);
      }
#endif
    }
    if (c.failure) {
      EXPECT_EQ(result.error, *c.failure) << result.error.message();
      EXPECT_FALSE(result.reason().empty());
      EXPECT_EQ(
          result.reason().find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
          std::string::npos)
          << result.reason();
    } else {
      EXPECT_TRUE(result.ok()) << result.error.message();
    }
    if (!lands_in.empty()) {
      EXPECT_EQ(ReadFile(lands_in), result.ok() ? kNew : had_old ? std::string(kOld) : "");
      if (had_old) {
        EXPECT_EQ(fs::status(lands_in).permissions(), perms_before);
      }
#ifndef _WIN32
      const mode_t mask = ::umask(0);
      ::umask(mask);
      if (!had_old && result.ok()) {
        EXPECT_EQ(fs::status(lands_in).permissions(), fs::perms(0666 & ~mask));
      }
#endif
    }
    for (const auto& [link, target] : links)
      EXPECT_EQ(fs::read_symlink(link), target);
    for (const auto& [path, kind] : kinds)
      EXPECT_EQ(fs::symlink_status(path).type(), kind) << path;
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>());
    // Windows removes no read-only file: the scratch folder could not go.
    if (had_old) fs::permissions(lands_in, fs::perms::owner_write, fs::perm_options::add);
  }
}

// What the writer is given fails on the way, saying so or leaving the stream in error: the old
// file stays as it was, and the writer's reason is the one given.
TEST(SaveWholeFileTest, AFailedWriteOfTheContentKeepsTheOldFile) {
  struct WriteCase {
    const char* what;
    std::error_code (*write)(std::FILE* file);
    std::error_condition failure;
  };
  const WriteCase cases[] = {
      {"the writer's own failure",
       [](std::FILE* file) {
         std::fputs("half", file);
         return std::make_error_code(std::errc::no_space_on_device);
       },
       std::errc::no_space_on_device},
#ifndef _WIN32  // (Windows's C library sets no error for it)
      {"a stream in error the writer did not report",
       [](std::FILE* file) {
         std::fputs("half", file);
         std::fgetc(file);  // reading a stream opened for writing sets its error
         return std::error_code();
       },
       std::errc::io_error},
#endif
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ScratchDir scratch("tarvel_whole_file_");
    const fs::path file = scratch.path() / "data.csv";
    std::ofstream(file, std::ios::binary) << kOld;
    const SaveResult result = SaveWholeFile(file, c.write);
    EXPECT_EQ(result.error, c.failure) << result.error.message();
    EXPECT_EQ(ReadFile(file), kOld);
    EXPECT_EQ(Temporaries(scratch.path()), std::vector<std::string>());
  }
}

// The probe finds what a save would meet, and changes nothing.
TEST(SaveWholeFileTest, TheProbeFindsWhatTheSaveWouldMeet) {
  test_support::ScratchDir scratch("tarvel_whole_file_");
  const fs::path& dir = scratch.path();
  Make(dir, "file data.csv\nfolder folder");
  EXPECT_FALSE(WholeFileSaveProblem(dir / "data.csv"));
  EXPECT_FALSE(WholeFileSaveProblem(dir / "new.csv"));
  EXPECT_EQ(WholeFileSaveProblem(dir / "folder"), std::errc::is_a_directory);
  EXPECT_EQ(WholeFileSaveProblem(dir / "missing" / "new.csv"),
            std::errc::no_such_file_or_directory);
  EXPECT_EQ(ReadFile(dir / "data.csv"), kOld);
  EXPECT_FALSE(fs::exists(dir / "new.csv"));
  EXPECT_EQ(Temporaries(dir), std::vector<std::string>());
}

}  // namespace
}  // namespace tarvel::fileio
