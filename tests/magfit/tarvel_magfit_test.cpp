// The tarvel-magfit program on files: a session's samples give the distortion back as JSON,
// and a file that is not a sample file fails with a line number.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "magfit/sample_csv.h"
#include "synthetic.h"

namespace {

struct Result {
  int status = -1;
  std::string out;
};

// Runs the tool through the shell with errors merged into the output. exec makes the tool itself
// the process that pclose waits on, so the status is the tool's own exit code. status stays -1
// when the pipe cannot be opened or the tool did not exit normally.
Result RunTool(const std::filesystem::path& file) {
  const std::string command =
      std::string("exec '") + TARVEL_MAGFIT_PATH + "' '" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  Result r;
  if (!pipe) return r;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    r.out.append(buffer, n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The number after "key": in the JSON text.
double Field(const std::string& json, const std::string& key) {
  // Skips the opening quote, the key, the closing quote and the colon, which is key.size() + 3
  // characters. For key x the number starts four characters after the match, and std::stod stops
  // at the next comma or brace. The first match wins.
  const std::size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return NAN;
  return std::stod(json.substr(at + key.size() + 3));
}

class TarvelMagfitTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Each test gets its own folder under the temporary directory, named after the test. TearDown
  // deletes it with everything written there.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tarvel_magfit_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(TarvelMagfitTest, FitsASessionFileAndPrintsOneJsonObject) {
  std::mt19937 rng(41);
  const auto d = magfit_test::RandomDistortion(rng);
  auto samples = magfit_test::Samples(d, 2500, 1.0, rng, [](const auto&) { return true; });
  for (auto& s : samples)
    s = {std::round(s.x), std::round(s.y), std::round(s.z)};  // raw counts, as the window writes
  const Result r = RunTool(Write("s.csv", tarvel::magfit::SampleCsvText(samples)));
  ASSERT_EQ(r.status, 0) << r.out;
  // The only newline is the last character, so the JSON is a single line.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
  EXPECT_NE(r.out.find("\"stage\":\"full\""), std::string::npos) << r.out;
  EXPECT_NEAR(Field(r.out, "x"), d.offset.x, 5);
  EXPECT_NEAR(Field(r.out, "coverage_pct"), 100, 0.1);
  EXPECT_LT(Field(r.out, "rms_pct"), 1.5);
  // A full fit carries an empty reason, so the key is left out of the JSON.
  EXPECT_EQ(r.out.find("reason"), std::string::npos);
}

TEST_F(TarvelMagfitTest, BadFileMissingFileAndFolderFail) {
  const Result bad = RunTool(Write("bad.csv", "mx,my,mz\n1,2,3\n4,five,6\n"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("line 3"), std::string::npos) << bad.out;
  for (const auto& unreadable : {dir_ / "none.csv", dir_}) {  // missing, a folder
    const Result r = RunTool(unreadable);
    EXPECT_EQ(r.status, 1) << r.out;
    // When the file cannot be read, the error is printed and no JSON follows.
    EXPECT_EQ(r.out.find("samples"), std::string::npos) << r.out;
  }
  const Result few = RunTool(Write("few.csv", "mx,my,mz\n1,2,3\n"));
  // A readable file holding a single sample is not a failure: the tool exits 0 and reports stage
  // none.
  EXPECT_EQ(few.status, 0);
  EXPECT_NE(few.out.find("\"stage\":\"none\""), std::string::npos) << few.out;
}

}  // namespace
