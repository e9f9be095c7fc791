#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarvel::settings {
namespace {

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
  EXPECT_FALSE(std::filesystem::exists(dir_ / "OSC.ini.tmp"));
}

TEST_F(IniFileTest, FailedWriteReportsFalseAndLeavesTheFileAlone) {
  ASSERT_TRUE(WriteIniValue("COM", "Port", "3", path_));
  // A directory where the temporary file must go makes the write fail.
  std::filesystem::create_directory(dir_ / "OSC.ini.tmp");
  EXPECT_FALSE(WriteIniValue("COM", "Port", "4", path_));
  EXPECT_EQ(ReadIniValue("COM", "Port", path_), "3");
}

TEST_F(IniFileTest, WriteIntoMissingFolderFails) {
  EXPECT_FALSE(WriteIniValue("COM", "Port", "3", dir_ / "no" / "such" / "OSC.ini"));
}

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
