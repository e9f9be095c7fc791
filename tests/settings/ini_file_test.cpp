#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#ifdef _WIN32
#include <share.h>
#else
#include <unistd.h>

#include "support/room_left.h"
#endif

namespace tarvel::settings {
namespace {

// The names in `dir`, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tarvel_ini_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = dir_ / "OSC.ini";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::filesystem::path path_;
};

TEST_F(IniFileTest, MissingFileReadsEmptyAndFirstWriteCreatesIt) {
  EXPECT_EQ(ReadIniValue("COM", "Port", path_), "");
  ASSERT_TRUE(WriteIniValue("COM", "Port", "3", path_));
  ASSERT_TRUE(WriteIniValue("COM", "Settings", "9600,n,8,1", path_));
  EXPECT_EQ(ReadIniValue("COM", "Port", path_), "3");
  EXPECT_EQ(ReadIniValue("COM", "Settings", path_), "9600,n,8,1");
  EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"OSC.ini"});  // no temporary left
}

// The old settings stay whole whatever stops the new text. A folder that lets only the file be
// written gets no new text either: written in place, the file would be lost on a full disk.
TEST_F(IniFileTest, FailedWriteReportsFalseAndLeavesTheFileAlone) {
  struct Case {
    const char* what;
    bool folder_read_only;
  };
  const Case cases[] = {
#ifdef _WIN32
      {"the file held open by a program that lets nobody write it", false},
#else
      {"a full disk", false},
      {"a full disk, in a folder that lets only the file be written", true},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    std::filesystem::remove(path_);
    ASSERT_TRUE(WriteIniValue("COM", "Port", "3", path_));
    std::error_code why;
    bool written = true;
#ifdef _WIN32
    std::FILE* held = _wfsopen(path_.c_str(), L"rb", _SH_DENYWR);
    ASSERT_NE(held, nullptr);
    written = WriteIniValue("COM", "Port", "4", path_, &why);
    std::fclose(held);
#else
    std::filesystem::permissions(path_, std::filesystem::perms(0666));
    if (c.folder_read_only) std::filesystem::permissions(dir_, std::filesystem::perms(0555));
    // Root may write anything: the refusal is shown as an ordinary user.
    const bool root = geteuid() == 0;
    if (root) {
      ASSERT_EQ(seteuid(65534), 0);
    }
    {
      test_support::RoomLeft room(4);
      written = WriteIniValue("COM", "Port", "4", path_, &why);
    }
    if (root) {
      ASSERT_EQ(seteuid(0), 0);
    }
#endif
    EXPECT_FALSE(written);
    EXPECT_TRUE(why);
    EXPECT_EQ(ReadIniValue("COM", "Port", path_), "3");
    EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"OSC.ini"});
  }
}

TEST_F(IniFileTest, WriteIntoMissingFolderFails) {
  EXPECT_FALSE(WriteIniValue("COM", "Port", "3", dir_ / "no" / "such" / "OSC.ini"));
}

// A file the station cannot use is read as no file, and the start-up line says why.
TEST_F(IniFileTest, AnUnusableFileIsNamedWithItsReason) {
  struct Case {
    const char* what;
    std::string text;    // written as the file; "-" for none, "/" for a folder
    const char* reason;  // a part of the start-up line, nullptr for none
    const char* port;    // what Port reads
  };
  const std::string large = "[COM]\nPort=3\n" + std::string(64 * 1024, ';');
  const Case cases[] = {
      {"missing", "-", nullptr, ""},
      {"usable", "[COM]\nPort=3\n", nullptr, "3"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF[COM]\nPort=3\n", "UTF-8", "3"},
      {"without the section", "[PORT]\nPort=3\n", "[COM]", ""},
      {"UTF-16", std::string("\xFF\xFE[\0C\0O\0M\0]\0", 12), "UTF-16", ""},
      {"binary", std::string("[COM]\nPort=3\n\0\x01", 15), "不是文本文件", ""},
      {"too large", large, "64 KB", ""},
      {"a folder", "/", "无法读取", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(path_);
    if (c.text == "/") {
      std::filesystem::create_directory(path_);
    } else if (c.text != "-") {
      std::ofstream(path_, std::ios::binary) << c.text;
    }
    const std::string line = IniReadProblem(path_, "COM");
    if (c.reason) {
      EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    } else {
      EXPECT_EQ(line, "");
    }
    EXPECT_EQ(ReadIniValue("COM", "Port", path_), c.port);
  }
}

#ifndef _WIN32
// A link to the settings (kept elsewhere) stays a link, the file keeps its permissions, and a
// read-only file is left alone though its folder would let a new file take its place.
TEST_F(IniFileTest, WritingKeepsALinkThePermissionsAndAReadOnlyFile) {
  std::filesystem::create_directory(dir_ / "kept");
  const auto target = dir_ / "kept" / "OSC.ini";
  std::ofstream(target) << "[COM]\nPort=3\n";
  std::filesystem::permissions(target, std::filesystem::perms(0640));
  std::filesystem::create_symlink(std::filesystem::path("kept") / "OSC.ini", path_);
  ASSERT_TRUE(WriteIniValue("COM", "Port", "4", path_));
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  EXPECT_EQ(ReadIniValue("COM", "Port", target), "4");
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));

  // Root may write anything: the refusal is shown as an ordinary user.
  std::filesystem::permissions(target, std::filesystem::perms(0444));
  std::filesystem::permissions(dir_ / "kept", std::filesystem::perms::all);
  const uid_t user = geteuid();
  if (user == 0) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  std::error_code why;
  EXPECT_FALSE(WriteIniValue("COM", "Port", "5", target, &why));
  EXPECT_EQ(why, std::errc::permission_denied);
  EXPECT_EQ(IniWriteProblem(path_), std::errc::permission_denied);
  if (user == 0) {
    ASSERT_EQ(seteuid(0), 0);
  }
  EXPECT_EQ(ReadIniValue("COM", "Port", target), "4");
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0444));
}
#endif

#ifdef _WIN32
// OSC.ini as Windows tools leave it: Notepad writes CR LF, and a byte-order mark when it saves
// as UTF-8. A file the station makes on Windows has CR LF; one from elsewhere keeps its LF.
TEST_F(IniFileTest, WindowsFilesAreReadAndKeepTheirLineEnds) {
  struct Case {
    const char* what;
    const char* before;  // nullptr: no file yet
    const char* after;   // once Port is 5 and Baud is 9600
  };
  const Case cases[] = {
      {"made by the station", nullptr, "[COM]\r\nPort=5\r\nBaud=9600\r\n"},
      {"from Notepad", "[COM]\r\nPort=3\r\n", "[COM]\r\nPort=5\r\nBaud=9600\r\n"},
      {"from Notepad as UTF-8", "\xEF\xBB\xBF[COM]\r\nPort=3\r\n",
       "\xEF\xBB\xBF[COM]\r\nPort=5\r\nBaud=9600\r\n"},
      {"from Linux", "[COM]\nPort=3\n", "[COM]\nPort=5\nBaud=9600\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path_);
    if (c.before) {
      std::ofstream(path_, std::ios::binary) << c.before;
      EXPECT_EQ(ReadIniValue("COM", "Port", path_), "3");
    }
    ASSERT_TRUE(WriteIniValue("COM", "Port", "5", path_));
    ASSERT_TRUE(WriteIniValue("COM", "Baud", "9600", path_));
    std::ifstream in(path_, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.after);
  }
}
#endif

}  // namespace
}  // namespace tarvel::settings
