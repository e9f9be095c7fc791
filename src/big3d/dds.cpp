/*
 * Decodes a DDS file held in memory into 8-bit RGBA pixels, or refuses it by throwing Refusal,
 * which ReadDds turns into an empty optional with the reason. Read checks the mark, the header
 * sizes and the image sides. It then hands block-compressed DXT1, DXT3 and DXT5 data to ReadBlocks
 * and mask-described pixels to ReadUncompressed. Both readers first check that the bytes after
 * offset 128 can hold the whole first surface, then size image.rgba and fill it through Put.
 * Channel widens one masked field to 8 bits, and ColourBlock, ExplicitAlpha and InterpolatedAlpha
 * each decode the 16 pixels of one 4×4 block.
 */
#include "big3d/dds.h"

#include <array>
#include <bit>

#include "big3d/image_refusal.h"

namespace tarvel::big3d {
namespace {

// The four-byte mark, the 124-byte header and the 32-byte pixel format inside it.
constexpr std::size_t kDataStart = 128;
constexpr std::uint32_t kHeaderSize = 124, kPixelFormatSize = 32;
// Bits of the pixel format's flags word, which Read takes from offset 80.
constexpr std::uint32_t kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCc = 0x4, kRgb = 0x40,
                        kLuminance = 0x20000;

// Little-endian read of four bytes; the caller keeps p through p+3 inside the buffer, which Read's
// size checks guarantee for every header offset used here.
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// Packs the four characters in the same order Le32 reads them, so Code("DXT1") compares directly
// with the FourCC read from the file; the terminating fifth character is ignored.
constexpr std::uint32_t Code(const char (&c)[5]) {
  return std::uint32_t(std::uint8_t(c[0])) | std::uint32_t(std::uint8_t(c[1])) << 8 |
         std::uint32_t(std::uint8_t(c[2])) << 16 | std::uint32_t(std::uint8_t(c[3])) << 24;
}

// One channel of an uncompressed pixel: where its bits are and how to widen them to 8 bits.
class Channel {
 public:
  Channel() = default;
  // shift_ is the mask's lowest set bit and max_ the mask moved down to bit 0. A contiguous mask
  // gives a max_ one below a power of two, so max_ & (max_ + 1) is 0: mask 0xF800 gives shift 11
  // and max 31 (31 & 32 = 0), while mask 0x5 gives max 5 (5 & 6 = 4) and is refused. A zero mask
  // leaves the channel absent.
  explicit Channel(std::uint32_t mask) : mask_(mask) {
    if (mask == 0) return;
    shift_ = std::countr_zero(mask);
    max_ = mask >> shift_;
    if ((max_ & (max_ + 1)) != 0) throw Refusal{"DDS 的颜色掩码不连续"};
  }
  bool present() const { return mask_ != 0; }
  std::uint32_t mask() const { return mask_; }
  std::uint8_t operator()(std::uint32_t pixel) const {
    const std::uint64_t v = (pixel & mask_) >> shift_;
    // Rounds v from 0..max_ to 0..255: with max 31, v = 16 gives (4080 + 15) / 31 = 132. The
    // 64-bit product cannot overflow even for a full 32-bit mask.
    return static_cast<std::uint8_t>((v * 255 + max_ / 2) / max_);
  }

 private:
  std::uint32_t mask_ = 0;
  int shift_ = 0;
  // Starts at 1 so an absent channel divides by 1 and reads as 0.
  std::uint64_t max_ = 1;
};

// image.rgba must already hold width*height*4 bytes, and x and y must lie inside the image.
void Put(DdsImage& image, std::size_t x, std::size_t y, const std::array<std::uint8_t, 4>& rgba) {
  std::uint8_t* out = &image.rgba[(y * static_cast<std::size_t>(image.width) + x) * 4];
  for (int i = 0; i < 4; ++i)
    out[i] = rgba[static_cast<std::size_t>(i)];
}

void ReadUncompressed(std::span<const std::uint8_t> b, std::uint32_t flags, DdsImage& image) {
  // Bits per pixel sit at offset 88, and the red, green, blue and alpha masks at 92, 96, 100 and
  // 104.
  const std::uint32_t bits = Le32(&b[88]);
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
    throw Refusal{"只支持每像素 8、16、24 或 32 位的 DDS"};
  const bool luminance = (flags & kLuminance) != 0, alpha_only = (flags & kAlphaOnly) != 0;
  const bool has_alpha = alpha_only || (flags & kAlphaPixels) != 0;
  const Channel red(alpha_only ? 0 : Le32(&b[92]));
  const Channel green(alpha_only || luminance ? 0 : Le32(&b[96]));
  const Channel blue(alpha_only || luminance ? 0 : Le32(&b[100]));
  const Channel alpha(has_alpha ? Le32(&b[104]) : 0);
  const std::uint32_t all = red.mask() | green.mask() | blue.mask() | alpha.mask();
  // A mask bit at or above the pixel width would describe bits the pixel's bytes don't hold; the
  // test is skipped at 32 bits, where shifting by 32 is undefined.
  if (bits < 32 && (all >> bits) != 0) throw Refusal{"DDS 的颜色掩码超出了像素的位数"};
  if ((red.mask() & green.mask()) || (red.mask() & blue.mask()) || (green.mask() & blue.mask()) ||
      ((red.mask() | green.mask() | blue.mask()) & alpha.mask()))
    throw Refusal{"DDS 的颜色掩码互相重叠"};
  // An alpha-only file needs its alpha mask; every other format needs the red mask, which
  // luminance uses as grey.
  if (alpha_only ? !alpha.present() : !red.present()) throw Refusal{"DDS 的颜色掩码为空"};

  // Rows are packed: the header's pitch is written wrongly by too many tools to be trusted.
  const std::size_t bytes = bits / 8;
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t height = static_cast<std::size_t>(image.height);
  // Divides instead of multiplying so that a large width or height cannot overflow: 100 data bytes
  // at 4 bytes a pixel and width 5 hold 5 rows, enough for height 5 but not 6. Read has already
  // ensured at least 128 bytes, so the subtraction cannot wrap.
  if ((b.size() - kDataStart) / bytes / width < height) throw Refusal{"DDS 文件在像素数据中间结束"};
  image.rgba.resize(width * height * 4);
  const std::uint8_t* p = &b[kDataStart];
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x, p += bytes) {
      // Assembles the pixel little-endian from its 1 to 4 bytes.
      std::uint32_t v = 0;
      for (std::size_t k = 0; k < bytes; ++k)
        v |= std::uint32_t{p[k]} << (8 * k);
      const std::uint8_t r = red(v);
      const std::uint8_t a = alpha.present() ? alpha(v) : std::uint8_t{255};
      if (alpha_only)
        Put(image, x, y, {255, 255, 255, a});
      else if (luminance)
        Put(image, x, y, {r, r, r, a});
      else
        Put(image, x, y, {r, green(v), blue(v), a});
    }
}

// Widens the 5- and 6-bit fields by repeating their top bits below them: r = 31 gives 248 | 7 =
// 255, and 0 stays 0.
std::array<std::uint8_t, 4> Rgb565(std::uint16_t c) {
  const unsigned r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
  return {std::uint8_t(r << 3 | r >> 2), std::uint8_t(g << 2 | g >> 4),
          std::uint8_t(b << 3 | b >> 2), 255};
}

// The 16 colours of an 8-byte colour block. Only DXT1 has the three-colour mode with its
// transparent fourth entry; DXT3 and DXT5 always interpolate four.
std::array<std::array<std::uint8_t, 4>, 16> ColourBlock(const std::uint8_t* p, bool dxt1) {
  const auto c0 = static_cast<std::uint16_t>(p[0] | p[1] << 8);
  const auto c1 = static_cast<std::uint16_t>(p[2] | p[3] << 8);
  std::array<std::array<std::uint8_t, 4>, 4> table{Rgb565(c0), Rgb565(c1), {}, {}};
  // DXT1 uses three colours when c0 <= c1: entry 2 is the midpoint and entry 3 is transparent
  // black. In every other case entries 2 and 3 lie a third and two thirds of the way; for channel
  // values 248 and 0 they are 165 and 82.
  const bool four = !dxt1 || c0 > c1;
  for (std::size_t i = 0; i < 3; ++i) {
    const unsigned a = table[0][i], b = table[1][i];
    table[2][i] = std::uint8_t(four ? (2 * a + b) / 3 : (a + b) / 2);
    table[3][i] = std::uint8_t(four ? (a + 2 * b) / 3 : 0);
  }
  table[2][3] = 255;
  table[3][3] = four ? 255 : 0;
  // Two bits a pixel, with pixel 0 in the lowest bits and pixels in row order across the 4×4
  // block.
  const std::uint32_t indices = Le32(p + 4);
  std::array<std::array<std::uint8_t, 4>, 16> out;
  for (std::size_t i = 0; i < 16; ++i)
    out[i] = table[indices >> (2 * i) & 3];
  return out;
}

std::array<std::uint8_t, 16> ExplicitAlpha(const std::uint8_t* p) {
  std::array<std::uint8_t, 16> out;
  for (std::size_t i = 0; i < 16; ++i)
    out[i] = std::uint8_t((p[i / 2] >> (4 * (i % 2)) & 15) * 17);
  return out;
}

std::array<std::uint8_t, 16> InterpolatedAlpha(const std::uint8_t* p) {
  const unsigned a0 = p[0], a1 = p[1];
  std::array<std::uint8_t, 8> table{std::uint8_t(a0), std::uint8_t(a1)};
  // a0 > a1 gives six interpolated steps (a0 = 255, a1 = 0 gives 218 as the first). Otherwise four
  // steps are followed by fixed 0 and 255. The 48-bit index field holds three bits a pixel.
  if (a0 > a1) {
    for (unsigned i = 1; i < 7; ++i)
      table[i + 1] = std::uint8_t(((7 - i) * a0 + i * a1) / 7);
  } else {
    for (unsigned i = 1; i < 5; ++i)
      table[i + 1] = std::uint8_t(((5 - i) * a0 + i * a1) / 5);
    table[6] = 0;
    table[7] = 255;
  }
  std::uint64_t indices = 0;
  for (int k = 0; k < 6; ++k)
    indices |= std::uint64_t{p[2 + k]} << (8 * k);
  std::array<std::uint8_t, 16> out;
  for (std::size_t i = 0; i < 16; ++i)
    out[i] = table[indices >> (3 * i) & 7];
  return out;
}

void ReadBlocks(std::span<const std::uint8_t> b, int dxt, DdsImage& image) {
  // DXT3 and DXT5 blocks carry 8 bytes of alpha before the 8 bytes of colour, so the colour half
  // is always the last 8 bytes.
  const std::size_t block_bytes = dxt == 1 ? 8 : 16;
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t height = static_cast<std::size_t>(image.height);
  // Block counts round up, so width 5 takes 2 blocks across.
  const std::size_t across = (width + 3) / 4, down = (height + 3) / 4;
  if ((b.size() - kDataStart) / block_bytes / across < down)
    throw Refusal{"DDS 文件在像素数据中间结束"};
  image.rgba.resize(width * height * 4);
  const std::uint8_t* p = &b[kDataStart];
  for (std::size_t by = 0; by < down; ++by)
    for (std::size_t bx = 0; bx < across; ++bx, p += block_bytes) {
      auto colours = ColourBlock(p + block_bytes - 8, dxt == 1);
      if (dxt == 3 || dxt == 5) {
        const auto alpha = dxt == 3 ? ExplicitAlpha(p) : InterpolatedAlpha(p);
        for (std::size_t i = 0; i < 16; ++i)
          colours[i][3] = alpha[i];
      }
      // A block past the right or bottom edge of a side that is not a multiple of 4 still
      // holds 16 pixels; the ones outside the image are dropped.
      for (std::size_t i = 0; i < 16; ++i) {
        // Pixel i of a block lies at column i % 4 and row i / 4 within it.
        const std::size_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        if (x < width && y < height) Put(image, x, y, colours[i]);
      }
    }
}

DdsImage Read(std::span<const std::uint8_t> b) {
  if (b.size() < 4 || Le32(b.data()) != Code("DDS ")) throw Refusal{"不是 DDS 文件"};
  // Every header field read below lies within these first 128 bytes.
  if (b.size() < kDataStart) throw Refusal{"DDS 文件头不完整"};
  if (Le32(&b[4]) != kHeaderSize || Le32(&b[76]) != kPixelFormatSize)
    throw Refusal{"DDS 文件头的大小不对"};
  // The header stores height at offset 12 before width at 16.
  const std::uint32_t height = Le32(&b[12]), width = Le32(&b[16]);
  if (width == 0 || height == 0) throw Refusal{"DDS 图像的宽或高为 0"};
  // The limit keeps both sides valid as int and bounds the size of the pixel buffer.
  if (width > kMaxDdsSide || height > kMaxDdsSide) throw Refusal{"DDS 图像过大"};
  DdsImage image{static_cast<int>(width), static_cast<int>(height), {}};
  const std::uint32_t flags = Le32(&b[80]);
  // The FourCC flag is tested first, so it wins over any RGB or luminance flag set beside it.
  if (flags & kFourCc) {
    const std::uint32_t code = Le32(&b[84]);
    if (code == Code("DXT1"))
      ReadBlocks(b, 1, image);
    else if (code == Code("DXT3"))
      ReadBlocks(b, 3, image);
    else if (code == Code("DXT5"))
      ReadBlocks(b, 5, image);
    else if (code == Code("DX10"))
      throw Refusal{"不支持带 DX10 扩展头的 DDS"};
    else
      throw Refusal{"只支持 DXT1、DXT3、DXT5 压缩的 DDS"};
  } else if (flags & (kRgb | kLuminance | kAlphaOnly)) {
    ReadUncompressed(b, flags, image);
  } else {
    throw Refusal{"不支持这种 DDS 像素格式"};
  }
  return image;
}

}  // namespace

std::optional<DdsImage> ReadDds(std::span<const std::uint8_t> bytes, std::string* why) {
  return UnlessRefused([bytes] { return Read(bytes); }, why);
}

}  // namespace tarvel::big3d
