// tarvel-magfit FILE.csv: fits the ellipsoid of a calibration session's sample file (written
// by the calibration window's "保存样本") and prints the result as one JSON object.
// Exit status: 0 with a result (even one without a fit), 1 when the file cannot be read or
// holds a line that is not a sample, 2 on wrong usage.
//
// On Windows standard output is switched to binary mode, so the JSON line ends in a bare
// newline as on Linux (the C runtime's text mode would write CR LF).

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "magfit/analysis.h"
#include "magfit/fit_json.h"
#include "magfit/sample_csv.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr const char* kUsage =
    "usage: tarvel-magfit FILE.csv\n"
    "       tarvel-magfit --help | --version\n"
    "\n"
    "Fits an ellipsoid to the magnetometer samples of FILE.csv (first line\n"
    "mx,my,mz, then one sample a line in raw counts) and prints the offset, the\n"
    "symmetric correction matrix, the radius, the RMS residual, the coverage and\n"
    "the fit stage as one JSON object.\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "  -v, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 a result (even one without a fit); 1 the file cannot be read or\n"
    "holds a line that is not a sample; 2 usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace tarvel::magfit;
  const std::string arg = argc == 2 ? argv[1] : "";
  if (arg == "--help" || arg == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (arg == "--version" || arg == "-v") {
    std::cout << "tarvel-magfit " TARVEL_VERSION "\n";
    return 0;
  }
  // A name starting with '-' is an option it does not know ("./-x.csv" names such a file).
  if (argc != 2 || (arg.size() > 1 && arg.front() == '-')) {
    if (argc == 2) std::cerr << "tarvel-magfit: unknown option " << arg << "\n";
    std::cerr << kUsage;
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "tarvel-magfit: cannot open " << argv[1] << "\n";
    return 1;
  }
  // Read so that a failed read shows: a folder opens as a file on Linux, then fails to read
  // (and copying the stream buffer would make it an empty file, "samples 0").
  std::string text;
  char buffer[1 << 16];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
    text.append(buffer, static_cast<std::size_t>(file.gcount()));
  if (file.bad()) {
    std::cerr << "tarvel-magfit: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string error;
  const auto samples = ParseSampleCsv(text, error);
  if (!samples) {
    std::cerr << "tarvel-magfit: " << argv[1] << ": " << error << "\n";
    return 1;
  }
#ifdef _WIN32
  std::cout.flush();
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // The tool has all the time it wants: fit every sample.
  std::cout << FitJson(Analyse(*samples, samples->size())) << "\n";
  return 0;
}
