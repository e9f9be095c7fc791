#pragma once
// Writes small DirectX .x files for the tests in every encoding the loader must read: text,
// binary (tokens), and both compressed with MSZIP (deflate in blocks of at most 32 KiB); and
// TGA and DDS textures for them.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvel::test_support {

struct XMaterial {
  std::array<float, 4> rgba{1, 1, 1, 1};
  std::string texture;  // TextureFilename, or none when empty
};

struct XMesh {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::vector<std::uint32_t>> faces;
  std::vector<std::uint32_t> face_materials;  // one per face
  std::vector<XMaterial> materials;
  std::vector<std::array<float, 2>> uvs;  // one per position, or none
  std::uint32_t lying_vertex_count = 0;   // when not 0, written as the vertex count
};

enum class XEncoding { kText, kBinary, kCompressedText, kCompressedBinary };

std::vector<std::uint8_t> EncodeX(const XMesh& mesh, XEncoding encoding);
void WriteX(const std::filesystem::path& file, const XMesh& mesh, XEncoding encoding);

// A box from (x0, y0, z0) to (x1, y1, z1) as six quads, clockwise seen from outside, all of
// material `material`.
void AddXBox(XMesh& mesh, std::array<float, 3> lo, std::array<float, 3> hi, std::uint32_t material);

// A TGA image of `rgba` (red, green, blue, alpha per pixel, rows from the top): 32-bit true
// colour, run-length encoded or not, its rows stored from the bottom (as most tools write them)
// or from the top.
std::vector<std::uint8_t> EncodeTga(int width, int height, const std::vector<std::uint8_t>& rgba,
                                    bool runs, bool from_top);

// A DXT1-compressed DDS image of `rgba` (as for EncodeTga), exact where each 4 by 4 block holds at
// most two colours that 5:6:5 bits hold exactly (pure red, blue, black, white, ...), followed by
// a smaller mipmap level that a reader must not take for the first.
std::vector<std::uint8_t> EncodeDds(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace tarvel::test_support
