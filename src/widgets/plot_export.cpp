/*
 * Turns plain series and picture data into CSV and SVG text. CsvText merges the series by
 * ascending key into rows and writes each value through AppendValueText. SvgText maps axis units
 * to pixels with linear scales, then writes the grid, axes, labels, clipped polylines and key.
 * Every text goes through XmlEscaped, and every coordinate through AppendFixed with two decimals.
 */
#include "widgets/plot_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>

namespace tarvel::plotexport {
namespace {

// std::to_chars without a precision writes the shortest text that reads back as the same double;
// 32 characters are enough for any double.
void AppendShortest(std::string& out, double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

void AppendValueText(std::string& out, double value) {
  // NaN and the infinities append nothing, which leaves an empty CSV cell.
  if (!std::isfinite(value)) return;
  const auto single = static_cast<float>(value);
  // A double the float cannot hold exactly, such as 0.1 typed as a double, keeps its double text;
  // 61.1 sent as a float and then widened passes this test and takes the float path.
  if (static_cast<double>(single) != value) {
    AppendShortest(out, value);
    return;
  }
  // The longest plain text of a float (the least subnormal) has 52 characters.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, single, std::chars_format::fixed);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  // A float negative zero prints as "-0"; it is written as "0".
  if (text == "-0") text.remove_prefix(1);
  out.append(text);
}

std::string ValueText(double value) {
  std::string text;
  AppendValueText(text, value);
  return text;
}

namespace {

void AppendFixed(std::string& out, double value, int decimals) {
  // Points far off the picture are pulled in: they lie outside the clipped area anyway, and a
  // value of 1e200 would otherwise be written with two hundred digits.
  constexpr double kFar = 1e7;
  // With kFar at 1e7 and a few decimals the text stays far under 48 characters: "-10000000.00" has
  // 12.
  value = std::clamp(value, -kFar, kFar);
  char buffer[48];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  // "-0.00" reads oddly and says nothing more than "0.00".
  if (text.find_first_not_of("-0.") == std::string_view::npos && text.front() == '-')
    text.remove_prefix(1);
  out.append(text);
}

void AppendCsvField(std::string& out, const std::string& text) {
  // A field is quoted only when it holds a comma, a quote or a line break; any other text is
  // written as it is.
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    // Quotes inside a quoted field are doubled: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string Colour(const Rgb& c) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "#";
  // Each channel becomes two lowercase hex digits, high nibble first: r=255, g=128, b=0 gives
  // #ff8000.
  for (const std::uint8_t part : {c.r, c.g, c.b}) {
    text += kHex[part >> 4];
    text += kHex[part & 15];
  }
  return text;
}

}  // namespace

std::string CsvText(const std::vector<Series>& series, double reference) {
  std::string out = "\xEF\xBB\xBF";
  std::size_t points = 0;
  for (const Series& s : series)
    points += std::min(s.keys.size(), s.values.size());
  // About 12 characters per point is a reservation only; the string still grows past it when
  // needed.
  out.reserve(points * 12 + 64);

  out += "\xE6\x97\xB6\xE9\x97\xB4 (s)";  // "时间 (s)"
  for (const Series& s : series) {
    out += ',';
    AppendCsvField(out, s.title);
  }
  out += "\r\n";

  // A merge of the series by key: each row takes the next point of every series whose next
  // key is the smallest one left.
  std::vector<std::size_t> next(series.size(), 0);
  const auto size_of = [&](std::size_t i) {
    return std::min(series[i].keys.size(), series[i].values.size());
  };
  for (;;) {
    // Starting from infinity lets any finite key win; series whose points are all written take no
    // part.
    double key = std::numeric_limits<double>::infinity();
    bool any = false;
    for (std::size_t i = 0; i < series.size(); ++i) {
      if (next[i] < size_of(i)) {
        key = std::min(key, series[i].keys[next[i]]);
        any = true;
      }
    }
    if (!any) break;
    // With reference 100 and key 100.5, the time column reads 0.5.
    AppendShortest(out, key - reference);
    for (std::size_t i = 0; i < series.size(); ++i) {
      out += ',';
      // A series whose next key is larger gets an empty cell and keeps that point for a later row.
      // Only matching series advance, so each duplicate key within one series opens another row.
      if (next[i] >= size_of(i) || series[i].keys[next[i]] != key) continue;
      AppendValueText(out, series[i].values[next[i]++]);
    }
    out += "\r\n";
  }
  return out;
}

std::string XmlEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Bytes below 0x20 other than tab, LF and CR are dropped; bytes from 0x80 up pass through,
        // so UTF-8 sequences stay whole.
        if (byte >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
    }
  }
  return out;
}

std::string SvgText(const SvgPicture& p) {
  std::string out;
  const auto number = [&out](double v) { AppendFixed(out, v, 2); };
  const auto attribute = [&](const char* name, double v) {
    out += ' ';
    out += name;
    out += "=\"";
    number(v);
    out += '"';
  };
  const auto text = [&](double x, double y, const char* anchor, const Rgb& colour,
                        const std::string& content) {
    out += "<text";
    attribute("x", x);
    attribute("y", y);
    out += " text-anchor=\"";
    out += anchor;
    out += "\" fill=\"" + Colour(colour) + "\">" + XmlEscaped(content) + "</text>\n";
  };

  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"";
  attribute("width", p.width);
  attribute("height", p.height);
  // The viewBox uses the integer picture size, so one user unit is one pixel.
  out += " viewBox=\"0 0 " + std::to_string(p.width) + ' ' + std::to_string(p.height) + "\"";
  out += " font-family=\"sans-serif\" font-size=\"" + std::to_string(p.font_px) + "\">\n";
  out += "<defs><clipPath id=\"plot-area\"><rect";
  attribute("x", p.left);
  attribute("y", p.top);
  attribute("width", p.right - p.left);
  attribute("height", p.bottom - p.top);
  out += "/></clipPath></defs>\n";
  // A full-size rect under everything else gives the background; without it the canvas would be
  // transparent.
  out += "<rect width=\"100%\" height=\"100%\" fill=\"" + Colour(p.background) + "\"/>\n";

  const double time_span = p.time_upper - p.time_lower;
  const double value_span = p.value_upper - p.value_lower;
  const auto x_of = [&](double t) {
    // With left 40, right 440 and times 0 to 10, t = 2.5 lands at x = 40 + 0.25 * 400 = 140.
    return p.left + (t - p.time_lower) / time_span * (p.right - p.left);
  };
  const auto y_of = [&](double v) {
    // Pixel y grows downwards, so value_lower maps to p.bottom and value_upper to p.top.
    return p.bottom - (v - p.value_lower) / value_span * (p.bottom - p.top);
  };
  // An empty or inverted span would divide by zero or flip the scale. In that case no ticks, tick
  // labels or curves are drawn; the axis lines, the time label, the title and the key still are.
  const bool ranges_ok = time_span > 0 && value_span > 0;
  const double right_span = p.right_upper - p.right_lower;
  const bool right_ok = ranges_ok && p.right_shown && right_span > 0;
  const auto y_right_of = [&](double v) {
    return p.bottom - (v - p.right_lower) / right_span * (p.bottom - p.top);
  };

  // Grid lines and tick labels.
  out += "<g stroke=\"" + Colour(p.grid) + "\" stroke-width=\"1\" stroke-dasharray=\"1,2\">\n";
  for (const Tick& tick : p.time_ticks) {
    // Ticks outside the window are skipped, not clipped.
    if (!ranges_ok || tick.at < p.time_lower || tick.at > p.time_upper) continue;
    out += "<line";
    attribute("x1", x_of(tick.at));
    attribute("y1", p.top);
    attribute("x2", x_of(tick.at));
    attribute("y2", p.bottom);
    out += "/>\n";
  }
  for (const Tick& tick : p.value_ticks) {
    if (!ranges_ok || tick.at < p.value_lower || tick.at > p.value_upper) continue;
    out += "<line";
    attribute("x1", p.left);
    attribute("y1", y_of(tick.at));
    attribute("x2", p.right);
    attribute("y2", y_of(tick.at));
    out += "/>\n";
  }
  out += "</g>\n";
  out += "<g stroke=\"" + Colour(p.foreground) + "\" stroke-width=\"1\">\n";
  out += "<line";
  attribute("x1", p.left);
  attribute("y1", p.top);
  attribute("x2", p.left);
  attribute("y2", p.bottom);
  out += "/>\n";
  if (!p.time_label.empty()) {  // the time axis is shown
    out += "<line";
    attribute("x1", p.left);
    attribute("y1", p.bottom);
    attribute("x2", p.right);
    attribute("y2", p.bottom);
    out += "/>\n";
  }
  out += "</g>\n";
  if (right_ok) {
    out += "<line";
    attribute("x1", p.right);
    attribute("y1", p.top);
    attribute("x2", p.right);
    attribute("y2", p.bottom);
    out += " stroke=\"" + Colour(p.right_color) + "\" stroke-width=\"1\"/>\n";
  }
  const double font = p.font_px;
  for (const Tick& tick : p.value_ticks) {
    if (!ranges_ok || tick.label.empty() || tick.at < p.value_lower || tick.at > p.value_upper)
      continue;
    // Moving the baseline down by 0.35 of the font size sets the label's digits roughly centred on
    // the tick's height.
    text(p.left - 5, y_of(tick.at) + font * 0.35, "end", p.foreground, tick.label);
  }
  for (const Tick& tick : p.right_ticks) {
    if (!right_ok || tick.label.empty() || tick.at < p.right_lower || tick.at > p.right_upper)
      continue;
    text(p.right + 5, y_right_of(tick.at) + font * 0.35, "start", p.right_color, tick.label);
  }
  for (const Tick& tick : p.time_ticks) {
    if (!ranges_ok || tick.label.empty() || tick.at < p.time_lower || tick.at > p.time_upper)
      continue;
    text(x_of(tick.at), p.bottom + 4 + font, "middle", p.foreground, tick.label);
  }
  if (!p.time_label.empty())
    text((p.left + p.right) / 2, p.bottom + 8 + 2 * font, "middle", p.foreground, p.time_label);
  if (!p.title.empty()) text((p.left + p.right) / 2, p.top - 6, "middle", p.foreground, p.title);

  // The curves: one polyline per unbroken run.
  out += "<g clip-path=\"url(#plot-area)\" fill=\"none\" stroke-width=\"1\">\n";
  for (const SvgCurve& curve : p.curves) {
    // A curve is drawn only when its own axis has a usable range, so right-axis curves also need
    // the right axis shown.
    if (!curve.shown || !(curve.right_axis ? right_ok : ranges_ok)) continue;
    const auto y_in_scale = [&](double v) { return curve.right_axis ? y_right_of(v) : y_of(v); };
    const std::vector<double>& keys = curve.points.keys;
    const std::vector<double>& values = curve.points.values;
    const std::size_t size = std::min(keys.size(), values.size());
    // The window's points and one on either side, so that the lines reach its edges.
    std::size_t begin = static_cast<std::size_t>(
        std::lower_bound(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(size),
                         p.time_lower) - keys.begin());
    std::size_t end = static_cast<std::size_t>(
        std::upper_bound(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(size),
                         p.time_upper) - keys.begin());
    // Keys must be ascending for these binary searches. With keys 0, 1, 2, 3 and window 1.5 to
    // 2.5, lower_bound gives 2 and upper_bound gives 3. Widening gives 1 to 4, so the line runs
    // out to the clip edges.
    if (begin > 0) --begin;
    if (end < size) ++end;
    const std::string stroke = Colour(curve.color);
    bool open = false;
    for (std::size_t i = begin; i < end; ++i) {
      // A non-finite value closes the open polyline, so each gap splits the curve into separate
      // runs.
      if (!std::isfinite(values[i])) {
        if (open) out += "\"/>\n";
        open = false;
        continue;
      }
      if (!open) {
        out += "<polyline stroke=\"" + stroke + "\" points=\"";
        open = true;
      } else {
        // Points are separated by spaces, each written as x,y.
        out += ' ';
      }
      number(x_of(keys[i]));
      out += ',';
      number(y_in_scale(values[i]));
    }
    if (open) out += "\"/>\n";
  }
  out += "</g>\n";

  // The key: a framed column listing every curve, hidden ones greyed.
  if (!p.curves.empty()) {
    constexpr double kMargin = 6, kPadding = 7, kIcon = 18, kGap = 5;
    // Each key row is the font size plus 4 pixels: with font 12 and three curves the box is 2 * 7
    // + 16 * 3 = 62 pixels high.
    const double row = font + 4;
    const double box_left = p.key_left;
    const double box_width = p.width - box_left - kMargin;
    const double box_height = 2 * kPadding + row * static_cast<double>(p.curves.size());
    out += "<rect";
    // The half-pixel offset centres the 1-pixel border on pixel centres, and the size shrinks by 1
    // to match.
    attribute("x", box_left + 0.5);
    attribute("y", kMargin + 0.5);
    // A key column starting too far right gives a negative width, which is held at 0.
    attribute("width", std::max(box_width - 1, 0.0));
    attribute("height", box_height - 1);
    out += " fill=\"" + Colour(p.key_fill) + "\" stroke=\"" + Colour(p.key_border) + "\"/>\n";
    double top = kMargin + kPadding;
    for (const SvgCurve& curve : p.curves) {
      const double middle = top + row / 2;
      out += "<line";
      attribute("x1", box_left + kPadding);
      attribute("y1", middle);
      attribute("x2", box_left + kPadding + kIcon);
      attribute("y2", middle);
      out += " stroke=\"" + Colour(curve.color) + "\"/>\n";
      // Hidden curves stay listed, with their titles in the hidden_text colour.
      text(box_left + kPadding + kIcon + kGap, middle + font * 0.35, "start",
           curve.shown ? p.foreground : p.hidden_text, curve.points.title);
      top += row;
    }
  }
  out += "</svg>\n";
  return out;
}

}  // namespace tarvel::plotexport
