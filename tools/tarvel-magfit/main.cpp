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
#include <sstream>
#include <string>

#include "magfit/analysis.h"
#include "magfit/fit_json.h"
#include "magfit/sample_csv.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
  using namespace tarvel::magfit;
  if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    std::cerr << "usage: tarvel-magfit FILE.csv\n"
                 "Fits an ellipsoid to the magnetometer samples of FILE.csv (first line\n"
                 "mx,my,mz, then one sample a line in raw counts) and prints the offset, the\n"
                 "symmetric correction matrix, the radius, the RMS residual, the coverage and\n"
                 "the fit stage as one JSON object.\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "tarvel-magfit: cannot open " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << file.rdbuf();
  std::string error;
  const auto samples = ParseSampleCsv(text.str(), error);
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
