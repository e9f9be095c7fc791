#pragma once
// The check a DirectX .x file passes before the importer sees it.
//
// The importer reserves memory by the counts a file declares (vertices, faces, normals, texture
// coordinates, ...) before it reads the items, so a few bytes declaring two thousand million
// vertices make it take tens of gigabytes. This walks the file the way the importer reads it
// (text, binary, and both compressed with MSZIP) and refuses every count its remaining bytes
// cannot hold: a number takes at least two characters in a text file (a digit and its
// separator) and four bytes in a binary one. It also refuses what the importer would read
// past its buffer on, frames nested deeper than kMaxFrameDepth, faces with more than
// kMaxFaceCorners corners (the triangulation's cost grows with their square) and files that are
// (or inflate to) more than kMaxModelBytes. Where the file breaks the grammar, the walk stops
// there and leaves the file to the importer, which fails at the same place.
//
// Plain C++, no Qt and no importer: the fuzz build compiles it on its own.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tarvel::big3d {

inline constexpr std::size_t kMaxModelBytes = std::size_t{256} << 20;
inline constexpr int kMaxFrameDepth = 256;
inline constexpr std::uint32_t kMaxFaceCorners = 1024;

// Empty when the file may be handed to the importer; otherwise why not, in Chinese.
std::string CheckXCounts(std::span<const std::uint8_t> file);

}  // namespace tarvel::big3d
