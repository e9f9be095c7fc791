#include "big3d/model.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <fstream>
#include <limits>

#include "big3d/x_counts.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvel::big3d {
namespace {

// Keeps the file's left-handed coordinates, texture origin and winding (the importer would
// otherwise mirror them for a right-handed pipeline), bakes the frames' transforms into the
// vertices and leaves only triangles.
constexpr unsigned kImportSteps = aiProcess_ConvertToLeftHanded | aiProcess_PreTransformVertices |
                                  aiProcess_Triangulate | aiProcess_SortByPType |
                                  aiProcess_ValidateDataStructure;

Subset MaterialSubset(const aiMaterial* material) {
  Subset s;
  aiColor4D diffuse(1, 1, 1, 1);
  if (material && material->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS)
    s.diffuse = {diffuse.r, diffuse.g, diffuse.b, diffuse.a};
  aiString name;
  if (material && material->GetTexture(aiTextureType_DIFFUSE, 0, &name) == AI_SUCCESS)
    s.texture = name.C_Str();
  return s;
}

void AppendMesh(const aiMesh& mesh, Subset& s) {
  const auto base = static_cast<std::uint32_t>(s.VertexCount());
  const bool textured = !s.texture.empty();
  for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
    const aiVector3D& p = mesh.mVertices[i];
    s.positions.insert(s.positions.end(), {p.x, p.y, p.z});
    if (textured) {
      const aiVector3D uv = mesh.HasTextureCoords(0) ? mesh.mTextureCoords[0][i] : aiVector3D();
      s.uvs.insert(s.uvs.end(), {uv.x, uv.y});
    }
  }
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices != 3) continue;  // points and lines have no surface to draw
    bool inside = true;
    for (unsigned k = 0; k < 3; ++k)
      inside = inside && face.mIndices[k] < mesh.mNumVertices;
    if (!inside) continue;
    for (unsigned k = 0; k < 3; ++k)
      s.indices.push_back(base + face.mIndices[k]);
  }
}

// Eight corners of a box from its two opposite corners, as twelve triangles appended to `s`
// (clockwise seen from outside).
void AddBox(Subset& s, float x0, float y0, float z0, float x1, float y1, float z1) {
  const auto base = static_cast<std::uint32_t>(s.VertexCount());
  for (int i = 0; i < 8; ++i)
    s.positions.insert(s.positions.end(),
                       {(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0});
  static constexpr std::uint32_t kFaces[36] = {
      0, 2, 3, 0, 3, 1,  // back (-z)
      4, 5, 7, 4, 7, 6,  // front (+z)
      0, 4, 6, 0, 6, 2,  // left (-x)
      1, 3, 7, 1, 7, 5,  // right (+x)
      2, 6, 7, 2, 7, 3,  // top (+y)
      0, 1, 5, 0, 5, 4,  // bottom (-y)
  };
  for (std::uint32_t i : kFaces)
    s.indices.push_back(base + i);
}

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 0;
    if (n == 0 || i + n > s.size()) return false;
    std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    static constexpr std::uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// A file name from a model file as a path. Names are taken as UTF-8; a name that is not (as a
// Windows tool writes it, in the ANSI code page) is taken in the ANSI code page on Windows and
// as the bytes it is elsewhere.
std::filesystem::path NamePath(const std::string& name) {
  if (IsUtf8(name)) return std::filesystem::path(std::u8string(name.begin(), name.end()));
#ifdef _WIN32
  const int size = static_cast<int>(name.size());
  std::wstring wide(
      static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0)),
      L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), static_cast<int>(wide.size()));
  return std::filesystem::path(wide);
#else
  return std::filesystem::path(name);
#endif
}

}  // namespace

std::size_t Model::TriangleCount() const {
  std::size_t n = 0;
  for (const Subset& s : subsets)
    n += s.indices.size() / 3;
  return n;
}

ModelLoad LoadModelFile(const std::filesystem::path& file) {
  ModelLoad result;
  // The file is read once, checked, and handed to the importer from memory, so the importer
  // reads exactly the bytes that were checked.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    result.error = "找不到文件";
    return result;
  }
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size > kMaxModelBytes) {
    result.error =
        error ? "无法读取文件" : "文件超过 " + std::to_string(kMaxModelBytes >> 20) + " MB";
    return result;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    result.error = "无法读取文件";
    return result;
  }
  result.error = CheckXCounts(bytes);
  if (!result.error.empty()) return result;
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), kImportSteps, "x");
  if (!scene) {
    result.error = std::string("文件内容有误：") + importer.GetErrorString();
    return result;
  }
  // One subset per material, in the materials' order, as the file's subsets are numbered.
  std::vector<Subset> subsets;
  for (unsigned m = 0; m < scene->mNumMaterials; ++m)
    subsets.push_back(MaterialSubset(scene->mMaterials[m]));
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
    const aiMesh* mesh = scene->mMeshes[i];
    if (mesh && mesh->mMaterialIndex < subsets.size())
      AppendMesh(*mesh, subsets[mesh->mMaterialIndex]);
  }
  for (Subset& s : subsets)
    if (!s.indices.empty()) result.model.subsets.push_back(std::move(s));
  if (result.model.subsets.empty()) {
    result.error = "文件中没有三角形";
    return result;
  }
  result.ok = true;
  return result;
}

Model BuiltInBoard() {
  Model model;
  Subset board;
  board.diffuse = {0.1f, 0.55f, 0.25f, 1};
  AddBox(board, -0.6f, -0.04f, -0.8f, 0.6f, 0.04f, 0.8f);
  Subset arrow;
  arrow.diffuse = {1, 0.8f, 0, 1};
  AddBox(arrow, -0.06f, 0.04f, -0.6f, 0.06f, 0.12f, 0.5f);
  AddBox(arrow, -0.2f, 0.04f, 0.5f, 0.2f, 0.12f, 0.7f);
  model.subsets = {std::move(board), std::move(arrow)};
  return model;
}

void FitToUnitSphere(Model& model) {
  constexpr float kBig = std::numeric_limits<float>::max();
  float lo[3] = {kBig, kBig, kBig}, hi[3] = {-kBig, -kBig, -kBig};
  for (const Subset& s : model.subsets)
    for (std::size_t i = 0; i < s.positions.size(); ++i) {
      lo[i % 3] = std::min(lo[i % 3], s.positions[i]);
      hi[i % 3] = std::max(hi[i % 3], s.positions[i]);
    }
  if (lo[0] > hi[0]) return;  // no vertex
  const double centre[3] = {(double(lo[0]) + hi[0]) / 2, (double(lo[1]) + hi[1]) / 2,
                            (double(lo[2]) + hi[2]) / 2};
  double radius = 0;
  for (const Subset& s : model.subsets)
    for (std::size_t i = 0; i + 2 < s.positions.size(); i += 3) {
      const double dx = s.positions[i] - centre[0], dy = s.positions[i + 1] - centre[1],
                   dz = s.positions[i + 2] - centre[2];
      radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
  const double scale = (radius > 0 && std::isfinite(radius)) ? 1 / radius : 1;
  for (Subset& s : model.subsets)
    for (std::size_t i = 0; i < s.positions.size(); ++i)
      s.positions[i] = static_cast<float>((s.positions[i] - centre[i % 3]) * scale);
}

std::filesystem::path TexturePath(const std::filesystem::path& model_file,
                                  const std::string& name) {
  std::string portable = name;
  std::replace(portable.begin(), portable.end(), '\\', '/');
  const std::filesystem::path named = NamePath(portable);
  const std::filesystem::path folder = model_file.parent_path();
  const std::filesystem::path first = named.is_absolute() ? named : folder / named;
  std::error_code error;
  if (std::filesystem::exists(first, error) || !named.has_filename()) return first;
  // Made on another machine, the model may name the texture where it lay there (an absolute
  // path such as C:\models\wood.tga): the file is then looked for beside the model.
  const std::filesystem::path beside = folder / named.filename();
  return std::filesystem::exists(beside, error) ? beside : first;
}

}  // namespace tarvel::big3d
