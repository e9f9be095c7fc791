#pragma once
// What the waveform plot writes to files, as plain text built from plain data: the points in
// view as CSV, and the picture in view as a standalone SVG 1.1 document. No Qt here, so both are
// tested without a window and the SVG needs no Qt module (the Windows Qt has no QtSvg).

#include <cstdint>
#include <string>
#include <vector>

namespace tarvel::plotexport {

// One curve's points: keys in seconds, ascending; a NaN value is a gap in the curve.
struct Series {
  std::string title;  // UTF-8
  std::vector<double> keys;
  std::vector<double> values;
};

// The points of `series` as CSV, UTF-8 with a byte-order mark (so spreadsheets read the titles)
// and CR LF line ends (RFC 4180; what spreadsheets on Windows write too). The first column is
// the time in seconds relative to `reference` (key - reference), then one column per series,
// titled with its title. One row per time stamp: points of different series with the same key
// share a row, a series without a point at that key gets an empty cell, and so does a gap.
// Should a series hold several points with the same key, each further one opens another row
// with the same time. Values are written as ValueText writes them, times as the shortest text
// that reads back as the same double.
std::string CsvText(const std::vector<Series>& series, double reference);

// A value as the board sent it. One a float holds exactly is written as that float's shortest
// plain text (format::DecimalText(float) gives the same): the board's values are single
// precision, and the double they were widened to would show digits the board never sent
// ("61.099998474121094" for 61.1). Any other as the shortest text that reads back as the same
// double. A value that is not finite gives "".
std::string ValueText(double value);
void AppendValueText(std::string& out, double value);

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct Tick {
  double at = 0;      // in axis units
  std::string label;  // UTF-8; empty: no label
};

struct SvgCurve {
  Series points;
  Rgb color;
  bool shown = true;        // hidden curves are listed greyed in the key and not drawn
  bool right_axis = false;  // measured on the value axis at the right
};

// The picture as the plot shows it: a plot area with both axes' ranges, grid lines at the
// ticks, the curves, and the key in a column on the right.
struct SvgPicture {
  int width = 0;   // the whole picture, pixels
  int height = 0;
  Rgb background, foreground, grid, key_fill, key_border, hidden_text;
  // The plot area, pixels from the top left.
  double left = 0, top = 0, right = 0, bottom = 0;
  double time_lower = 0, time_upper = 1, value_lower = 0, value_upper = 1;
  std::vector<Tick> time_ticks;
  std::vector<Tick> value_ticks;
  // The value axis at the right of the plot area, for the curves on it: drawn when shown,
  // with its own window and ticks, its line and labels in `right_color`.
  bool right_shown = false;
  double right_lower = 0, right_upper = 1;
  std::vector<Tick> right_ticks;
  Rgb right_color;
  std::string time_label;  // under the time axis; empty: none
  std::string title;       // above the plot area; empty: none
  int key_left = 0;        // where the key's column starts
  int font_px = 12;
  std::vector<SvgCurve> curves;
};

// The picture as an SVG 1.1 document. Each unbroken run of a shown curve's points is one
// <polyline> (a gap ends it), drawn clipped to the plot area; only the points in the time
// window and the one on either side of it are written. Texts are XML-escaped; characters XML
// cannot hold are left out.
std::string SvgText(const SvgPicture& picture);

// `text` with &, <, >, " and ' escaped and control characters XML 1.0 forbids left out.
std::string XmlEscaped(const std::string& text);

}  // namespace tarvel::plotexport
