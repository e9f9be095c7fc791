#pragma once
// A reader of DirectDraw Surface (DDS) images, the usual textures of DirectX-era models: Qt
// reads none.
//
// Reads the first level of the first face: uncompressed pixels described by bit masks (RGB,
// luminance or alpha alone, 8 to 32 bits a pixel, with or without alpha) and the block-compressed
// DXT1 (with its one-bit alpha), DXT3 and DXT5. Further mipmap levels, cube faces and volume
// slices follow the first surface in the file and are left alone. Anything else (the DX10
// extension header, other FourCC codes, masks that overlap or have gaps) and any file that is
// cut short or contradicts itself (header sizes, pixels its bytes cannot hold) is refused with
// the reason, without reading outside the bytes given.
//
// Plain C++: the fuzz build compiles it on its own.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "big3d/tga.h"

namespace tarvel::big3d {

// Same layout as a TGA texture: red, green, blue, alpha per pixel, rows from the top.
using DdsImage = TgaImage;

// Largest side accepted, pixels.
inline constexpr int kMaxDdsSide = 8192;

// The image, or nothing with `why` (in Chinese) set.
std::optional<DdsImage> ReadDds(std::span<const std::uint8_t> bytes, std::string* why);

}  // namespace tarvel::big3d
