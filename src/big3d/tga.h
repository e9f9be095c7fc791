#pragma once
// A reader of Truevision TGA images, for model textures: neither Qt nor its plugins read them.
//
// Reads uncompressed and run-length encoded images: true colour of 24 or 32 bits, grey of 8
// bits, and 8-bit indices into a colour map of 24- or 32-bit entries; rows stored from the
// bottom or from the top (and columns from either side). Anything else, and any file that is
// cut short or contradicts itself (a run past the image's end, an index outside the map, a size
// its bytes cannot hold), is refused with the reason, without reading outside the bytes given.
// Memory is set aside only for what the bytes can hold: a run of at most 128 pixels needs at
// least one byte and one pixel.
//
// Plain C++: the fuzz build compiles it on its own.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarvel::big3d {

struct TgaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // red, green, blue, alpha per pixel, rows from the top
};

// Largest side accepted, pixels.
inline constexpr int kMaxTgaSide = 8192;

// The image, or nothing with `why` (in Chinese) set.
std::optional<TgaImage> ReadTga(std::span<const std::uint8_t> bytes, std::string* why);

}  // namespace tarvel::big3d
