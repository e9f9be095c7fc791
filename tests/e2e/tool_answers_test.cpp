// The helper programs answer --help and --version as the station does: on standard output,
// with exit status 0, nothing on standard error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_process.h"

namespace tarvel::e2e {
namespace {

// One expected run of a helper program: `out` must begin the program's standard output, and `err`
// is looked for in standard error only when the expected exit status is not 0.
struct Answer {
  const char* program;
  std::vector<std::string> args;
  int exit_code;
  std::string out;  // standard output begins with this
  const char* err;  // standard error contains this
};

class ToolAnswerTest : public ::testing::TestWithParam<Answer> {};

TEST_P(ToolAnswerTest, AnswersOnTheRightStream) {
  const Answer& a = GetParam();
  const RunResult r = RunProgram(a.program, a.args);
  EXPECT_EQ(r.exit_code, a.exit_code) << r.err;
  // rfind(a.out, 0) is 0 only when the output starts with a.out; the empty prefix of the exit-2
  // cases matches any output.
  EXPECT_EQ(r.out.rfind(a.out, 0), 0u) << r.out;
  // On success standard error must be exactly empty; on failure it need only contain a.err.
  if (a.exit_code == 0) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_NE(r.err.find(a.err), std::string::npos) << r.err;
  }
}

// Status 0 for each version and help request; status 2 for a bad value, an unknown option, or
// tarvel-magfit run without its file.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ToolAnswerTest,
    ::testing::Values(
        Answer{TARVEL_SIM_PATH, {"--version"}, 0, "tarvel-sim " TARVEL_VERSION "\n", ""},
        Answer{TARVEL_SIM_PATH, {"-v"}, 0, "tarvel-sim " TARVEL_VERSION "\n", ""},
        Answer{TARVEL_SIM_PATH, {"-h"}, 0, "usage: tarvel-sim", ""},
        Answer{TARVEL_SIM_PATH, {"--version=1"}, 2, "", "bad or missing value for --version"},
        Answer{TARVEL_DECODE_PATH, {"--version"}, 0, "tarvel-decode " TARVEL_VERSION "\n", ""},
        Answer{TARVEL_DECODE_PATH, {"-v"}, 0, "tarvel-decode " TARVEL_VERSION "\n", ""},
        Answer{TARVEL_DECODE_PATH, {"-h"}, 0, "Usage: tarvel-decode", ""},
        Answer{TARVEL_MAGFIT_PATH, {"--version"}, 0, "tarvel-magfit " TARVEL_VERSION "\n", ""},
        Answer{TARVEL_MAGFIT_PATH, {"-v"}, 0, "tarvel-magfit " TARVEL_VERSION "\n", ""},
        Answer{TARVEL_MAGFIT_PATH, {"--help"}, 0, "usage: tarvel-magfit FILE.csv\n", ""},
        Answer{TARVEL_MAGFIT_PATH, {"-h"}, 0, "usage: tarvel-magfit FILE.csv\n", ""},
        Answer{TARVEL_MAGFIT_PATH, {}, 2, "", "usage: tarvel-magfit"},
        Answer{TARVEL_MAGFIT_PATH, {"--fit"}, 2, "", "unknown option --fit"}));

}  // namespace
}  // namespace tarvel::e2e
