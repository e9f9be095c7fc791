// Reading .x models: our board in its text file, the same small model in every encoding, the
// failures, and the fit that makes any model fill the view.

#include "big3d/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "big3d/x_file_writer.h"
#include "support/scratch_dir.h"

namespace tarvel::big3d {
namespace {

using test_support::XEncoding;
using test_support::XMesh;

// Largest coordinate `axis` of a subset.
float Max(const Subset& s, int axis) {
  float m = -1e30f;
  for (std::size_t i = static_cast<std::size_t>(axis); i < s.positions.size(); i += 3)
    m = std::max(m, s.positions[i]);
  return m;
}

// Signed volume of the model's triangles: positive when every closed part has its corners
// clockwise seen from outside (left-handed), which is the side that is drawn.
double SignedVolume(const Model& model) {
  double v = 0;
  for (const Subset& s : model.subsets)
    for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
      const float* a = &s.positions[3 * s.indices[i]];
      const float* b = &s.positions[3 * s.indices[i + 1]];
      const float* c = &s.positions[3 * s.indices[i + 2]];
      v += (double(a[0]) * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
            a[2] * (b[0] * c[1] - b[1] * c[0])) /
           6;
    }
  return v;
}

TEST(OurModelTest, BoardLoadsWithItsColoursAndItsArrowAlongTheNose) {
  const ModelLoad load = LoadModelFile(TARVEL_MODEL_FILE);
  ASSERT_TRUE(load.ok) << load.error;
  ASSERT_EQ(load.model.subsets.size(), 9u);
  const Subset& board = load.model.subsets[0];
  EXPECT_NEAR(board.diffuse[1], 0.5f, 1e-3);  // green
  const Subset& arrow = load.model.subsets[8];
  EXPECT_NEAR(arrow.diffuse[0], 1.0f, 1e-3);  // yellow
  EXPECT_NEAR(arrow.diffuse[2], 0.0f, 1e-3);
  // Kept left-handed as written: the arrow's tip is at +z, the nose, not mirrored to -z.
  EXPECT_NEAR(Max(arrow, 2), 0.76f, 1e-4);
  for (const Subset& s : load.model.subsets)
    EXPECT_TRUE(s.texture.empty());
  // Every part faces outwards: a mirrored or inside-out part would make this shrink.
  EXPECT_GT(SignedVolume(load.model), 0.1);
  EXPECT_GT(SignedVolume(BuiltInBoard()), 0);
}

TEST(OurModelTest, LoadsFromAFolderWithAChineseName) {
  test_support::ScratchDir dir("tarvel_xmodel_name_");
  const std::filesystem::path folder = dir.path() / std::filesystem::path(u8"上位机 模型");
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(TARVEL_MODEL_FILE, folder / "liti8.x");
  const ModelLoad load = LoadModelFile(folder / "liti8.x");
  EXPECT_TRUE(load.ok) << load.error;
}

// A two-material model with a texture, written in each encoding.
XMesh TwoBoxes() {
  XMesh m;
  test_support::AddXBox(m, {-1, -0.1f, -2}, {1, 0.1f, 2}, 0);
  test_support::AddXBox(m, {-0.2f, 0.1f, 1}, {0.2f, 0.3f, 3}, 1);
  m.materials = {{{0.0f, 0.5f, 0.25f, 1}, ""}, {{1, 0.8f, 0, 1}, "skin.png"}};
  for (std::size_t i = 0; i < m.positions.size(); ++i)
    m.uvs.push_back({(i & 1) ? 1.0f : 0.0f, (i & 2) ? 0.0f : 1.0f});
  return m;
}

std::string EncodingName(XEncoding e) {
  switch (e) {
    case XEncoding::kText: return "text";
    case XEncoding::kBinary: return "binary";
    case XEncoding::kCompressedText: return "compressed_text";
    case XEncoding::kCompressedBinary: return "compressed_binary";
  }
  return "";
}

class EncodingTest : public testing::TestWithParam<XEncoding> {
 protected:
  test_support::ScratchDir dir_{"tarvel_xmodel_"};
};

TEST_P(EncodingTest, EveryEncodingGivesTheSameModel) {
  const auto file = dir_.path() / "model.x";
  test_support::WriteX(file, TwoBoxes(), GetParam());
  const ModelLoad load = LoadModelFile(file);
  ASSERT_TRUE(load.ok) << load.error;
  ASSERT_EQ(load.model.subsets.size(), 2u);
  const Subset& body = load.model.subsets[0];
  const Subset& fin = load.model.subsets[1];
  EXPECT_EQ(body.indices.size(), 36u);  // six quads, two triangles each
  EXPECT_EQ(fin.indices.size(), 36u);
  EXPECT_NEAR(body.diffuse[1], 0.5f, 1e-6);
  EXPECT_NEAR(fin.diffuse[0], 1.0f, 1e-6);
  EXPECT_EQ(fin.texture, "skin.png");
  EXPECT_TRUE(body.texture.empty());
  EXPECT_NEAR(Max(fin, 2), 3.0f, 1e-6);  // not mirrored
  EXPECT_GT(SignedVolume(load.model), 0);
  // Texture coordinates keep the file's origin (top-left): a vertex written with v = 1 at
  // y = lo still has v = 1.
  ASSERT_EQ(fin.uvs.size(), fin.VertexCount() * 2);
  for (std::size_t v = 0; v < fin.VertexCount(); ++v) {
    const float y = fin.positions[3 * v + 1];
    EXPECT_FLOAT_EQ(fin.uvs[2 * v + 1], y < 0.2f ? 1.0f : 0.0f);
  }
}

// The importer sets memory aside by the vertex count before it reads a vertex: a count the
// file cannot hold is refused before the importer sees the file, in every encoding.
TEST_P(EncodingTest, AVertexCountTheFileCannotHoldIsRefused) {
  const auto file = dir_.path() / "lying.x";
  XMesh mesh = TwoBoxes();
  mesh.lying_vertex_count = 2'000'000'000;
  test_support::WriteX(file, mesh, GetParam());
  const ModelLoad load = LoadModelFile(file);
  EXPECT_FALSE(load.ok);
  EXPECT_NE(load.error.find("2000000000 个顶点"), std::string::npos) << load.error;
}

INSTANTIATE_TEST_SUITE_P(Files, EncodingTest,
                         testing::Values(XEncoding::kText, XEncoding::kBinary,
                                         XEncoding::kCompressedText, XEncoding::kCompressedBinary),
                         [](const auto& info) { return EncodingName(info.param); });

TEST(ModelFailureTest, MissingUnreadableAndEmptyFilesFailWithTheLoadersReason) {
  test_support::ScratchDir dir("tarvel_xmodel_bad_");
  const auto garbage = dir.path() / "garbage.x";
  std::ofstream(garbage) << "this is not a model file at all";
  const auto truncated = dir.path() / "truncated.x";
  {
    const auto bytes = test_support::EncodeX(TwoBoxes(), XEncoding::kText);
    std::ofstream(truncated, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), 120);
  }
  const auto empty = dir.path() / "empty.x";
  std::ofstream(empty) << "xof 0302txt 0032\n";
  for (const auto& file : {dir.path() / "missing.x", garbage, truncated, empty}) {
    const ModelLoad load = LoadModelFile(file);
    EXPECT_FALSE(load.ok) << file;
    EXPECT_FALSE(load.error.empty()) << file;
  }
}

// Every count the importer reads items by is checked against the bytes after it.
TEST(ModelFailureTest, EveryDeclaredCountIsCheckedAgainstTheFile) {
  const std::string triangle = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; ";
  const struct {
    std::string body;
    const char* why;
  } cases[] = {
      {"Mesh { 2000000000; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", "个顶点"},
      {triangle + "2000000000; 3;0,1,2;; }", "个面"},
      {triangle + "1; 100000;0,1,2;; }", "个角"},
      {triangle + "1; 3;0,1,2;; MeshNormals { 2000000000; 0;0;1;; 1; 3;0,0,0;; } }", "个法线"},
      {triangle + "1; 3;0,1,2;; MeshMaterialList { 2000000000; 1; 0;; } }", "个材质"},
      {triangle + "1; 3;0,1,2;; SkinWeights { \"b\"; 2000000000; 0; 1; } }", "个蒙皮权重"},
      {"AnimationSet { Animation { AnimationKey { 0; 2000000000; 0; 4; 1;0;0;0;;; } } }",
       "个动画关键帧"},
  };
  test_support::ScratchDir dir("tarvel_xmodel_counts_");
  for (const auto& c : cases) {
    const auto file = dir.path() / "counts.x";
    std::ofstream(file, std::ios::binary) << "xof 0302txt 0032\n" << c.body << "\n";
    const ModelLoad load = LoadModelFile(file);
    EXPECT_FALSE(load.ok) << c.body;
    EXPECT_NE(load.error.find(c.why), std::string::npos) << c.body << ": " << load.error;
  }
}

struct FitCase {
  const char* name;
  std::array<float, 3> lo, hi;
};

class FitTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitTest, AnyModelIsCentredAndFillsTheUnitSphere) {
  Model model;
  Subset s;
  const FitCase& c = GetParam();
  for (int i = 0; i < 8; ++i)
    s.positions.insert(s.positions.end(), {(i & 1) ? c.hi[0] : c.lo[0], (i & 2) ? c.hi[1] : c.lo[1],
                                           (i & 4) ? c.hi[2] : c.lo[2]});
  s.positions.insert(s.positions.end(), {(c.lo[0] + c.hi[0]) / 2, c.hi[1], c.hi[2]});
  model.subsets.push_back(s);
  FitToUnitSphere(model);
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  double radius = 0;
  const std::vector<float>& p = model.subsets[0].positions;
  for (std::size_t i = 0; i < p.size(); i += 3) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[i + k]);
      hi[k] = std::max(hi[k], p[i + k]);
    }
    radius = std::max(radius,
                      std::sqrt(double(p[i]) * p[i] + p[i + 1] * p[i + 1] + p[i + 2] * p[i + 2]));
  }
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(lo[k] + hi[k], 0, 1e-4) << k;
  EXPECT_NEAR(radius, 1, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FitTest,
    testing::Values(FitCase{"millimetres_offset_origin", {1000, 2000, -3000}, {1100, 2050, -2840}},
                    FitCase{"tiny", {-0.001f, 0, 0}, {0.001f, 0.0005f, 0.003f}},
                    FitCase{"already_unit", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitTest, FlatOrEmptyModelsAreLeftUsable) {
  Model empty;
  FitToUnitSphere(empty);  // nothing to do, nothing to divide by
  Model point;
  point.subsets.push_back(Subset{{1, 1, 1, 1}, "", {5, 5, 5}, {}, {}});
  FitToUnitSphere(point);
  EXPECT_EQ(point.subsets[0].positions, (std::vector<float>{0, 0, 0}));
}

TEST(TexturePathTest, NamesAreTakenBesideTheModelWithWindowsSeparators) {
  EXPECT_EQ(TexturePath("/opt/t/liti8.x", "skin.png"), std::filesystem::path("/opt/t/skin.png"));
  EXPECT_EQ(TexturePath("/opt/t/liti8.x", "maps\\skin.png"),
            std::filesystem::path("/opt/t/maps/skin.png"));
}

// A model made elsewhere names its texture where it lay there: the file beside the model.
TEST(TexturePathTest, AnAbsolutePathThatIsNotThereIsLookedForBesideTheModel) {
  test_support::ScratchDir dir("tarvel_texture_path_");
  std::ofstream(dir.path() / "wood.tga") << "x";
  for (const char* name : {"C:\\models\\wood.tga", "/no/such/folder/wood.tga", "maps/wood.tga"})
    EXPECT_EQ(TexturePath(dir.path() / "liti8.x", name), dir.path() / "wood.tga") << name;
}

}  // namespace
}  // namespace tarvel::big3d
