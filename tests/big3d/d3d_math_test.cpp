// The view's matrices against values worked out by hand, and the OpenGL form against the
// left-handed pipeline it stands for: the same points must land on the same pixels.

#include "big3d/d3d_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvel::big3d {
namespace {

constexpr float kTol = 1e-5f;

Vec3 Apply(const Mat4& m, Vec3 p) {
  const Vec4 r = Vec4{p.x, p.y, p.z, 1} * m;
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

void ExpectNear(Vec3 got, Vec3 want, float tol = kTol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// Where a turned point of the model goes, worked out by hand: k = 180 / 3.1415, so an angle
// of a degrees is a * 3.1415 / 180 radians.
struct TurnCase {
  const char* name;
  float Yaw, Pitch, Roll, yaw_offset;
  Vec3 point, want;
};

const double kRad90 = 90 * 3.1415 / 180;  // 1.57075
const double kRad30 = 30 * 3.1415 / 180;  // 0.523575

const TurnCase kTurns[] = {
    // Yaw 90: 1.57075 rad about the vertical axis; the nose (+z) swings to the right (+x),
    // just short of it because 3.1415 is a little less than pi.
    {"yaw90_nose_right",
     90,
     0,
     0,
     0,
     {0, 0, 1},
     {float(std::sin(kRad90)), 0, float(std::cos(kRad90))}},
    // The heading zeroed at 90: no turn at all.
    {"yaw90_after_heading_zero", 90, 0, 0, 90, {0, 0, 1}, {0, 0, 1}},
    // Positive Pitch turns by a negative angle about x, which lifts the nose.
    {"pitch30_nose_up",
     0,
     30,
     0,
     0,
     {0, 0, 1},
     {0, float(std::sin(kRad30)), float(std::cos(kRad30))}},
    {"pitch_minus30_nose_down",
     0,
     -30,
     0,
     0,
     {0, 0, 1},
     {0, float(-std::sin(kRad30)), float(std::cos(kRad30))}},
    // Roll as stored (the negative of the board's roll): -30 lowers the right wing (+x).
    {"roll_minus30_right_wing_down",
     0,
     0,
     -30,
     0,
     {1, 0, 0},
     {float(std::cos(kRad30)), float(-std::sin(kRad30)), 0}},
    {"roll30_right_wing_up",
     0,
     0,
     30,
     0,
     {1, 0, 0},
     {float(std::cos(kRad30)), float(std::sin(kRad30)), 0}},
    // Roll is applied first, yaw last: a roll of 90 lifts the right wing to +y, where a yaw
    // of 90 leaves it. (Yaw first would have sent it to -z.)
    {"roll_before_yaw", 90, 0, 90, 0, {1, 0, 0}, {0, 1, 0}},
    // Pitch before yaw: the lifted nose then swings right.
    {"pitch_before_yaw", 90, 90, 0, 0, {0, 0, 1}, {0, 1, 0}},
};

class TurnTest : public testing::TestWithParam<TurnCase> {};

TEST_P(TurnTest, WorldMatrixTurnsThePointAsWorkedOutByHand) {
  const TurnCase& c = GetParam();
  const ViewMatrices m = AttitudeMatrices(c.Yaw, c.Pitch, c.Roll, c.yaw_offset);
  ExpectNear(Apply(m.world, c.point), c.want, 2e-4f);
}

INSTANTIATE_TEST_SUITE_P(Angles, TurnTest, testing::ValuesIn(kTurns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewMatricesTest, Yaw90IsTheQuarterTurnOf3Point1415) {
  const Mat4 w = AttitudeMatrices(90, 0, 0, 0).world;
  EXPECT_NEAR(w.m[0][0], std::cos(1.57075), kTol);
  EXPECT_NEAR(w.m[0][2], -std::sin(1.57075), kTol);
  EXPECT_NEAR(w.m[2][0], std::sin(1.57075), kTol);
  EXPECT_NEAR(w.m[1][1], 1, kTol);
}

TEST(ViewMatricesTest, ViewLooksFromFourUnitsBehindTheOrigin) {
  const Mat4 v = AttitudeMatrices(0, 0, 0, 0).view;
  ExpectNear(Apply(v, {0, 0, 0}), {0, 0, 4});
  ExpectNear(Apply(v, {1, 2, 3}), {1, 2, 7});  // x right, y up, z into the screen
}

TEST(ViewMatricesTest, ProjectionHasTheFieldOfViewAndPlanesOfTheView) {
  const Mat4 p = AttitudeMatrices(0, 0, 0, 0).projection;
  const float y_scale = 1 / std::tan(3.1415f / 10);  // 3.0779
  EXPECT_NEAR(p.m[0][0], y_scale, kTol);             // aspect 1
  EXPECT_NEAR(p.m[1][1], y_scale, kTol);
  EXPECT_NEAR(p.m[2][2], 1.25f, kTol);  // 5 / (5 - 1)
  EXPECT_NEAR(p.m[3][2], -1.25f, kTol);
  EXPECT_EQ(p.m[2][3], 1);
  EXPECT_NEAR(Apply(p, {0, 0, 1}).z, 0, kTol);  // near plane at depth 0
  EXPECT_NEAR(Apply(p, {0, 0, 5}).z, 1, kTol);  // far plane at depth 1
}

// --- The OpenGL form: project points both ways onto an 821 x 601 view.

struct ScreenPoint {
  double x, y, depth;  // pixels from the top-left corner; depth 0 (near) to 1 (far)
};

constexpr double kW = 821, kH = 601;

// The left-handed pipeline: row vector times world, view, projection; depth is z / w.
ScreenPoint LeftHanded(const ViewMatrices& m, Vec3 p) {
  const Vec4 c = Vec4{p.x, p.y, p.z, 1} * (m.world * m.view * m.projection);
  return {(c.x / c.w + 1) / 2 * kW, (1 - c.y / c.w) / 2 * kH, c.z / c.w};
}

// OpenGL: column-major matrix times column vector; window y grows upwards and the depth
// range -1..1 maps onto 0..1.
ScreenPoint OpenGl(const std::array<float, 16>& gl, Vec3 p) {
  const float in[4] = {p.x, p.y, p.z, 1};
  double c[4] = {0, 0, 0, 0};
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 4; ++k)
      c[row] += double(gl[static_cast<std::size_t>(k * 4 + row)]) * in[k];
  const double window_y_up = (c[1] / c[3] + 1) / 2 * kH;
  return {(c[0] / c[3] + 1) / 2 * kW, kH - window_y_up, (c[2] / c[3] + 1) / 2};
}

TEST(ToOpenGlTest, PointOffTheCentreLandsWhereWorkedOutByHand) {
  const ViewMatrices m = AttitudeMatrices(0, 0, 0, 0);
  // (0.5, 0.5, 0) is 4 units deep: x and y 0.5 * 3.0779 / 4 = 0.38474 of the half-view.
  const ScreenPoint want{(1 + 0.38474) / 2 * kW, (1 - 0.38474) / 2 * kH, 0.9375};
  for (const ScreenPoint& got :
       {LeftHanded(m, {0.5f, 0.5f, 0}),
        OpenGl(ToOpenGL(m.world * m.view * m.projection), {0.5f, 0.5f, 0})}) {
    EXPECT_NEAR(got.x, want.x, 0.01);
    EXPECT_NEAR(got.y, want.y, 0.01);
    EXPECT_NEAR(got.depth, want.depth, 1e-5);
  }
}

TEST(ToOpenGlTest, NoseAndWingsLandOnTheSamePixelsAtEveryAttitude) {
  const float angles[] = {-170, -90, -45, -10, 0, 10, 30, 90, 135};
  const Vec3 points[] = {{0, 0, 1}, {0, 0.1f, 0.9f}, {1, 0, 0}, {-1, 0, 0}, {0.3f, -0.2f, -0.6f}};
  for (float yaw : angles)
    for (float pitch : {-60.0f, 0.0f, 25.0f})
      for (float roll : {-45.0f, 0.0f, 20.0f}) {
        const ViewMatrices m = AttitudeMatrices(yaw, pitch, roll, 0);
        const auto gl = ToOpenGL(m.world * m.view * m.projection);
        for (Vec3 p : points) {
          const ScreenPoint a = LeftHanded(m, p), b = OpenGl(gl, p);
          ASSERT_NEAR(a.x, b.x, 1e-3) << yaw << " " << pitch << " " << roll;
          ASSERT_NEAR(a.y, b.y, 1e-3) << yaw << " " << pitch << " " << roll;
          ASSERT_NEAR(a.depth, b.depth, 1e-5) << yaw << " " << pitch << " " << roll;
        }
      }
}

TEST(ToOpenGlTest, NoseAwayFromTheViewerIsDeeperThanTheTail) {
  // The left-handed view: +z goes into the screen. A right-handed mix-up would swap these.
  const ViewMatrices m = AttitudeMatrices(0, 0, 0, 0);
  const auto gl = ToOpenGL(m.world * m.view * m.projection);
  EXPECT_GT(OpenGl(gl, {0, 0, 0.9f}).depth, OpenGl(gl, {0, 0, -0.9f}).depth);
  EXPECT_GT(OpenGl(gl, {0.5f, 0, 0}).x, kW / 2);  // +x on the right
  EXPECT_LT(OpenGl(gl, {0, 0.5f, 0}).y, kH / 2);  // +y above the centre
}

}  // namespace
}  // namespace tarvel::big3d
