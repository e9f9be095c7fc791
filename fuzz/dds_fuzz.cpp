// libFuzzer target of the DDS texture reader (src/big3d/dds.h).
//
// Input: the bytes of a DDS file.
//
// Besides the sanitizers' checks, the target aborts when
// - the reader gives an image without a reason for refusing, or refuses without one,
// - an image's size is outside 1..kMaxDdsSide or its pixels are not four bytes each, or
// - the image written again as an uncompressed 32-bit DDS (with one more mipmap level after it)
//   does not read back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "big3d/dds.h"

namespace {

using namespace tarvel::big3d;

void Check(bool ok) {
  if (!ok) std::abort();
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (std::size_t k = 0; k < 4; ++k)
    out[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

std::vector<std::uint8_t> Uncompressed(const DdsImage& image) {
  std::vector<std::uint8_t> out(128, 0);
  out[0] = 'D', out[1] = 'D', out[2] = 'S', out[3] = ' ';
  Put32(out, 4, 124);
  Put32(out, 12, static_cast<std::uint32_t>(image.height));
  Put32(out, 16, static_cast<std::uint32_t>(image.width));
  Put32(out, 28, 2);
  Put32(out, 76, 32);
  Put32(out, 80, 0x41);  // RGB with alpha
  Put32(out, 88, 32);
  Put32(out, 92, 0x000000FF);
  Put32(out, 96, 0x0000FF00);
  Put32(out, 100, 0x00FF0000);
  Put32(out, 104, 0xFF000000);
  out.insert(out.end(), image.rgba.begin(), image.rgba.end());
  out.insert(out.end(), 4, 0x5A);  // the next level, which is not read
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  const auto image = ReadDds({data, size}, &why);
  if (!image) {
    Check(!why.empty());
    return 0;
  }
  Check(why.empty());
  Check(image->width >= 1 && image->width <= kMaxDdsSide);
  Check(image->height >= 1 && image->height <= kMaxDdsSide);
  Check(image->rgba.size() ==
        static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4);
  const std::vector<std::uint8_t> again = Uncompressed(*image);
  const auto copy = ReadDds(again, &why);
  Check(copy && copy->width == image->width && copy->height == image->height &&
        copy->rgba == image->rgba);
  return 0;
}
