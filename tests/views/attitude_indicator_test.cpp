// The drawn horizon: where the horizon and the symbol land, the turn, how texts read, extremes.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "views/attitude_indicator.h"
#include "views/attitude_indicator_view.h"
#include "views/pitch_ladder.h"
#include "widgets/pixels.h"

namespace tarvel::views {
namespace {

constexpr int kCx = 78, kCy = 58;  // centre of the 157 x 117 view
constexpr QRgb kWhite = 0xffffffff, kBlack = 0xff000000;
// Wings 2 x (43 x 5 + 4 x 8) and centre 8 x 5 black; 2 x (47 x 9 + 8 x 8) + 12 x 9 in all.
constexpr int kSymbolBlack = 534, kSymbolWhite = 1082 - kSymbolBlack;

bool IsSky(QRgb c) {
  return qBlue(c) > qRed(c) + 40;
}
bool IsGround(QRgb c) {
  return qRed(c) > qBlue(c) + 40;
}

std::vector<int> WhiteRows(const QImage& image, int x) {
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y)
    if (image.pixel(x, y) == kWhite) rows.push_back(y);
  return rows;
}

int Count(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      n += image.pixel(x, y) == colour;
  return n;
}

TEST(AttitudeIndicator, HorizonRowFollowsPitchAndTheWingTopsStayOnTheCentreRow) {
  // Columns 4 and 152 lie beside the symbol and the marks: only the horizon is white there.
  const std::pair<const char*, int> cases[] = {
      {"0", kCy + 1}, {"10", kCy + 28}, {"-10", kCy - 26}, {"5", kCy + 14}, {"1e9", kCy}};
  for (const auto& [pitch, row] : cases) {
    const QImage image = DrawAttitudeIndicator("0", pitch);
    for (const int x : {4, 152}) {
      EXPECT_EQ(WhiteRows(image, x), std::vector<int>{row}) << pitch;
      EXPECT_TRUE(IsSky(image.pixel(x, row - 1)) && IsGround(image.pixel(x, row + 1))) << pitch;
    }
    for (const int x : {30, 130}) {  // two white rows, then the black wing from the centre row
      EXPECT_TRUE(IsSky(image.pixel(x, kCy - 3)) || IsGround(image.pixel(x, kCy - 3)));
      EXPECT_EQ(image.pixel(x, kCy - 2) & image.pixel(x, kCy - 1), kWhite);
      EXPECT_EQ(image.pixel(x, kCy) | image.pixel(x, kCy + 4), kBlack);
    }
  }
}

TEST(AttitudeIndicator, PositiveRollTextTurnsThePictureClockwise) {
  // Level, the points below the centre would show ground and those above it sky.
  const QImage clockwise = DrawAttitudeIndicator("30", "0");
  EXPECT_TRUE(IsSky(clockwise.pixel(kCx + 50, kCy + 12)));
  EXPECT_TRUE(IsGround(clockwise.pixel(kCx - 50, kCy - 12)));
  const QImage anticlockwise = DrawAttitudeIndicator("-30", "0");
  EXPECT_TRUE(IsSky(anticlockwise.pixel(kCx - 50, kCy + 12)));
  EXPECT_TRUE(IsGround(anticlockwise.pixel(kCx + 50, kCy - 12)));
}

TEST(AttitudeIndicator, TextsReadAsTheirLeadingNumber) {
  using Pair = std::pair<const char*, const char*>;
  const Pair both[] = {{"", "0"}, {"nan", "0"}, {"12abc", "12"}, {" 1.2e1,5", "12"}};
  for (const auto& [text, same] : both) {
    EXPECT_EQ(DrawAttitudeIndicator(text, "0"), DrawAttitudeIndicator(same, "0")) << text;
    EXPECT_EQ(DrawAttitudeIndicator("0", text), DrawAttitudeIndicator("0", same)) << text;
  }
  for (const auto& [text, same] : {Pair{"-30.5", "-30"}, Pair{"720", "0"}, Pair{"390", "30"}})
    EXPECT_EQ(DrawAttitudeIndicator(text, "0"), DrawAttitudeIndicator(same, "0")) << text;
  EXPECT_NE(DrawAttitudeIndicator("12", "0"), DrawAttitudeIndicator("0", "0"));
  EXPECT_NE(DrawAttitudeIndicator("0", "12"), DrawAttitudeIndicator("0", "0"));
}

TEST(AttitudeIndicator, AnyAttitudeFillsTheViewAndKeepsTheSymbolStill) {
  // The turned 200-pixel band covers the whole default view, so the only black pixels are the
  // symbol's, at the same place for every turn and shift, even for absurd numbers.
  const QImage level = DrawAttitudeIndicator("0", "0");
  ASSERT_EQ(Count(level, kBlack), kSymbolBlack);
  std::vector<std::string> rolls = {"1e308", "-2147483648", "2147483648", "99999999999999999999"};
  for (int roll = -360; roll <= 360; roll += 3)
    rolls.push_back(std::to_string(roll));
  for (const char* pitch : {"0", "45", "-90", "90", "1000", "-1000", "1e8", "-1e8", "-1e308"}) {
    for (const std::string& roll : rolls) {
      const QImage image = DrawAttitudeIndicator(roll, pitch);
      ASSERT_EQ(image.size(), kPiczitaiSize);
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          ASSERT_EQ(image.pixel(x, y) == kBlack, level.pixel(x, y) == kBlack)
              << roll << " " << pitch << " at " << x << "," << y;
    }
  }
  // Far past the ladder's ends the sky or the ground goes on, plain.
  for (const char* roll : {"0", "37"}) {
    const int behind_symbol = 157 * 117 - kSymbolBlack - kSymbolWhite;
    EXPECT_EQ(Count(DrawAttitudeIndicator(roll, "1000"), kSkyBase.rgb()), behind_symbol);
    EXPECT_EQ(Count(DrawAttitudeIndicator(roll, "-1e8"), kGroundBase.rgb()), behind_symbol);
  }
}

TEST(AttitudeIndicator, LargerViewsShowTheBackgroundBeyondTheBand) {
  EXPECT_EQ(DrawAttitudeIndicator("45", "0", QSize(300, 260)).pixel(0, 0),
            kHorizonBackground.rgb());
  EXPECT_TRUE(DrawAttitudeIndicator("0", "0", QSize(0, 117)).isNull());
}

TEST(AttitudeIndicator, RotateBlitCopiesEachSourcePixelOntoTheParallelogram) {
  QImage source(20, 10, QImage::Format_RGB32);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      source.setPixel(x, y, qRgb(x * 10, y * 20, 7));
  // Window (0, -3, 20, 10) centred on (50, 50): window pixel (u, v) lands on
  // (x0 + xu * u + xv * v, y0 + yu * u + yv * v); its first three rows lie above the source.
  struct Case {
    int angle, x0, xu, xv, y0, yu, yv;
  };
  for (const Case& c : {Case{0, 40, 1, 0, 45, 0, 1}, Case{90, 54, 0, -1, 40, 1, 0},
                        Case{180, 59, -1, 0, 54, 0, -1}, Case{270, 45, 0, 1, 59, -1, 0}}) {
    QImage dest(100, 100, QImage::Format_RGB32);
    dest.fill(Qt::black);
    QPainter painter(&dest);
    RotateBlit(painter, 50, 50, c.angle, source, 0, -3, 20, 10);
    painter.end();
    EXPECT_EQ(Count(dest, kBlack), 100 * 100 - 20 * 7) << c.angle;  // rows above stay as they were
    for (int v = 3; v < 10; ++v)
      for (int u = 0; u < 20; ++u)
        ASSERT_EQ(dest.pixel(c.x0 + c.xu * u + c.xv * v, c.y0 + c.yu * u + c.yv * v),
                  source.pixel(u, v - 3))
            << c.angle << ": " << u << "," << v;
  }
}

// At `scale` the picture is the design picture with each view pixel made of scale x scale image
// pixels: the horizon, the symbol and the ladder's ends land where they do unscaled.
TEST(AttitudeIndicator, ScaledPictureIsTheDesignPictureMadeFiner) {
  for (const int s : {1, 2, 3}) {
    const QImage image = DrawAttitudeIndicator("0", "0", kPiczitaiSize, s);
    ASSERT_EQ(image.size(), kPiczitaiSize * s) << s;
    EXPECT_EQ(image.devicePixelRatio(), s);
    std::vector<int> horizon;
    for (int k = 0; k < s; ++k)
      horizon.push_back(s * (kCy + 1) + k);
    EXPECT_EQ(WhiteRows(image, 4 * s), horizon) << s;
    EXPECT_EQ(Count(image, kBlack), kSymbolBlack * s * s) << s;
    // Past the ladder's end the sky goes on plain, behind the symbol only.
    EXPECT_EQ(Count(DrawAttitudeIndicator("0", "1000", kPiczitaiSize, s), kSkyBase.rgb()),
              (157 * 117 - kSymbolBlack - kSymbolWhite) * s * s)
        << s;
  }
  EXPECT_EQ(DrawAttitudeIndicator("0", "0", kPiczitaiSize, 1.25).size(), QSize(196, 146));
  for (const double bad : {0.0, -1.0, std::nan(""), kMaxHorizonScale * 1.01})
    EXPECT_TRUE(DrawAttitudeIndicator("0", "0", kPiczitaiSize, bad).isNull()) << bad;
}

// The ladder drawn finer has the unscaled one's rows and colours, and texture of its own pixels
// rather than enlarged ones.
TEST(PitchLadderScaled, KeepsTheRowsAndScattersItsTextureOverItsOwnPixels) {
  const QImage image = PitchLadderImage(2.0);
  ASSERT_EQ(image.size(), QSize(400, 2000));
  EXPECT_EQ(image.devicePixelRatio(), 2.0);
  EXPECT_EQ(WhiteRows(image, 2), (std::vector<int>{1000, 1001}));  // beside the marks
  EXPECT_EQ(image.pixel(5, 2 * 499), qRgb(132, 205, 225));         // half-white rows
  EXPECT_EQ(image.pixel(5, 2 * 501 + 1), qRgb(192, 171, 144));
  const PitchMark& ten = kPitchMarks[3];
  for (const int row : {2 * ten.sky_row, 2 * (1000 - ten.sky_row) + 1}) {
    EXPECT_EQ(image.pixel(2 * ten.left, row), kWhite);
    EXPECT_EQ(image.pixel(2 * ten.right + 1, row), kWhite);
  }
  // The sky's texture of its own pixels, not enlarged ones.
  EXPECT_GT(widgets::test::FinerThanDoubledPixels(image, QRect(0, 2, 50, 898)), 300);
  EXPECT_EQ(PitchLadderImage(1.0).cacheKey(), PitchLadderImage().cacheKey());
}

// Grown, the view shows the picture as large as fits, centred, the background around it.
TEST(AttitudeIndicatorView, GrowsKeepingThePicturesProportionsCentred) {
  struct Case {
    QSize view;
    QRectF picture;
  };
  const Case cases[] = {
      {{157, 117}, {0, 0, 157, 117}},  {{314, 234}, {0, 0, 314, 234}},
      {{400, 234}, {43, 0, 314, 234}}, {{314, 400}, {0, 83, 314, 234}},
      {{100, 100}, {0, 12, 100, 75}},  // smaller than the design: it shrinks alike
  };
  for (const Case& c : cases) {
    AttitudeIndicatorView view;
    view.resize(c.view);
    view.SetAttitude("0", "0");
    EXPECT_EQ(view.PictureRect(), c.picture) << c.view.width() << "x" << c.view.height();
    // The background beside the picture, the picture inside it.
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inside = c.picture.toRect();
    if (inside.left() > 0 || inside.top() > 0) {
      EXPECT_EQ(shown.pixel(0, 0), kHorizonBackground.rgb());
    }
    EXPECT_NE(shown.pixel(inside.left() + 4, inside.center().y() + 4), kHorizonBackground.rgb());
  }
  // Twice the design size: the horizon two rows thick, twice as far from the top.
  AttitudeIndicatorView view;
  view.resize(314, 234);
  view.SetAttitude("0", "0");
  EXPECT_EQ(WhiteRows(view.grab().toImage().convertToFormat(QImage::Format_RGB32), 8),
            (std::vector<int>{2 * (kCy + 1), 2 * (kCy + 1) + 1}));
  EXPECT_EQ(view.sizeHint(), kPiczitaiSize);
  EXPECT_EQ(view.minimumSizeHint(), kPiczitaiSize);
}

// The refresh sets the angles 25 times a second: only what changes the picture draws it again.
TEST(AttitudeIndicatorView, DrawsItsPictureAgainOnlyWhenWhatItShowsChanged) {
  struct Step {
    const char* what;
    std::function<void(AttitudeIndicatorView&)> change;
    bool drawn_again;
  };
  const Step steps[] = {
      {"the same texts", [](auto& v) { v.SetAttitude("12.3", "4"); }, false},
      {"texts rounding alike", [](auto& v) { v.SetAttitude("11.6", "4.05"); }, false},
      {"greyed", [](auto& v) { v.SetStale(true); }, false},
      {"a new roll", [](auto& v) { v.SetAttitude("30", "4.05"); }, true},
      {"a new pitch", [](auto& v) { v.SetAttitude("30", "-4"); }, true},
      {"grown", [](auto& v) { v.resize(314, 234); }, true},
      {"grown without growing the picture", [](auto& v) { v.resize(314, 300); }, false},
  };
  AttitudeIndicatorView view;
  view.SetAttitude("12.3", "4");
  view.grab();
  for (const Step& step : steps) {
    const qint64 before = view.Picture().cacheKey();
    step.change(view);
    view.grab();
    ASSERT_FALSE(view.Picture().isNull()) << step.what;
    EXPECT_EQ(view.Picture().cacheKey() != before, step.drawn_again) << step.what;
  }
  EXPECT_EQ(view.Image(), DrawAttitudeIndicator("30", "-4"));
}

TEST(AttitudeIndicatorView, ShowsTheDesignPictureAtTheDesignSize) {
  AttitudeIndicatorView view;
  view.SetAttitude("-20", "15");
  EXPECT_EQ(view.size(), kPiczitaiSize);
  EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32),
            DrawAttitudeIndicator("-20", "15"));
}

}  // namespace
}  // namespace tarvel::views
