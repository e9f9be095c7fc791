// The 3D window's life and texts without depending on a graphics driver: load, "返回" and
// reopening, the heading zero, the close box, the model's fallback and its one log line.
// (Whether the picture is right is checked on a real X server in big3d_picture_test.)

#include "big3d/big3d.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <cmath>
#include <fstream>
#include <memory>

#include "big3d/dialog.h"
#include "big3d/x_file_writer.h"
#include "station/station.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"

namespace tarvel::big3d {
namespace {

class Big3DTest : public testing::Test {
 protected:
  // A window on `model`, with the station's log lines recorded.
  big3D& Make(const std::filesystem::path& model) {
    window_ = std::make_unique<big3D>(station_, model);
    return *window_;
  }
  QStringList Log() const {
    QStringList lines;
    for (const QList<QVariant>& call : log_)
      lines << call.at(0).toString();
    return lines;
  }
  QStringList LogLinesAbout(const QString& what) const { return Log().filter(what); }

  test_support::FakeSerialPort port_;
  station::Station station_{port_};
  QSignalSpy log_{&station_.log, &station::MessageLog::posted};
  test_support::ScratchDir dir_{"tarvel_big3d_"};
  std::unique_ptr<big3D> window_;
};

TEST_F(Big3DTest, MakingTheWindowLoadsNothing) {
  big3D& w = Make(TARVEL_MODEL_FILE);
  EXPECT_FALSE(w.loaded());
  EXPECT_FALSE(w.Timer1.Enabled());
  EXPECT_EQ(w.geometry_loads, 0);
  EXPECT_TRUE(Log().isEmpty());
}

TEST_F(Big3DTest, OpenLoadsOnceShowsAndRendersEvery60Ms) {
  big3D& w = Make(TARVEL_MODEL_FILE);
  w.yaw_offset = 33;
  w.Open();
  EXPECT_TRUE(w.loaded());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.yaw_offset, 0);
  // The model is read off this thread and taken when the event loop hands it back.
  EXPECT_TRUE(w.geometry_pending());
  EXPECT_FALSE(w.Picture1->HasModel());
  w.FinishGeometry();
  EXPECT_TRUE(w.model_from_file);
  EXPECT_TRUE(LogLinesAbout("liti8").isEmpty()) << Log().join("\n").toStdString();
  EXPECT_TRUE(w.Timer1.Enabled());
  EXPECT_EQ(w.Timer1.Interval(), 60);
  w.Open();  // the main window's button again: brought forward, not loaded again
  EXPECT_EQ(w.geometry_loads, 1);
  EXPECT_EQ(w.Timer1.Interval(), 60);
}

TEST_F(Big3DTest, ReturnHidesAndReopeningRendersEvery50MsWithoutLoading) {
  big3D& w = Make(TARVEL_MODEL_FILE);
  w.Open();
  w.Command1->click();  // "返回"
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.Timer1.Enabled());
  EXPECT_EQ(w.Timer1.Interval(), 50);
  w.Open();
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.Timer1.Enabled());
  EXPECT_EQ(w.Timer1.Interval(), 50);
  EXPECT_EQ(w.geometry_loads, 1);
}

TEST_F(Big3DTest, CloseBoxReleasesTheModelAndResetsTheTimer) {
  big3D& w = Make(TARVEL_MODEL_FILE);
  w.Open();
  w.Command1->click();
  w.Open();
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.Timer1.Enabled());
  EXPECT_EQ(w.Timer1.Interval(), 60);
  EXPECT_FALSE(w.Picture1->HasModel());
  EXPECT_FALSE(w.device_ready);
  w.Timer1_Tick();  // a late tick after the release draws nothing and does not crash
}

TEST_F(Big3DTest, HeadingZeroTurnsTheModelBackButNotTheHeadingText) {
  big3D& w = Make(TARVEL_MODEL_FILE);
  w.Open();
  station_.big3D.Yaw = 90;
  station_.big3D.str_yaw = "90.0";
  const Mat4 turned = w.Matrices().world;
  EXPECT_NEAR(turned.m[2][0], 1, 1e-4);  // nose to the right
  w.Command2->click();                   // "航向归零"
  EXPECT_EQ(w.yaw_offset, 90);
  const Mat4 zeroed = w.Matrices().world;
  EXPECT_NEAR(zeroed.m[2][0], 0, 1e-6);
  EXPECT_NEAR(zeroed.m[2][2], 1, 1e-6);
  EXPECT_EQ(w.TextLines()[2].text, "航向 = 90.0");
  station_.big3D.Yaw = 100;  // the heading moves on from the new zero
  EXPECT_NEAR(w.Matrices().world.m[2][0], std::sin(10 * 3.1415 / 180), 1e-5);
}

TEST_F(Big3DTest, WithoutOpenGlTheHelpWindowShowsAndTheWindowDrawsNothing) {
  big3D& w = Make(TARVEL_MODEL_FILE);
  w.Open();
  if (w.device_ready) GTEST_SKIP() << "this platform has OpenGL; see big3d_picture_test";
  ASSERT_NE(w.help, nullptr);
  EXPECT_TRUE(w.help->isVisible());
  EXPECT_EQ(LogLinesAbout("OpenGL").size(), 1);
  EXPECT_TRUE(w.isVisible());  // the window itself stays open, its buttons work
  w.Timer1_Tick();
  w.Command2->click();
  w.Command1->click();
  EXPECT_FALSE(w.isVisible());
  w.Open();  // no second help window or line: the load ran once
  EXPECT_EQ(LogLinesAbout("OpenGL").size(), 1);
}

TEST_F(Big3DTest, TextLinesShowTheFieldsAtTheirPlaces) {
  big3D& w = Make(TARVEL_MODEL_FILE);
  station::Big3DFields& f = station_.big3D;
  f.str_roll = "10.0";
  f.str_pitch = "-2.5";
  f.str_yaw = "359.9";
  f.str_Xjiaosulv = "1";
  f.str_Yjiaosulv = "-2";
  f.str_Zjiaosulv = "3";
  f.str_Xjiasudu = "16384";
  f.str_Yjiasudu = "0";
  f.str_Zjiasudu = "-16384";
  f.str_Xcichang = "400";
  f.str_Ycichang = "-400";
  f.str_Zcichang = "12";
  const std::vector<std::pair<int, QString>> want = {
      {20, "横滚 = 10.0"},    {40, "俯仰 = -2.5"},       {60, "航向 = 359.9"},
      {100, big3D::kCredit1}, {120, big3D::kCredit2},    {300, "X角速率 = 1"},
      {320, "Y角速率 = -2"},  {340, "Z角速率 = 3"},      {380, "X加速度 = 16384"},
      {400, "Y加速度 = 0"},   {420, "Z加速度 = -16384"}, {460, "X磁场 = 400"},
      {480, "Y磁场 = -400"},  {500, "Z磁场 = 12"},
  };
  const std::vector<TextLine> got = w.TextLines();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].top, want[i].first) << i;
    EXPECT_EQ(got[i].text, want[i].second) << i;
  }
  EXPECT_FALSE(big3D::kCredit1.isEmpty());
  EXPECT_FALSE(big3D::kCredit2.isEmpty());
  EXPECT_EQ(Picture3D::kTextColour, 0xFF00FFFFu);
}

TEST_F(Big3DTest, FixedTextsAndPlaces) {
  big3D& w = Make(TARVEL_MODEL_FILE);
  EXPECT_EQ(w.windowTitle(), "3D 显示当前姿态- Tarvel AHRS上位机");
  EXPECT_EQ(w.size(), QSize(827, 619));
  EXPECT_EQ(w.Command1->text(), "返回");
  EXPECT_EQ(w.Command1->geometry(), QRect(728, 16, 81, 33));
  EXPECT_EQ(w.Command2->text(), "航向归零");
  EXPECT_EQ(w.Command2->geometry(), QRect(728, 56, 81, 33));
  EXPECT_EQ(w.Command2->toolTip(),
            "将当然航向设置成偏置，当你的显示器不是向北的时候可以使用它来纠正");
  Dialog d;
  EXPECT_EQ(d.windowTitle(), "创建3D模型失败");
  EXPECT_EQ(d.OKButton->text(), "确定");
  EXPECT_EQ(d.CancelButton->text(), "取消");
  for (QLabel* l : {d.Label1, d.Label2, d.Label3})
    EXPECT_TRUE(l->text().contains("OpenGL") || l->text().contains("重新"))
        << l->text().toStdString();
  EXPECT_FALSE(d.Label1->text().contains("dx8vb"));
  d.OKButton->click();  // the buttons do nothing; the window stays
  d.CancelButton->click();
}

// The model file cannot be used: the built-in board, one log line naming the file and the
// reason, and the window works on.
struct FallbackCase {
  const char* name;
  const char* model;                 // file name of the model in the scratch folder
  bool write_model;                  // whether a model is written there
  std::uint32_t lying_vertex_count;  // written instead of the true one, when not 0
  const char* named;                 // file the log line must name
  const char* why;                   // what the log line must say of the reason
};

class Big3DFallbackTest : public Big3DTest, public testing::WithParamInterface<FallbackCase> {};

TEST_P(Big3DFallbackTest, BuiltInBoardAndOneLogLineOnEveryLoad) {
  const FallbackCase& c = GetParam();
  const auto model = dir_.path() / c.model;
  if (c.write_model) {
    test_support::XMesh mesh;
    test_support::AddXBox(mesh, {-1, -1, -1}, {1, 1, 1}, 0);
    mesh.materials = {{{1, 0, 0, 1}, ""}};
    mesh.lying_vertex_count = c.lying_vertex_count;
    test_support::WriteX(model, mesh, test_support::XEncoding::kText);
  }
  big3D& w = Make(model);
  w.Open();
  w.FinishGeometry();
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.model_from_file);
  EXPECT_TRUE(w.Picture1->HasModel());
  EXPECT_TRUE(w.Timer1.Enabled());
  const QStringList lines = LogLinesAbout(QString::fromUtf8(c.named));
  ASSERT_EQ(lines.size(), 1) << Log().join("\n").toStdString();
  EXPECT_TRUE(lines[0].contains("内置的电路板")) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.why))) << lines[0].toStdString();
  w.Timer1_Tick();
  w.Command1->click();
  w.Open();  // reopening does not load again, so no second line
  EXPECT_EQ(LogLinesAbout(QString::fromUtf8(c.named)).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Big3DFallbackTest,
    testing::Values(FallbackCase{"missing_model", "liti8.x", false, 0, "liti8.x", "找不到文件"},
                    FallbackCase{"counts_the_file_cannot_hold", "liti8.x", true, 2'000'000'000,
                                 "liti8.x", "2000000000 个顶点"}),
    [](const auto& info) { return std::string(info.param.name); });

// A textured model: the texture (PNG through Qt, TGA and DDS through our readers, whatever the
// case of the name's extension, found beside the model
// where the model names a path of another machine) is drawn; one that cannot be read leaves
// its part in its colour and the log names it once, as the model does.
struct TextureCase {
  const char* name;
  const char* named;  // the texture as the model names it
  const char* file;   // the file written beside the model ("" for none)
  bool drawn;         // whether the texture is drawn
};

class Big3DTextureTest : public Big3DTest, public testing::WithParamInterface<TextureCase> {};

TEST_P(Big3DTextureTest, TexturedModelLoadsWithItsTexture) {
  const TextureCase& c = GetParam();
  const QString file = QString::fromStdU16String((dir_.path() / c.file).u16string());
  const std::vector<std::uint8_t> red = {255, 0, 0, 255, 255, 0, 0,   255,
                                         255, 0, 0, 255, 0,   0, 255, 255};
  if (file.endsWith("broken.png")) {
    std::ofstream(dir_.path() / c.file, std::ios::binary) << "\x89PNG\r\n\x1a\n not a picture";
  } else if (file.endsWith(".png")) {
    QImage skin(4, 4, QImage::Format_RGB32);
    skin.fill(Qt::red);
    ASSERT_TRUE(skin.save(file));
  } else if (file.endsWith(".tga")) {
    std::vector<std::uint8_t> tga = test_support::EncodeTga(2, 2, red, true, false);
    if (file.endsWith("cut.tga")) tga.resize(tga.size() - 3);
    std::ofstream(dir_.path() / c.file, std::ios::binary)
        .write(reinterpret_cast<const char*>(tga.data()), static_cast<std::streamsize>(tga.size()));
  } else if (file.endsWith(".dds", Qt::CaseInsensitive)) {
    std::vector<std::uint8_t> dds = test_support::EncodeDds(2, 2, red);
    if (file.endsWith("cut.dds")) dds.resize(dds.size() - 9);  // the next level and one byte
    std::ofstream(dir_.path() / c.file, std::ios::binary)
        .write(reinterpret_cast<const char*>(dds.data()), static_cast<std::streamsize>(dds.size()));
  }
  test_support::XMesh mesh;
  test_support::AddXBox(mesh, {-1, -1, -1}, {1, 1, 1}, 0);
  mesh.materials = {{{1, 1, 1, 1}, c.named}};
  for (std::size_t i = 0; i < mesh.positions.size(); ++i)
    mesh.uvs.push_back({0, 0});
  test_support::WriteX(dir_.path() / "liti8.x", mesh, test_support::XEncoding::kText);
  big3D& w = Make(dir_.path() / "liti8.x");
  w.Open();
  w.FinishGeometry();
  EXPECT_TRUE(w.model_from_file);
  EXPECT_EQ(w.Picture1->HasTexture(0), c.drawn);
  const QStringList lines = LogLinesAbout(QString::fromUtf8(c.named));
  ASSERT_EQ(lines.size(), c.drawn ? 0 : 1) << Log().join("\n").toStdString();
  // The reason, in brackets after the texture's name, is in the user's words (the name of the
  // format aside).
  if (!c.drawn) {
    QString reason = lines[0].section(QStringLiteral("（"), -1).section(QStringLiteral("）"), 0, 0);
    reason.remove(QStringLiteral("TGA"));
    reason.remove(QStringLiteral("DDS"));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(reason.contains(QRegularExpression("[A-Za-z]"))) << lines[0].toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Big3DTextureTest,
                         testing::Values(TextureCase{"png", "skin.png", "skin.png", true},
                                         TextureCase{"tga", "wood.tga", "wood.tga", true},
                                         TextureCase{"path_of_another_machine",
                                                     "C:\\models\\wood.tga", "wood.tga", true},
                                         TextureCase{"missing", "board_skin.png", "", false},
                                         TextureCase{"damaged_png", "broken.png", "broken.png",
                                                     false},
                                         TextureCase{"cut_short_tga", "cut.tga", "cut.tga", false},
                                         TextureCase{"dds", "skin.DDS", "skin.DDS", true},
                                         TextureCase{"cut_short_dds", "cut.dds", "cut.dds", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelFileTest, BesideTheProgramFirstThenTheDataFolder) {
  test_support::ScratchDir dir("tarvel_model_file_");
  const auto program = dir.path() / "bin", data = dir.path() / "share";
  std::filesystem::create_directories(program);
  std::filesystem::create_directories(data);
  EXPECT_EQ(ModelFile(program, data), program / "liti8.x");  // neither: named where looked first
  std::ofstream(data / "liti8.x") << "x";
  EXPECT_EQ(ModelFile(program, data), data / "liti8.x");
  std::ofstream(program / "liti8.x") << "x";
  EXPECT_EQ(ModelFile(program, data), program / "liti8.x");
}

}  // namespace
}  // namespace tarvel::big3d
