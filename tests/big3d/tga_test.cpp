// The TGA texture reader: every kind it takes gives the same picture the right way up, and
// files cut short or lying in their headers are refused (fuzz/tga_fuzz.cpp goes further).

#include "big3d/tga.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvel::big3d {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Header(int type, int width, int height, int depth, int descriptor, int map_length = 0,
             int map_bits = 0) {
  return {0,
          std::uint8_t(map_length ? 1 : 0),
          std::uint8_t(type),
          0,
          0,
          std::uint8_t(map_length),
          0,
          std::uint8_t(map_bits),
          0,
          0,
          0,
          0,
          std::uint8_t(width),
          std::uint8_t(width >> 8),
          std::uint8_t(height),
          std::uint8_t(height >> 8),
          std::uint8_t(depth),
          std::uint8_t(descriptor)};
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The picture every good case holds: red, green on top; blue, white below (BGR in the file).
const Bytes kRed = {0, 0, 255}, kGreen = {0, 255, 0}, kBlue = {255, 0, 0}, kWhite = {255, 255, 255};
const std::vector<std::uint8_t> kPicture = {255, 0, 0,   255, 0,   255, 0,   255,
                                            0,   0, 255, 255, 255, 255, 255, 255};

TEST(TgaTest, EveryKindGivesThePictureTheRightWayUp) {
  const Bytes map = Join({kRed, kGreen, kBlue, kWhite});
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"24-bit, rows from the bottom", Join({Header(2, 2, 2, 24, 0), kBlue, kWhite, kRed, kGreen})},
      {"32-bit, rows from the top",
       Join({Header(2, 2, 2, 32, 0x28), kRed, {255}, kGreen, {255}, kBlue, {255}, kWhite, {255}})},
      {"24-bit, columns from the right",
       Join({Header(2, 2, 2, 24, 0x30), kGreen, kRed, kWhite, kBlue})},
      {"colour map", Join({Header(1, 2, 2, 8, 0x20, 4, 24), map, {0, 1, 2, 3}})},
      {"run-length, a run across rows",
       Join({Header(10, 2, 2, 24, 0x20), {0x00}, kRed, {0x01}, kGreen, kBlue, {0x80}, kWhite})},
      {"run-length colour map", Join({Header(9, 2, 2, 8, 0x20, 4, 24), map, {0x03, 0, 1, 2, 3}})},
  };
  for (const auto& c : cases) {
    std::string why;
    const auto image = ReadTga(c.file, &why);
    ASSERT_TRUE(image) << c.name << ": " << why;
    EXPECT_EQ(image->width, 2) << c.name;
    EXPECT_EQ(image->rgba, kPicture) << c.name;
  }
  const auto grey = ReadTga(Join({Header(3, 1, 1, 8, 0), {77}}), nullptr);
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->rgba, (Bytes{77, 77, 77, 255}));
}

TEST(TgaTest, WhatIsCutShortOrLiesIsRefused) {
  const Bytes good = Join({Header(2, 2, 2, 24, 0), kBlue, kWhite, kRed, kGreen});
  const Bytes cases[] = {
      Bytes(good.begin(), good.begin() + 17),                        // header cut
      Bytes(good.begin(), good.end() - 1),                           // pixels cut
      Join({Header(10, 2, 2, 24, 0), {0x81}, kRed, {0x82}, kBlue}),  // a run past the end
      Join({Header(10, 2, 2, 24, 0), {0x83}}),                       // a run without its pixel
      Join({Header(10, 8000, 8000, 24, 0), {0xFF}, kRed}),           // large, four bytes of runs
      Join({Header(1, 1, 1, 8, 0, 2, 24), kRed, kGreen, {2}}),       // index outside the map
      Join({Header(1, 1, 1, 8, 0, 200, 24), kRed, {0}}),             // map cut
      Join({Header(1, 1, 1, 8, 0), {0}}),                            // indices without a map
      Join({Header(2, 0, 2, 24, 0)}),                                // no width
      Join({Header(2, 1, 1, 16, 0), {0, 0}}),                        // 16-bit colour
  };
  Bytes id_past_end = Join({Header(2, 1, 1, 24, 0), kRed});
  id_past_end[0] = 9;  // an image identification longer than what follows
  for (std::size_t i = 0; i <= std::size(cases); ++i) {
    std::string why;
    EXPECT_FALSE(ReadTga(i < std::size(cases) ? cases[i] : id_past_end, &why)) << i;
    EXPECT_FALSE(why.empty()) << i;
  }
}

}  // namespace
}  // namespace tarvel::big3d
