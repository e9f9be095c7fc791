/*
 * Writes and reads the plain sample text. SampleCsvText emits the header and then one line per
 * sample. ParseSampleCsv walks the text line by line: it trims each line, skips blank lines and a
 * header on the first line, and splits every other line on commas into exactly three numbers,
 * stopping at the first bad line.
 */
#include "magfit/sample_csv.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace tarvel::magfit {
namespace {

void AppendNumber(std::string& out, double v) {
  char buffer[32];
  // Whole values below 1e15 in magnitude go through long long, so they carry no point; the bound
  // keeps the cast well inside long long's range. NaN fails floor(v) == v and infinity fails the
  // bound, so both take the double form, and -0.0 becomes "0".
  const auto result = std::floor(v) == v && std::fabs(v) < 1e15
                          ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(v))
                          : std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, result.ptr);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  // Dropping a trailing '\r' lets "\r\n" lines parse like "\n" lines.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// "mx,my,mz", also with blanks or in capitals as a spreadsheet may leave it.
bool IsHeader(std::string_view line) {
  std::string squeezed;
  for (const char c : line)
    if (c != ' ' && c != '\t')
      squeezed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "MX, MY, MZ" squeezes to "mx,my,mz" and so matches.
  return squeezed == kSampleHeader;
}

bool ParseNumber(std::string_view s, double& v) {
  s = Trim(s);
  // from_chars does not take a leading '+', so "+12" is cut to "12" first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto result = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole field must be used, so "12abc" fails; "nan" and "inf", which from_chars reads, are
  // refused by isfinite.
  return result.ec == std::errc() && result.ptr == s.data() + s.size() && std::isfinite(v);
}

}  // namespace

std::string SampleCsvText(std::span<const Vec3> samples) {
  std::string out = kSampleHeader;
  out += '\n';
  for (const Vec3& s : samples) {
    AppendNumber(out, s.x);
    out += ',';
    AppendNumber(out, s.y);
    out += ',';
    AppendNumber(out, s.z);
    out += '\n';
  }
  return out;
}

std::optional<std::vector<Vec3>> ParseSampleCsv(const std::string& text, std::string& error) {
  std::vector<Vec3> samples;
  std::string_view rest = text;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);  // a byte-order mark
  int line_number = 0;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    ++line_number;
    if (line.empty()) continue;
    if (line_number == 1 && IsHeader(line)) continue;
    double v[3];
    std::string_view fields = line;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
      const std::size_t comma = fields.find(',');
      // Fields 0 and 1 must end in a comma and field 2 must not. For "1,2", field 1 finds no comma
      // and fails; for "1,2,3,4", field 2 finds one and fails.
      if ((i < 2) == (comma == std::string_view::npos)) {
        ok = false;
        break;
      }
      ok = ParseNumber(fields.substr(0, comma), v[i]);
      fields = comma == std::string_view::npos ? std::string_view{} : fields.substr(comma + 1);
    }
    if (!ok) {
      // The first bad line ends the parse, and the samples read before it are dropped.
      error = "line " + std::to_string(line_number) + ": expected three numbers \"mx,my,mz\"";
      return std::nullopt;
    }
    samples.push_back({v[0], v[1], v[2]});
  }
  // An empty or header-only text gives an empty vector, not an error.
  return samples;
}

}  // namespace tarvel::magfit
