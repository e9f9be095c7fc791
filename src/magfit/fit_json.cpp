/*
 * Builds the one-line JSON object by appending to a single string. FitJson writes the fields in a
 * fixed order, passes every number through Number and every text through String, and adds the
 * fit's fields only when a fit exists.
 */
#include "magfit/fit_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tarvel::magfit {
namespace {

void Number(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // -0.0 compares equal to 0, so assigning 0 turns a negative zero into +0 before it is formatted.
  if (v == 0) v = 0;  // no "-0"
  char buffer[32];
  // to_chars with no format gives the shortest text that reads back to the same double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, result.ptr);
}

// Reasons are our own texts, but escape them properly all the same.
void String(std::string& out, const std::string& s) {
  out += '"';
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
      out += buffer;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

std::string FitJson(const Analysis& a) {
  std::string out = "{\"samples\":" + std::to_string(a.samples) + ",\"stage\":";
  String(out, StageName(a.fit ? a.fit->stage : Stage::kNone));
  if (a.fit) {
    const Ellipsoid& e = *a.fit;
    out += ",\"offset\":{\"x\":";
    Number(out, e.offset.x);
    out += ",\"y\":";
    Number(out, e.offset.y);
    out += ",\"z\":";
    Number(out, e.offset.z);
    out += "},\"matrix\":[";
    for (int row = 0; row < 3; ++row) {
      // Every row after the first is preceded by a comma, giving [[..],[..],[..]].
      out += row ? ",[" : "[";
      for (int col = 0; col < 3; ++col) {
        if (col) out += ',';
        Number(out, e.matrix[static_cast<std::size_t>(3 * row + col)]);
      }
      out += ']';
    }
    out += "],\"radius\":";
    Number(out, e.radius);
    out += ",\"rms_pct\":";
    Number(out, e.rms_pct);
  }
  out += ",\"coverage_pct\":";
  // The coverage is written whether or not there is a fit.
  Number(out, a.coverage.percent());
  if (!a.reason.empty()) {
    out += ",\"reason\":";
    String(out, a.reason);
  }
  out += "}";
  return out;
}

}  // namespace tarvel::magfit
