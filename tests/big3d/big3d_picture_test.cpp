// The 3D window's picture on a real X server with Mesa's software OpenGL (CTest runs this
// program under xvfb-run): the model is drawn in its colours, turns with the roll the same
// way the artificial horizon shows it, and points land where the left-handed pipeline puts
// them. TARVEL_SHOT_DIR, when set, receives the pictures as PNG files.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "big3d/big3d.h"
#include "big3d/d3d_math.h"
#include "big3d/x_file_writer.h"
#include "station/station.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "views/attitude_indicator.h"

namespace tarvel::big3d {
namespace {

// The board's colours in the model file (the board, its edge, the arrow).
const QColor kModelColours[] = {QColor::fromRgbF(0.05f, 0.50f, 0.22f),
                                QColor::fromRgbF(0.02f, 0.26f, 0.11f),
                                QColor::fromRgbF(1.00f, 0.86f, 0.00f)};

bool Near(QColor a, QColor b, int tol = 6) {
  return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
         std::abs(a.blue() - b.blue()) <= tol;
}

bool IsModelColour(QColor c) {
  for (QColor m : kModelColours)
    if (Near(c, m)) return true;
  return false;
}

void Save(const QImage& image, const std::string& name) {
  const QByteArray dir = qgetenv("TARVEL_SHOT_DIR");
  if (!dir.isEmpty()) image.save(QString::fromUtf8(dir) + "/" + QString::fromStdString(name));
}

int CountCyan(const QImage& image, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      n += Near(image.pixelColor(x, y), QColor(0, 255, 255), 40);
  return n;
}

// Mean row of the model's pixels in a band of columns.
double MeanRow(const QImage& image, int x0, int x1) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = x0; x < x1; ++x)
      if (IsModelColour(image.pixelColor(x, y))) {
        sum += y;
        ++n;
      }
  return n ? sum / n : -1;
}

class Big3DPictureTest : public testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<big3D>(station_, TARVEL_MODEL_FILE);
    window_->Open();
    window_->FinishGeometry();
    ASSERT_TRUE(window_->device_ready) << "no OpenGL 2.1 context on this display";
    ASSERT_TRUE(window_->model_from_file);
  }
  QImage Picture() {
    window_->Render();
    return window_->Picture1->grabFramebuffer();
  }
  void SetAttitude(float roll, float pitch, float yaw) {
    // As the instrument refresh writes them: the model's Roll is the negative of the board's.
    station_.big3D.Roll = -roll;
    station_.big3D.Pitch = pitch;
    station_.big3D.Yaw = yaw;
    station_.big3D.str_roll = QString::number(roll, 'f', 1);
  }

  test_support::FakeSerialPort port_;
  station::Station station_{port_};
  std::unique_ptr<big3D> window_;
};

TEST_F(Big3DPictureTest, ModelIsDrawnInItsColoursAroundTheCentreWithTheTextsOverIt) {
  SetAttitude(0, 20, 0);  // nose up a little, so the board's top shows
  const QImage image = Picture();
  Save(image, "big3d_pitch20.png");
  ASSERT_EQ(window_->Picture1->geometry(), QRect(0, 0, 821, 601));
  ASSERT_EQ(image.size(), QSize(821, 601));
  int model = 0;
  for (int y = 300 - 120; y < 300 + 120; ++y)
    for (int x = 410 - 200; x < 410 + 200; ++x)
      model += IsModelColour(image.pixelColor(x, y));
  EXPECT_GT(model, 2000);
  // The first text line, "横滚 = 0.0", in opaque cyan at the top left; a longer value
  // reaches further right.
  const QRect first_line(10, 20, 200, 20), past_it(80, 20, 130, 20);
  EXPECT_GT(CountCyan(image, first_line), 20);
  EXPECT_EQ(CountCyan(image, past_it), 0);
  station_.big3D.str_roll = "-123.456789";
  EXPECT_GT(CountCyan(Picture(), past_it), 20);
  EXPECT_EQ(image.pixelColor(800, 590), QColor(0, 0, 0));  // cleared to black
}

// The horizon's line: mean row of the ground's top edge in a band of columns.
double HorizonRow(const QImage& horizon, int x0, int x1) {
  double sum = 0;
  for (int x = x0; x < x1; ++x) {
    int y = 0;
    // Down to the first ground pixel (brown: far more red than blue; the sky, the white marks
    // and the black symbol are not).
    while (y < horizon.height() &&
           horizon.pixelColor(x, y).red() < horizon.pixelColor(x, y).blue() + 40)
      ++y;
    sum += y;
  }
  return sum / (x1 - x0);
}

TEST_F(Big3DPictureTest, RollTurnsTheModelAsTheHorizonShowsTheSameFrame) {
  SetAttitude(0, 0, 0);
  const QImage level = Picture();
  for (float roll : {30.0f, -30.0f}) {
    SetAttitude(roll, 0, 0);
    const QImage image = Picture();
    Save(image, "big3d_roll" + std::to_string(int(roll)) + ".png");
    EXPECT_NE(image, level) << roll;
    // Positive roll is the right wing down: the model's right side lower on screen (rows
    // grow downwards) ...
    const double model_tilt = MeanRow(image, 560, 660) - MeanRow(image, 160, 260);
    // ... and the horizon, drawn from the same frame as the refresh draws it (text of -roll),
    // higher on the right: the two tilt opposite ways on screen, as they must.
    const QImage horizon = views::DrawAttitudeIndicator(QString::number(-roll).toStdString(), "0");
    Save(horizon, "horizon_roll" + std::to_string(int(roll)) + ".png");
    const double horizon_tilt = HorizonRow(horizon, 110, 150) - HorizonRow(horizon, 8, 48);
    if (roll > 0) {
      EXPECT_GT(model_tilt, 20) << roll;
      EXPECT_LT(horizon_tilt, -10) << roll;
    } else {
      EXPECT_LT(model_tilt, -20) << roll;
      EXPECT_GT(horizon_tilt, 10) << roll;
    }
  }
}

// A small box placed off the centre lands on the pixel the left-handed pipeline gives, at
// several attitudes, and not on its mirror image.
TEST_F(Big3DPictureTest, PointsLandWhereTheLeftHandedPipelinePutsThem) {
  Model marker;
  Subset box;
  box.diffuse = {1, 0, 1, 1};
  const float c[3] = {0.5f, 0.45f, 0.2f}, h = 0.04f;
  for (int i = 0; i < 8; ++i)
    box.positions.insert(box.positions.end(), {c[0] + ((i & 1) ? h : -h), c[1] + ((i & 2) ? h : -h),
                                               c[2] + ((i & 4) ? h : -h)});
  box.indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 4, 6, 0, 6, 2,
                 1, 3, 7, 1, 7, 5, 2, 6, 7, 2, 7, 3, 0, 1, 5, 0, 5, 4};
  marker.subsets.push_back(box);
  Picture3D& picture = *window_->Picture1;
  picture.SetModel(marker, {});
  const float attitudes[][3] = {{0, 0, 0},   {90, 0, 0},   {0, 30, 0},
                                {0, 0, -30}, {45, 20, 10}, {-120, -35, 60}};
  for (const auto& a : attitudes) {
    const ViewMatrices m = AttitudeMatrices(a[0], a[1], a[2], 0);
    const Mat4 all = m.world * m.view * m.projection;
    const Vec4 clip = Vec4{c[0], c[1], c[2], 1} * all;
    const int x = int(std::lround((clip.x / clip.w + 1) / 2 * 821));
    const int y = int(std::lround((1 - clip.y / clip.w) / 2 * 601));
    picture.SetFrame(ToOpenGL(all), {});
    const QImage image = picture.grabFramebuffer();
    EXPECT_EQ(image.pixelColor(x, y), QColor(255, 0, 255)) << a[0] << " " << a[1] << " " << a[2];
    EXPECT_EQ(image.pixelColor(820 - x, y), QColor(0, 0, 0)) << a[0] << " " << a[1] << " " << a[2];
  }
}

// A textured subset shows its texture, the image's top row at texture coordinate v = 0, from a
// PNG file, from a TGA file whose rows are stored from the bottom and from a DXT1-compressed DDS
// file (not left white for want of a reader).
class Big3DTexturePictureTest : public testing::TestWithParam<const char*> {};

TEST_P(Big3DTexturePictureTest, TexturedFaceShowsItsImageTheRightWayUp) {
  test_support::ScratchDir dir("tarvel_big3d_texture_");
  QImage skin(4, 4, QImage::Format_RGBA8888);
  skin.fill(QColor(255, 0, 0));
  for (int y = 2; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      skin.setPixelColor(x, y, QColor(0, 0, 255));
  const std::string texture = GetParam();
  if (texture.ends_with(".png")) {
    ASSERT_TRUE(skin.save(QString::fromStdString((dir.path() / texture).string())));
  } else {
    const std::vector<std::uint8_t> rgba(skin.constBits(), skin.constBits() + skin.sizeInBytes());
    const std::vector<std::uint8_t> file = texture.ends_with(".dds")
                                               ? test_support::EncodeDds(4, 4, rgba)
                                               : test_support::EncodeTga(4, 4, rgba, true, false);
    std::ofstream(dir.path() / texture, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  test_support::XMesh mesh;
  test_support::AddXBox(mesh, {-1, -1, -1}, {1, 1, 1}, 0);
  mesh.materials = {{{0, 1, 0, 1}, texture}};
  for (std::size_t i = 0; i < mesh.positions.size(); ++i)
    mesh.uvs.push_back({(i & 1) ? 1.0f : 0.0f, (i & 2) ? 0.0f : 1.0f});  // top edge v = 0
  test_support::WriteX(dir.path() / "cube.x", mesh, test_support::XEncoding::kText);
  test_support::FakeSerialPort port;
  station::Station station{port};
  big3D window(station, dir.path() / "cube.x");
  window.Open();
  window.FinishGeometry();
  ASSERT_TRUE(window.device_ready);
  ASSERT_TRUE(window.model_from_file);
  window.Render();
  const QImage image = window.Picture1->grabFramebuffer();
  Save(image, "big3d_texture_" + texture + ".png");
  // The face towards the viewer spans about 156 pixels each way from the centre.
  EXPECT_EQ(image.pixelColor(410, 300 - 78), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(410, 300 + 78), QColor(0, 0, 255));
}

INSTANTIATE_TEST_SUITE_P(Files, Big3DTexturePictureTest,
                         testing::Values("skin.png", "skin.tga", "skin.dds"),
                         [](const auto& info) { return std::string(info.param).substr(5); });

TEST_F(Big3DPictureTest, HeadingZeroAndReopeningKeepDrawing) {
  SetAttitude(10, 10, 120);
  const QImage turned = Picture();
  window_->Command2->click();  // "航向归零"
  const QImage zeroed = Picture();
  SetAttitude(10, 10, 0);
  window_->yaw_offset = 0;
  EXPECT_EQ(zeroed, Picture());  // heading 120 shown as 0 is the picture of heading 0
  EXPECT_NE(turned, zeroed);
  window_->Command1->click();  // "返回"
  window_->Open();
  EXPECT_EQ(window_->geometry_loads, 1);
  EXPECT_EQ(zeroed, Picture());
}

// What the user sees on the X server: Timer1's frames reach the window, the model shows in the
// middle and the two buttons stay above the picture.
TEST_F(Big3DPictureTest, TheTimerDrawsToTheScreenUnderTheButtons) {
  SetAttitude(0, 20, 0);
  const int before = window_->Picture1->frames_drawn();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 600)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_GE(window_->Picture1->frames_drawn() - before, 5);  // a frame each 60 ms
  const QImage screen = window_->screen()->grabWindow(window_->winId()).toImage();
  Save(screen, "big3d_window_pitch20.png");
  int model = 0;
  for (int y = 300 - 120; y < 300 + 120; ++y)
    for (int x = 410 - 200; x < 410 + 200; ++x)
      model += IsModelColour(screen.pixelColor(x, y));
  EXPECT_GT(model, 2000);
  for (const QPushButton* button : {window_->Command1, window_->Command2}) {
    const QRect face = button->geometry().adjusted(4, 4, -4, -4);
    int light = 0;  // a button's face is light grey; the picture there is black or cyan
    for (int y = face.top(); y <= face.bottom(); ++y)
      for (int x = face.left(); x <= face.right(); ++x) {
        const QColor c = screen.pixelColor(x, y);
        light += c.red() > 150 && Near(c, QColor(c.red(), c.red(), c.red()), 12);
      }
    EXPECT_GT(light, face.width() * face.height() / 2) << button->text().toStdString();
  }
}

}  // namespace
}  // namespace tarvel::big3d
