#pragma once
// The sample file of a calibration session: the first line "mx,my,mz", then one sample a
// line, raw counts, "." as decimal point. Written by the calibration window, read by
// tarvel-magfit.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "magfit/vec.h"

namespace tarvel::magfit {

inline constexpr const char* kSampleHeader = "mx,my,mz";

// The whole file text, lines ending in "\n". Whole numbers are written without a point.
std::string SampleCsvText(std::span<const Vec3> samples);

// Reads a sample file's text. Accepts "\r\n" line ends, blank lines, a byte-order mark, a
// header with blanks or capitals ("MX, MY, MZ") and a missing header;
// any other line that is not three finite numbers separated by commas is an error, reported
// with its line number in `error` (and nothing returned).
std::optional<std::vector<Vec3>> ParseSampleCsv(const std::string& text, std::string& error);

}  // namespace tarvel::magfit
