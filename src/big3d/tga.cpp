/*
 * Turns the bytes of a TGA file into RGBA pixels with rows from the top, or refuses them with a
 * reason. Read checks the header, builds the colour map, and checks that the remaining bytes can
 * hold the pixels before it allocates anything. It then walks raw or run-length packets, decoding
 * each pixel through PixelReader and placing it with put according to the file's row and column
 * order. Any Refusal thrown on the way is turned by ReadTga, through UnlessRefused, into an empty
 * result with `why` set.
 */
#include "big3d/tga.h"

#include <algorithm>
#include <array>

#include "big3d/image_refusal.h"

namespace tarvel::big3d {
namespace {

constexpr std::size_t kHeaderBytes = 18;

std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// One pixel of the file (blue, green, red[, alpha], or grey, or an index) as RGBA.
class PixelReader {
 public:
  // `kind` is the image type without its run-length bit: 1 for colour-map indices, 3 for grey, and
  // anything else is read as true colour; `bytes` is the size of one stored pixel.
  PixelReader(int kind, int bytes, std::vector<std::array<std::uint8_t, 4>> map, int map_first)
      : kind_(kind), bytes_(bytes), map_(std::move(map)), map_first_(map_first) {}

  int bytes() const { return bytes_; }

  std::array<std::uint8_t, 4> operator()(const std::uint8_t* p) const {
    switch (kind_) {
      case 1: {
        // The stored index counts from the map's first entry: with map_first 16, a byte of 20
        // picks map_[4], and a byte of 10 is refused.
        const int index = p[0] - map_first_;
        if (index < 0 || index >= static_cast<int>(map_.size()))
          throw Refusal{"TGA 像素的颜色编号不在颜色表内"};
        return map_[static_cast<std::size_t>(index)];
      }
      case 3: return {p[0], p[0], p[0], 255};
      // The file stores blue, green, red and then alpha; a 24-bit pixel has no alpha and is made
      // opaque.
      default: return {p[2], p[1], p[0], bytes_ == 4 ? p[3] : std::uint8_t{255}};
    }
  }

 private:
  int kind_, bytes_;
  std::vector<std::array<std::uint8_t, 4>> map_;
  int map_first_;
};

TgaImage Read(std::span<const std::uint8_t> b) {
  if (b.size() < kHeaderBytes) throw Refusal{"TGA 文件头不完整"};
  const int id_bytes = b[0], map_type = b[1], type = b[2];
  const int map_first = Le16(&b[3]), map_length = Le16(&b[5]), map_bits = b[7];
  const int width = Le16(&b[12]), height = Le16(&b[14]), depth = b[16], descriptor = b[17];
  // The low three bits give the kind and bit 3 marks run-length packets; for example, type 10 is
  // run-length true colour (kind 2, runs true).
  const int kind = type & 7;
  const bool runs = (type & 8) != 0;
  if (map_type > 1) throw Refusal{"TGA 颜色表类型不对"};
  // With the run-length bit cleared, only types 1 to 3 remain, so 1–3 and 9–11 pass and 0 (no
  // image) is refused.
  if ((type & ~8) < 1 || (type & ~8) > 3) throw Refusal{"不支持这种 TGA 图像类型"};
  if (kind == 1 && !(map_type == 1 && depth == 8 && (map_bits == 24 || map_bits == 32)))
    throw Refusal{"只支持 8 位编号、24 或 32 位颜色表的 TGA"};
  if (kind == 2 && depth != 24 && depth != 32) throw Refusal{"只支持 24 或 32 位真彩色 TGA"};
  if (kind == 3 && depth != 8) throw Refusal{"只支持 8 位灰度 TGA"};
  if (width == 0 || height == 0) throw Refusal{"TGA 图像的宽或高为 0"};
  if (width > kMaxTgaSide || height > kMaxTgaSide) throw Refusal{"TGA 图像过大"};

  // The image ID field of `id_bytes` bytes sits between the header and the colour map and is
  // skipped.
  std::size_t at = kHeaderBytes + static_cast<std::size_t>(id_bytes);
  // Entry bits are rounded up to whole bytes: 24 bits take 3 bytes and 32 take 4, which decides
  // below whether an entry has alpha.
  const std::size_t map_entry = (static_cast<std::size_t>(map_bits) + 7) / 8;
  const std::size_t map_bytes =
      map_type == 1 ? map_entry * static_cast<std::size_t>(map_length) : 0;
  // The map is stepped over whenever the file declares one, even for true-colour or grey images,
  // so its bytes must be present in every case.
  if (at + map_bytes > b.size()) throw Refusal{"TGA 文件在颜色表中间结束"};
  std::vector<std::array<std::uint8_t, 4>> map;
  if (kind == 1) {
    for (int i = 0; i < map_length; ++i) {
      const std::uint8_t* e = &b[at + map_entry * static_cast<std::size_t>(i)];
      map.push_back({e[2], e[1], e[0], map_entry == 4 ? e[3] : std::uint8_t{255}});
    }
  }
  at += map_bytes;
  const PixelReader pixel(kind, depth / 8, std::move(map), map_first);
  const std::size_t bytes = static_cast<std::size_t>(pixel.bytes());

  // What the rest of the file can hold, before anything is set aside for the pixels.
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t left = b.size() - at;
  // This is an upper bound on the pixels the bytes can describe. A run-length packet yields at
  // most 128 pixels from one header byte and one pixel, so 1000 bytes of 24-bit data can hold at
  // most 1000/4*128 = 32000 pixels. Raw data holds exactly left/bytes. This keeps a huge declared
  // size in a small file from allocating memory.
  if (runs ? left / (1 + bytes) * 128 < pixels : left / bytes < pixels)
    throw Refusal{"TGA 文件在像素数据中间结束"};

  TgaImage image{width, height, std::vector<std::uint8_t>(pixels * 4)};
  // Descriptor bit 5 set means rows are stored from the top, and bit 4 set means columns run from
  // the right.
  const bool from_top = (descriptor & 0x20) != 0, from_right = (descriptor & 0x10) != 0;
  const auto put = [&](std::size_t i, const std::array<std::uint8_t, 4>& rgba) {
    const std::size_t row = i / static_cast<std::size_t>(width);
    const std::size_t column = i % static_cast<std::size_t>(width);
    // Bottom-up files are flipped to rows from the top: with height 4, file row 0 lands on y 3.
    const std::size_t y = from_top ? row : static_cast<std::size_t>(height) - 1 - row;
    const std::size_t x = from_right ? static_cast<std::size_t>(width) - 1 - column : column;
    std::copy(rgba.begin(), rgba.end(), &image.rgba[(y * static_cast<std::size_t>(width) + x) * 4]);
  };
  for (std::size_t i = 0; i < pixels;) {
    std::size_t count = 1;
    bool repeated = false;
    if (runs) {
      if (at >= b.size()) throw Refusal{"TGA 文件在像素数据中间结束"};
      // The packet header holds the count minus one in its low seven bits and a repeat flag in the
      // top bit: 0x83 is one pixel repeated 4 times, and 0x03 is 4 stored pixels.
      count = (b[at] & 0x7Fu) + 1;
      repeated = (b[at] & 0x80) != 0;
      ++at;
      // A packet may continue across rows but not beyond the last pixel.
      if (count > pixels - i) throw Refusal{"TGA 的一段像素超出了图像"};
    }
    // A repeated packet stores its pixel once; a raw packet stores all of its pixels.
    const std::size_t needed = repeated ? bytes : bytes * count;
    if (needed > b.size() - at) throw Refusal{"TGA 文件在像素数据中间结束"};
    for (std::size_t k = 0; k < count; ++k)
      put(i + k, pixel(&b[at + (repeated ? 0 : k * bytes)]));
    at += needed;
    i += count;
  }
  return image;
}

}  // namespace

// The lambda copies the span, so the bytes it views must outlive only this call.
std::optional<TgaImage> ReadTga(std::span<const std::uint8_t> bytes, std::string* why) {
  return UnlessRefused([bytes] { return Read(bytes); }, why);
}

}  // namespace tarvel::big3d
