#pragma once
// The result of an analysis as one JSON object on one line, as tarvel-magfit prints it:
//
//   {"samples":3000,"stage":"full","offset":{"x":..,"y":..,"z":..},
//    "matrix":[[..,..,..],[..,..,..],[..,..,..]],"radius":..,"rms_pct":..,
//    "coverage_pct":..}
//
// "matrix" is the symmetric correction M (rows), determinant 1, such that M (sample - offset)
// lies on a sphere of "radius" raw counts. "reason" is added when a fuller stage was refused;
// without any fit "stage" is "none" and offset, matrix, radius and rms_pct are left out.
// Numbers are in their shortest round-trip form.

#include <string>

#include "magfit/analysis.h"

namespace tarvel::magfit {

std::string FitJson(const Analysis& analysis);

}  // namespace tarvel::magfit
