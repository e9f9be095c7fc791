// The DDS texture reader: every format it takes gives the expected pixels (odd sizes, what follows
// the first surface left alone), and files cut short or lying in their headers are refused
// (fuzz/dds_fuzz.cpp goes further).

#include "big3d/dds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvel::big3d {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pixel-format flag bits of the DDS header, in the form Format::flags takes them. Cases combine
// them: for example, kRgb | kAlphaPixels marks a colour format whose alpha mask counts.
constexpr std::uint32_t kRgb = 0x40, kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCc = 0x4,
                        kLuminance = 0x20000;

// Appends v little-endian, lowest byte first, as every DDS field is stored. For example, 0x1007
// becomes 07 10 00 00.
void Add32(Bytes& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// The header's pixel-format block. The default fourcc literal holds three zero bytes plus its
// terminator, and Header copies exactly four bytes from it, so an unset code is four zeros. A code
// such as "DXT1" loses only its terminator.
struct Format {
  std::uint32_t flags = 0;
  const char* fourcc = "\0\0\0";
  std::uint32_t bits = 0, r = 0, g = 0, b = 0, a = 0;
};

// Builds the 4-byte mark and a 124-byte header, 128 bytes in all with no pixel data. Height is
// written before width, as the format orders them. The resize to 76 zero-fills the reserved fields
// so the pixel-format block starts at its fixed place; that block and the ten words after it end
// exactly at byte 128. size and format_size default to the true sizes and are changed only to
// write headers that lie.
Bytes Header(std::uint32_t width, std::uint32_t height, const Format& f, std::uint32_t mips = 0,
             std::uint32_t size = 124, std::uint32_t format_size = 32) {
  Bytes out = {'D', 'D', 'S', ' '};
  for (std::uint32_t v : {size, 0x1007u, height, width, 0u, 0u, mips})
    Add32(out, v);
  out.resize(76, 0);
  Add32(out, format_size);
  Add32(out, f.flags);
  out.insert(out.end(), f.fourcc, f.fourcc + 4);
  for (std::uint32_t v : {f.bits, f.r, f.g, f.b, f.a, 0x1000u, 0u, 0u, 0u, 0u})
    Add32(out, v);
  return out;
}

// Concatenates the parts in the order given, header first, so a test file reads as a header
// followed by its surfaces.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// With red in the mask 0xFF0000, a little-endian pixel lies in memory as blue, green, red, alpha.
// kAbgr puts red in the lowest byte, so its file bytes equal the RGBA output and its case stores
// kPicture directly.
const Format kArgb{kRgb | kAlphaPixels, "\0\0\0", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
const Format kAbgr{kRgb | kAlphaPixels, "\0\0\0", 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000};
const Format kDxt1{kFourCc, "DXT1"}, kDxt3{kFourCc, "DXT3"}, kDxt5{kFourCc, "DXT5"};

// Red, green / blue, white with half alpha, as an ARGB file stores them (blue, green, red,
// alpha in each pixel's bytes).
const Bytes kArgbPixels = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 128};
// What the reader must hand back for kArgbPixels, as RGBA bytes. kOpaque is the same picture with
// every alpha set to 255, for formats with no alpha channel.
const Bytes kPicture = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
const Bytes kOpaque = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// A colour block of two 5:6:5 colours and the two-bit indices of pixels 0..15.
Bytes ColourBlock(std::uint16_t c0, std::uint16_t c1, std::uint32_t indices) {
  // An 8-byte block: both 16-bit colours little-endian, then the indices with pixel 0 in the
  // lowest two bits. Indices 0xE4 give pixels 0 to 3 the codes 0, 1, 2, 3. With c0 = 0xFFFF above
  // c1 = 0, codes 2 and 3 are two thirds and one third of white, which is 170 and 85.
  Bytes out = {std::uint8_t(c0), std::uint8_t(c0 >> 8), std::uint8_t(c1), std::uint8_t(c1 >> 8)};
  Add32(out, indices);
  return out;
}

TEST(DdsTest, EveryFormatGivesItsPixels) {
  // Both colours are white and every index is 0, so the DXT5 cases vary only alpha.
  const Bytes white4 = ColourBlock(0xFFFF, 0xFFFF, 0);
  const struct {
    const char* name;
    Bytes file;
    int width, height;
    Bytes rgba;
  } cases[] = {
      {"32-bit ARGB", Join({Header(2, 2, kArgb), kArgbPixels}), 2, 2, kPicture},
      {"32-bit ABGR", Join({Header(2, 2, kAbgr), kPicture}), 2, 2, kPicture},
      {"32-bit XRGB: an alpha mask without the alpha flag is no alpha",
       Join({Header(2, 2, {kRgb, "\0\0\0", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
             {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}}),
       2, 2, kOpaque},
      {"24-bit BGR, odd rows packed without padding",
       Join({Header(3, 2, {kRgb, "\0\0\0", 24, 0xFF0000, 0xFF00, 0xFF}),
             {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 1, 2, 3}}),
       3,
       2,
       {255, 0,   0,   255, 0, 255, 0, 255, 0, 0, 255, 255,  //
        255, 255, 255, 255, 0, 0,   0, 255, 3, 2, 1,   255}},
      {"24-bit RGB",
       Join({Header(1, 1, {kRgb, "\0\0\0", 24, 0xFF, 0xFF00, 0xFF0000}), {9, 8, 7}}),
       1,
       1,
       {9, 8, 7, 255}},
      {"16-bit 5:6:5, widened to full scale",
       Join({Header(2, 2, {kRgb, "\0\0\0", 16, 0xF800, 0x07E0, 0x001F}),
             {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84}}),
       2,
       2,
       {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 132, 130, 132, 255}},
      {"16-bit 1:5:5:5 alpha",
       Join({Header(2, 1, {kRgb | kAlphaPixels, "\0\0\0", 16, 0x7C00, 0x03E0, 0x001F, 0x8000}),
             {0x1F, 0x00, 0xE0, 0x83}}),
       2,
       1,
       {0, 0, 255, 0, 0, 255, 0, 255}},
      {"8-bit luminance",
       Join({Header(2, 1, {kLuminance, "\0\0\0", 8, 0xFF}), {0, 200}}),
       2,
       1,
       {0, 0, 0, 255, 200, 200, 200, 255}},
      {"luminance and alpha",
       Join({Header(1, 1, {kLuminance | kAlphaPixels, "\0\0\0", 16, 0xFF, 0, 0, 0xFF00}), {60, 7}}),
       1,
       1,
       {60, 60, 60, 7}},
      {"alpha alone",
       Join({Header(2, 1, {kAlphaOnly, "\0\0\0", 8, 0, 0, 0, 0xFF}), {0, 90}}),
       2,
       1,
       {255, 255, 255, 0, 255, 255, 255, 90}},
      {"DXT1, four colours, 4 by 1",
       Join({Header(4, 1, kDxt1), ColourBlock(0xFFFF, 0, 0xE4)}),
       4,
       1,
       {255, 255, 255, 255, 0, 0, 0, 255, 170, 170, 170, 255, 85, 85, 85, 255}},
      {"DXT1, three colours and transparent black",
       Join({Header(2, 2, kDxt1), ColourBlock(0x001F, 0xF800, 0x00E4 | 0x0E << 8)}),
       2,
       2,
       {0, 0, 255, 255, 255, 0, 0, 255, 127, 0, 127, 255, 0, 0, 0, 0}},
      {"DXT1, 5 by 5: partial blocks at the right and bottom",
       Join({Header(5, 5, kDxt1), ColourBlock(0, 0, 0), ColourBlock(0xF800, 0xF800, 0),
             ColourBlock(0x001F, 0x001F, 0), ColourBlock(0xFFFF, 0xFFFF, 0)}),
       5, 5,
       [] {
         Bytes rgba;
         for (int y = 0; y < 5; ++y)
           for (int x = 0; x < 5; ++x) {
             // A 5 by 5 DXT1 image is two blocks wide and two high, stored by rows. For example, x
             // = 4, y = 4 falls in block 3, the white one. The parts of blocks past the fifth row
             // and column are dropped.
             const int block = (y / 4) * 2 + x / 4;
             // Listed in file order: black, red 0xF800, blue 0x001F, white.
             const Bytes colours[] = {
                 {0, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
             rgba.insert(rgba.end(), colours[block].begin(), colours[block].end());
           }
         return rgba;
       }()},
      {"DXT3: explicit alpha, always four colours",
       Join({Header(4, 1, kDxt3), {0xF0, 0x38, 0, 0, 0, 0, 0, 0}, ColourBlock(0, 0xFFFF, 0xE4)}),
       4,
       1,
       {0, 0, 0, 0, 255, 255, 255, 255, 85, 85, 85, 136, 170, 170, 170, 51}},
      {"DXT5: eight alphas, then six with 0 and 255, 5 by 1",
       Join({Header(5, 1, kDxt5),
             {255, 0, 0x88, 0x0E, 0, 0, 0, 0},
             white4,
             {0, 255, 0x06, 0, 0, 0, 0, 0},
             white4}),
       5,
       1,
       {255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 218, 255, 255, 255, 36,  //
        255, 255, 255, 0}},
      {"DXT5, six alphas: interpolated and 255",
       Join({Header(2, 1, kDxt5), {0, 255, 0x3A, 0, 0, 0, 0, 0}, white4}),
       2,
       1,
       {255, 255, 255, 51, 255, 255, 255, 255}},
      {"mipmaps after the first level", Join({Header(2, 2, kArgb, 2), kArgbPixels, {1, 2, 3, 4}}),
       2, 2, kPicture},
      {"DXT1 with mipmaps",
       Join({Header(4, 4, kDxt1, 3), ColourBlock(0xF800, 0xF800, 0), ColourBlock(0x001F, 0x001F, 0),
             ColourBlock(0, 0, 0)}),
       4, 4,
       [] {
         // The 4 by 4 top level is the single red block. The blue and black blocks are the 2 by 2
         // and 1 by 1 mip levels and must leave the output untouched.
         Bytes rgba;
         for (int i = 0; i < 16; ++i)
           rgba.insert(rgba.end(), {255, 0, 0, 255});
         return rgba;
       }()},
  };
  // ASSERT_TRUE leaves the whole test at the first file the reader refuses, printing its reason,
  // so the later cases do not run.
  for (const auto& c : cases) {
    std::string why;
    const auto image = ReadDds(c.file, &why);
    ASSERT_TRUE(image) << c.name << ": " << why;
    EXPECT_EQ(image->width, c.width) << c.name;
    EXPECT_EQ(image->height, c.height) << c.name;
    EXPECT_EQ(image->rgba, c.rgba) << c.name;
  }
}

TEST(DdsTest, WhatIsCutShortOrLiesIsRefused) {
  const Bytes block = ColourBlock(0xFFFF, 0, 0);
  // A valid 1 by 1 ARGB file with only the first mark byte changed, so the mark alone is what gets
  // refused.
  Bytes wrong_mark = Join({Header(1, 1, kArgb), {0, 0, 0, 0}});
  wrong_mark[0] = 'P';
  Bytes cut_header = Header(4, 4, kDxt1);
  // One byte short of the 128-byte header.
  cut_header.pop_back();
  const struct {
    const char* name;
    Bytes file;
    // Left empty, the last check passes for any reason, since every string contains the empty one.
    // Only cases that set it pin the wording.
    const char* reason_has = "";
  } cases[] = {
      {"empty", {}},
      {"the mark alone", {'D', 'D', 'S', ' '}},
      {"another mark", wrong_mark},
      {"header cut short", cut_header},
      {"header size lies", Join({Header(4, 4, kDxt1, 0, 4000), block})},
      {"pixel format size lies", Join({Header(4, 4, kDxt1, 0, 124, 0), block})},
      {"zero width", Join({Header(0, 4, kDxt1), block})},
      {"side over the maximum", Join({Header(8193, 1, kArgb), Bytes(8193 * 4)})},
      {"size that wraps 32 bits", Join({Header(0xFFFFFFFF, 0xFFFFFFFF, kDxt1), block})},
      {"DXT1 one byte short", Join({Header(4, 4, kDxt1), Bytes(block.begin(), block.end() - 1)})},
      {"DXT5 5 by 5 with three of four blocks", Join({Header(5, 5, kDxt5), Bytes(48)})},
      {"DXT1 8192 by 8192 with one block", Join({Header(8192, 8192, kDxt1), block})},
      {"ARGB one byte short", Join({Header(2, 2, kArgb), Bytes(15)})},
      {"ARGB 3 by 3 holding 2 by 2 and padding", Join({Header(3, 3, kArgb), Bytes(3 * 3 * 4 - 1)})},
      {"DX10 extension", Join({Header(4, 4, {kFourCc, "DX10"}), Bytes(20), block}), "DX10"},
      {"premultiplied DXT2", Join({Header(4, 4, {kFourCc, "DXT2"}), Bytes(16)})},
      {"12 bits a pixel", Join({Header(2, 2, {kRgb, "\0\0\0", 12, 0xF00, 0xF0, 0xF}), Bytes(16)})},
      {"mask past the pixel's bits",
       Join({Header(2, 2, {kRgb, "\0\0\0", 16, 0xFF0000, 0xFF00, 0xFF}), Bytes(16)})},
      {"mask with a gap",
       Join({Header(2, 2, {kRgb, "\0\0\0", 32, 0xF0F000, 0xFF, 0xF00}), Bytes(16)})},
      {"overlapping masks",
       Join({Header(2, 2, {kRgb, "\0\0\0", 32, 0xFFFF, 0xFF00, 0xFF0000}), Bytes(16)})},
      {"alpha over a colour",
       Join({Header(2, 2, {kRgb | kAlphaPixels, "\0\0\0", 32, 0xFF, 0xFF00, 0xFF0000, 0xFF}),
             Bytes(16)})},
      {"no red mask", Join({Header(2, 2, {kRgb, "\0\0\0", 32, 0, 0xFF00, 0xFF}), Bytes(16)})},
      {"no format flags",
       Join({Header(2, 2, {0, "\0\0\0", 32, 0xFF0000, 0xFF00, 0xFF}), Bytes(16)})},
  };
  // Worked sizes: a 5 by 5 DXT5 image needs four 16-byte blocks, 64 bytes, and gets 48. A 3 by 3
  // ARGB image needs 36 bytes and gets 35, and a 2 by 2 ARGB image needs 16 and gets 15. Each file
  // must be refused with a reason, and EXPECT lets every case run.
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(ReadDds(c.file, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_NE(why.find(c.reason_has), std::string::npos) << c.name << ": " << why;
  }
}

}  // namespace
}  // namespace tarvel::big3d
