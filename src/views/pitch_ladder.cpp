/*
 * Builds the pitch ladder image that the horizon view turns and shifts. It is a textured sky and
 * ground band split by a three-row horizon line, with white marks and digit labels at each mark's
 * row and at its mirror row. The ladder at one pixel per unit is drawn pixel by pixel with bitmap
 * digits and kept for the program's life. Other scales repaint the same layout with a painter,
 * using texture per image pixel and stroked digits, and only the last scale asked for is kept.
 */
#include "views/pitch_ladder.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "views/horizon_geometry.h"

namespace tarvel::views {
namespace {

constexpr QRgb kWhite = 0xffffffff;

// 7 x 9 digits with two-pixel strokes, readable at the ladder's size without any font.
constexpr int kGlyphWidth = 7;
// Each digit is nine row strings of kGlyphWidth characters, indexed by the digit's value. A '#'
// becomes a white pixel; any other character leaves the background.
constexpr std::array<std::array<const char*, 9>, 10> kDigits{{
    {" ##### ", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##",
     " ##### "},
    {"   ##  ", "  ###  ", " ####  ", "   ##  ", "   ##  ", "   ##  ", "   ##  ", "   ##  ",
     " ######"},
    {" ##### ", "##   ##", "     ##", "    ## ", "   ##  ", "  ##   ", " ##    ", "##     ",
     "#######"},
    {" ##### ", "##   ##", "     ##", "     ##", "  #### ", "     ##", "     ##", "##   ##",
     " ##### "},
    {"    ## ", "   ### ", "  #### ", " ## ## ", "##  ## ", "#######", "    ## ", "    ## ",
     "    ## "},
    {"#######", "##     ", "##     ", "###### ", "     ##", "     ##", "     ##", "##   ##",
     " ##### "},
    {"  #### ", " ##    ", "##     ", "###### ", "##   ##", "##   ##", "##   ##", "##   ##",
     " ##### "},
    {"#######", "     ##", "    ## ", "    ## ", "   ##  ", "   ##  ", "  ##   ", "  ##   ",
     "  ##   "},
    {" ##### ", "##   ##", "##   ##", "##   ##", " ##### ", "##   ##", "##   ##", "##   ##",
     " ##### "},
    {" ##### ", "##   ##", "##   ##", "##   ##", " ######", "     ##", "     ##", "    ## ",
     " ####  "},
}};

// The same digits as strokes of the same width through the middle of the pixel strokes, in cell
// coordinates (the cell is 7 x 9, one unit per ladder pixel). A closed outline repeats its first
// point; round caps make the joint invisible.
using Polyline = std::initializer_list<QPointF>;
// The path is only stroked, because the painter in BuildLadder(double) keeps its default empty
// brush. A cell coordinate of 1 under the 2-wide pen spans 0..2, which is the cell's first two
// pixel columns. digit must be 0..9.
QPainterPath DigitStrokes(int digit) {
  static const std::array<std::initializer_list<Polyline>, 10> kStrokes{{
      {{{2.5, 1}, {4.5, 1}, {6, 2.5}, {6, 6.5}, {4.5, 8}, {2.5, 8}, {1, 6.5}, {1, 2.5}, {2.5, 1}}},
      {{{2, 2.5}, {4, 1}, {4, 8}}, {{2, 8}, {6, 8}}},
      {{{1, 2.5}, {2.5, 1}, {4.5, 1}, {6, 2.5}, {6, 3.5}, {1, 8}, {6, 8}}},
      {{{1, 2.5}, {2.5, 1}, {4.5, 1}, {6, 2.5}, {6, 3}, {4.5, 4.5}, {3, 4.5}},
       {{4.5, 4.5}, {6, 6}, {6, 6.5}, {4.5, 8}, {2.5, 8}, {1, 6.5}}},
      {{{5, 8}, {5, 1}, {1, 5.5}, {6, 5.5}}},
      {{{6, 1}, {1, 1}, {1, 4}, {4.5, 4}, {6, 5.5}, {6, 6.5}, {4.5, 8}, {2.5, 8}, {1, 6.5}}},
      {{{5, 1},
        {3.5, 1},
        {1, 3.5},
        {1, 6.5},
        {2.5, 8},
        {4.5, 8},
        {6, 6.5},
        {6, 5.5},
        {4.5, 4},
        {1, 4}}},
      {{{1, 1}, {6, 1}, {6, 2.5}, {3, 8}}},
      {{{2.5, 1},
        {4.5, 1},
        {5.5, 2},
        {5.5, 3.5},
        {4.5, 4.5},
        {2.5, 4.5},
        {1.5, 3.5},
        {1.5, 2},
        {2.5, 1}},
       {{2.5, 4.5},
        {4.5, 4.5},
        {6, 6},
        {6, 6.5},
        {4.5, 8},
        {2.5, 8},
        {1, 6.5},
        {1, 6},
        {2.5, 4.5}}},
      {{{2, 8},
        {3.5, 8},
        {6, 5.5},
        {6, 2.5},
        {4.5, 1},
        {2.5, 1},
        {1, 2.5},
        {1, 3.5},
        {2.5, 5},
        {6, 5}}},
  }};
  QPainterPath path;
  // Each polyline becomes its own subpath, so the separate strokes of a digit are not joined.
  for (const Polyline& line : kStrokes[static_cast<std::size_t>(digit)]) {
    path.moveTo(*line.begin());
    for (auto point = line.begin() + 1; point != line.end(); ++point)
      path.lineTo(*point);
  }
  return path;
}

// A fixed scatter of texture pixels: an integer hash of the position, so the image is the same
// on every run and every platform.
std::uint32_t Scatter(int x, int y) {
  // Multiplication binds tighter than ^, so the two products are combined. Unsigned arithmetic
  // wraps modulo 2^32, so the bits are defined for any int.
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 0x9e3779b1u ^ static_cast<std::uint32_t>(y) * 0x85ebca77u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return h & 0xff;
}

QRgb Textured(QColor base, QColor light, QColor dark, int x, int y) {
  const std::uint32_t h = Scatter(x, y);
  // Hash values 0..19 give the light colour and 236..255 the dark one, about 8 % of pixels each;
  // the rest keep the base colour.
  if (h < 20) return light.rgb();
  if (h >= 236) return dark.rgb();
  return base.rgb();
}

QRgb HalfWhite(QColor c) {
  // Moves each channel halfway to 255, rounding up: a channel of 100 gives (100 + 256) / 2 = 178.
  return qRgb((c.red() + 255 + 1) / 2, (c.green() + 255 + 1) / 2, (c.blue() + 255 + 1) / 2);
}

void DrawLabel(QImage& image, int left, int centre_row, std::string_view digits) {
  // The label is centred vertically on the mark row. Digits are kGlyphWidth + 2 pixels apart, so
  // the second digit starts 9 pixels right of the first.
  const int top = centre_row - kLabelHeight / 2;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // digits must hold only '0'..'9'; any other character indexes outside the table.
    const auto& glyph = kDigits[static_cast<std::size_t>(digits[i] - '0')];
    const int x0 = left + static_cast<int>(i) * (kGlyphWidth + 2);
    for (int row = 0; row < kLabelHeight; ++row) {
      for (int col = 0; col < kGlyphWidth; ++col) {
        if (glyph[static_cast<std::size_t>(row)][col] == '#')
          image.setPixel(x0 + col, top + row, kWhite);
      }
    }
  }
}

void DrawStrokeLabel(QPainter& painter, int left, int centre_row, std::string_view digits) {
  const int top = centre_row - kLabelHeight / 2;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int x0 = left + static_cast<int>(i) * (kGlyphWidth + 2);
    painter.drawPath(DigitStrokes(digits[i] - '0').translated(x0, top));
  }
}

void DrawMark(QImage& image, const PitchMark& mark, int row) {
  // Writes the scanline directly, so row and the inclusive range mark.left..mark.right must lie
  // inside the image.
  auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
  for (int x = mark.left; x <= mark.right; ++x)
    line[x] = kWhite;
  // A mark with a null label draws only its line. A label is drawn twice, once on each side.
  if (mark.label) {
    DrawLabel(image, kLeftLabelX, row, mark.label);
    DrawLabel(image, kRightLabelX, row, mark.label);
  }
}

QImage BuildLadder() {
  QImage image(kLadderWidth, kLadderHeight, QImage::Format_RGB32);
  for (int y = 0; y < kLadderHeight; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const bool edge = y == 0 || y == kLadderHeight - 1;
    for (int x = 0; x < kLadderWidth; ++x) {
      if (y < kHorizonRow - 1) {
        line[x] = edge ? kSkyBase.rgb() : Textured(kSkyBase, kSkyLight, kSkyDark, x, y);
      } else if (y == kHorizonRow - 1) {
        line[x] = HalfWhite(kSkyBase);
      } else if (y == kHorizonRow) {
        line[x] = kWhite;
      } else if (y == kHorizonRow + 1) {
        line[x] = HalfWhite(kGroundBase);
      } else {
        line[x] = edge ? kGroundBase.rgb() : Textured(kGroundBase, kGroundLight, kGroundDark, x, y);
      }
    }
  }
  // Each mark appears at its sky row and again at kLadderHeight minus that row.
  for (const PitchMark& mark : kPitchMarks) {
    DrawMark(image, mark, mark.sky_row);
    DrawMark(image, mark, kLadderHeight - mark.sky_row);
  }
  return image;
}

// The ladder at `scale` image pixels per ladder pixel: the texture scattered over the image's
// own pixels, everything else painted in ladder coordinates.
QImage BuildLadder(double scale) {
  const QSize pixels(static_cast<int>(std::lround(kLadderWidth * scale)),
                     static_cast<int>(std::lround(kLadderHeight * scale)));
  QImage image(pixels, QImage::Format_RGB32);
  if (image.isNull()) return image;
  // Rows of the ladder's first and last row stay plain, as in the unscaled image.
  const int plain = std::max(1, static_cast<int>(std::lround(scale)));
  for (int y = 0; y < pixels.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // A row is sky when the ladder row under its centre lies above the horizon row. At scale 2,
    // image row 2 * kHorizonRow - 1 maps to kHorizonRow - 0.25, so it is sky, and the next row is
    // ground. The three horizon rows are painted over below.
    const bool sky = (y + 0.5) / scale < kHorizonRow;
    const bool edge = y < plain || y >= pixels.height() - plain;
    // The texture is hashed by image pixel, so its grains stay one image pixel wide at any scale
    // instead of growing.
    for (int x = 0; x < pixels.width(); ++x) {
      if (sky) {
        line[x] = edge ? kSkyBase.rgb() : Textured(kSkyBase, kSkyLight, kSkyDark, x, y);
      } else {
        line[x] = edge ? kGroundBase.rgb() : Textured(kGroundBase, kGroundLight, kGroundDark, x, y);
      }
    }
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // From here on, coordinates are ladder units, so the rows and marks land where BuildLadder()
  // puts them.
  painter.scale(scale, scale);
  painter.fillRect(QRectF(0, kHorizonRow - 1, kLadderWidth, 1), QColor(HalfWhite(kSkyBase)));
  painter.fillRect(QRectF(0, kHorizonRow, kLadderWidth, 1), QColor(kWhite));
  painter.fillRect(QRectF(0, kHorizonRow + 1, kLadderWidth, 1), QColor(HalfWhite(kGroundBase)));
  painter.setPen(QPen(QColor(kWhite), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  for (const PitchMark& mark : kPitchMarks) {
    for (const int row : {mark.sky_row, kLadderHeight - mark.sky_row}) {
      // A width of right + 1 - left covers the same inclusive pixel range that DrawMark fills.
      painter.fillRect(QRectF(mark.left, row, mark.right + 1 - mark.left, 1), QColor(kWhite));
      if (mark.label) {
        DrawStrokeLabel(painter, kLeftLabelX, row, mark.label);
        DrawStrokeLabel(painter, kRightLabelX, row, mark.label);
      }
    }
  }
  painter.end();
  // Set only after painting: a painter on an image with a ratio already scales by it, which
  // together with scale() above would apply the scale twice.
  image.setDevicePixelRatio(scale);
  return image;
}

}  // namespace

const QImage& PitchLadderImage() {
  // Built on the first call only. The function-local static is initialised thread-safely, and the
  // reference stays valid for the program's life.
  static const QImage ladder = BuildLadder();
  return ladder;
}

QImage PitchLadderImage(double scale) {
  // !(scale > 0) also sends NaN to the unscaled image.
  if (!(scale > 0) || scale == 1.0) return PitchLadderImage();
  static QMutex mutex;
  static QImage last;
  const QMutexLocker lock(&mutex);
  // Only one image is kept, for the last scale asked, so callers that alternate two scales rebuild
  // each time. A failed build leaves it null, and the next call tries again. The lock makes
  // concurrent callers wait for the build.
  if (last.isNull() || last.devicePixelRatio() != scale) last = BuildLadder(scale);
  return last;
}

}  // namespace tarvel::views
