#pragma once
// The model the 3D attitude view draws, as plain data: one subset per material, each with its
// diffuse colour, the texture file its material names (if any) and its triangles. Coordinates
// are left-handed (x right, y up, z forward, the board's nose along +z) and texture
// coordinates have their origin at the image's top-left corner, as in the model file.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvel::big3d {

struct Subset {
  std::array<float, 4> diffuse{1, 1, 1, 1};  // red, green, blue, alpha, 0..1
  std::string texture;                       // file name as the material gives it, or empty
  std::vector<float> positions;              // x, y, z per vertex
  std::vector<float> uvs;                    // u, v per vertex (empty without a texture)
  std::vector<std::uint32_t> indices;        // three per triangle

  std::size_t VertexCount() const { return positions.size() / 3; }
};

struct Model {
  std::vector<Subset> subsets;

  std::size_t TriangleCount() const;
};

struct ModelLoad {
  bool ok = false;
  Model model;
  std::string error;  // why the file could not be used
};

// Reads a DirectX .x file (text, binary or compressed). Fails with the reason, in Chinese,
// when the file is missing or unreadable, declares counts its bytes cannot hold (CheckXCounts,
// before the importer sees it), is refused by the importer (with its words) or holds no
// triangle.
ModelLoad LoadModelFile(const std::filesystem::path& file);

// A plain board with an arrow on top along its nose, drawn when the model file cannot be used.
Model BuiltInBoard();

// Moves the model's bounding-box centre to the origin and scales it so that every vertex lies
// within distance 1 of it, so a model of any size and origin fills the same part of the view.
void FitToUnitSphere(Model& model);

// A texture name from a model file made into a path: an absolute name as it stands, any other
// beside the model (backslashes of names written on Windows are folder separators). Where that
// file does not exist but one of the name's file name lies beside the model, that one. The name
// is read as UTF-8, or, where it is not UTF-8, in the ANSI code page on Windows (as Windows tools
// write it).
std::filesystem::path TexturePath(const std::filesystem::path& model_file, const std::string& name);

}  // namespace tarvel::big3d
