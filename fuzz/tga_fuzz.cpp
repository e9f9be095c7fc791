// libFuzzer target of the TGA texture reader (src/big3d/tga.h).
//
// Input: the bytes of a TGA file.
//
// Besides the sanitizers' checks, the target aborts when
// - the reader gives an image without a reason for refusing, or refuses without one,
// - an image's size is outside 1..kMaxTgaSide or its pixels are not four bytes each, or
// - the image written again as an uncompressed 32-bit TGA (rows from the top) does not read
//   back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "big3d/tga.h"

namespace {

using namespace tarvel::big3d;

void Check(bool ok) {
  if (!ok) std::abort();
}

std::vector<std::uint8_t> Uncompressed(const TgaImage& image) {
  std::vector<std::uint8_t> out(18, 0);
  out[2] = 2;
  out[12] = static_cast<std::uint8_t>(image.width);
  out[13] = static_cast<std::uint8_t>(image.width >> 8);
  out[14] = static_cast<std::uint8_t>(image.height);
  out[15] = static_cast<std::uint8_t>(image.height >> 8);
  out[16] = 32;
  out[17] = 0x28;  // from the top, eight alpha bits
  for (std::size_t i = 0; i < image.rgba.size(); i += 4)
    out.insert(out.end(), {image.rgba[i + 2], image.rgba[i + 1], image.rgba[i], image.rgba[i + 3]});
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  const auto image = ReadTga({data, size}, &why);
  if (!image) {
    Check(!why.empty());
    return 0;
  }
  Check(why.empty());
  Check(image->width >= 1 && image->width <= kMaxTgaSide);
  Check(image->height >= 1 && image->height <= kMaxTgaSide);
  Check(image->rgba.size() ==
        static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4);
  const std::vector<std::uint8_t> again = Uncompressed(*image);
  const auto copy = ReadTga(again, &why);
  Check(copy && copy->width == image->width && copy->height == image->height &&
        copy->rgba == image->rgba);
  return 0;
}
