// The only file that uses Eigen: every other part of the station sees plain arrays.

#include "magfit/ellipsoid_fit.h"

#include <Eigen/Dense>
#include <cmath>
#include <vector>

namespace tarvel::magfit {
namespace {

using Eigen::Matrix3d;
using Eigen::MatrixXd;
using Eigen::Vector3d;
using Eigen::VectorXd;

constexpr int kMaxIterations = 40;

// Number of shape parameters of the correction for a stage.
int ShapeCount(Stage stage) {
  switch (stage) {
    case Stage::kOffset: return 1;
    case Stage::kScales: return 3;
    default: return 6;
  }
}

// The correction made from shape parameters: s I, diag(a, b, c), or the symmetric matrix of
// (m00, m11, m22, m12, m02, m01).
Matrix3d ShapeMatrix(Stage stage, const VectorXd& p) {
  Matrix3d m = Matrix3d::Zero();
  if (stage == Stage::kOffset) return p(3) * Matrix3d::Identity();
  m(0, 0) = p(3);
  m(1, 1) = p(4);
  m(2, 2) = p(5);
  if (stage == Stage::kFull) {
    m(1, 2) = m(2, 1) = p(6);
    m(0, 2) = m(2, 0) = p(7);
    m(0, 1) = m(1, 0) = p(8);
  }
  return m;
}

// Samples moved to their mean and scaled to unit RMS distance, so the algebraic fit is well
// conditioned whatever the units and the offset.
struct Normalised {
  std::vector<Vector3d> y;
  Vector3d centre;
  double scale = 0;
};

Normalised Normalise(std::span<const Vec3> samples) {
  Normalised n;
  n.centre.setZero();
  for (const Vec3& s : samples)
    n.centre += Vector3d(s.x, s.y, s.z);
  n.centre /= static_cast<double>(samples.size());
  double sum = 0;
  n.y.reserve(samples.size());
  for (const Vec3& s : samples) {
    n.y.push_back(Vector3d(s.x, s.y, s.z) - n.centre);
    sum += n.y.back().squaredNorm();
  }
  n.scale = std::sqrt(sum / static_cast<double>(samples.size()));
  if (n.scale > 0)
    for (Vector3d& v : n.y)
      v /= n.scale;
  return n;
}

// Algebraic start: the quadric y'Ay + 2b'y = 1 (A restricted by the stage) or, for the
// sphere, |y|^2 = 2 o'y + k. Fills the parameter vector (offset, shape); false when the
// samples do not determine it or give no ellipsoid.
bool AlgebraicStart(const std::vector<Vector3d>& y, Stage stage, VectorXd& p) {
  const auto rows = static_cast<Eigen::Index>(y.size());
  if (stage == Stage::kOffset) {
    MatrixXd d(rows, 4);
    VectorXd rhs(rows);
    for (Eigen::Index i = 0; i < rows; ++i) {
      const Vector3d& v = y[static_cast<std::size_t>(i)];
      d.row(i) << 2 * v.x(), 2 * v.y(), 2 * v.z(), 1;
      rhs(i) = v.squaredNorm();
    }
    const auto qr = d.colPivHouseholderQr();
    if (qr.rank() < 4) return false;
    const VectorXd sol = qr.solve(rhs);
    const Vector3d o = sol.head<3>();
    const double r2 = sol(3) + o.squaredNorm();
    if (!(r2 > 0)) return false;
    p.resize(4);
    p << o, 1 / std::sqrt(r2);
    return true;
  }
  const int cols = stage == Stage::kScales ? 6 : 9;
  MatrixXd d(rows, cols);
  for (Eigen::Index i = 0; i < rows; ++i) {
    const Vector3d& v = y[static_cast<std::size_t>(i)];
    if (stage == Stage::kScales)
      d.row(i) << v.x() * v.x(), v.y() * v.y(), v.z() * v.z(), 2 * v.x(), 2 * v.y(), 2 * v.z();
    else
      d.row(i) << v.x() * v.x(), v.y() * v.y(), v.z() * v.z(), 2 * v.y() * v.z(), 2 * v.x() * v.z(),
          2 * v.x() * v.y(), 2 * v.x(), 2 * v.y(), 2 * v.z();
  }
  const auto qr = d.colPivHouseholderQr();
  if (qr.rank() < cols) return false;
  const VectorXd sol = qr.solve(VectorXd::Ones(rows));
  Matrix3d a = Matrix3d::Zero();
  a(0, 0) = sol(0);
  a(1, 1) = sol(1);
  a(2, 2) = sol(2);
  if (stage == Stage::kFull) {
    a(1, 2) = a(2, 1) = sol(3);
    a(0, 2) = a(2, 0) = sol(4);
    a(0, 1) = a(1, 0) = sol(5);
  }
  const Vector3d b = sol.tail<3>();
  const auto lu = a.fullPivLu();
  if (!lu.isInvertible()) return false;
  const Vector3d o = -lu.solve(b);
  const double k = 1 + o.dot(a * o);
  if (!(k > 0)) return false;
  const Eigen::SelfAdjointEigenSolver<Matrix3d> eig(a / k);
  if (eig.info() != Eigen::Success || !(eig.eigenvalues().minCoeff() > 0)) return false;
  const Matrix3d m = eig.eigenvectors() * eig.eigenvalues().cwiseSqrt().asDiagonal() *
                     eig.eigenvectors().transpose();
  p.resize(3 + ShapeCount(stage));
  p.head<3>() = o;
  if (stage == Stage::kScales) {
    p.tail<3>() << m(0, 0), m(1, 1), m(2, 2);
  } else {
    p.tail<6>() << m(0, 0), m(1, 1), m(2, 2), m(1, 2), m(0, 2), m(0, 1);
  }
  return true;
}

// Radial residuals |M (y - o)| - 1 and, when `jac` is given, their derivatives.
double Residuals(const std::vector<Vector3d>& y, Stage stage, const VectorXd& p, VectorXd& r,
                 MatrixXd* jac) {
  const Vector3d o = p.head<3>();
  const Matrix3d m = ShapeMatrix(stage, p);
  const auto rows = static_cast<Eigen::Index>(y.size());
  r.resize(rows);
  if (jac) jac->resize(rows, p.size());
  for (Eigen::Index i = 0; i < rows; ++i) {
    const Vector3d d = y[static_cast<std::size_t>(i)] - o;
    const Vector3d md = m * d;
    const double len = md.norm();
    r(i) = len - 1;
    if (!jac) continue;
    const Vector3d u = len > 0 ? Vector3d(md / len) : Vector3d::Zero();
    auto row = jac->row(i);
    row.head<3>() = -(m * u);  // M is symmetric
    if (stage == Stage::kOffset) {
      row(3) = u.dot(d);
    } else {
      row(3) = u.x() * d.x();
      row(4) = u.y() * d.y();
      row(5) = u.z() * d.z();
      if (stage == Stage::kFull) {
        row(6) = u.y() * d.z() + u.z() * d.y();
        row(7) = u.x() * d.z() + u.z() * d.x();
        row(8) = u.x() * d.y() + u.y() * d.x();
      }
    }
  }
  return r.squaredNorm();
}

// Levenberg-Marquardt from `p`; returns the final sum of squared residuals.
double Refine(const std::vector<Vector3d>& y, Stage stage, VectorXd& p) {
  VectorXd r, trial_r;
  MatrixXd jac;
  double cost = Residuals(y, stage, p, r, &jac);
  double lambda = 1e-3;
  for (int it = 0; it < kMaxIterations; ++it) {
    const MatrixXd jtj = jac.transpose() * jac;
    const VectorXd grad = jac.transpose() * r;
    bool improved = false;
    while (lambda < 1e10) {
      MatrixXd damped = jtj;
      damped.diagonal() += lambda * jtj.diagonal().cwiseMax(1e-12);
      const VectorXd step = damped.ldlt().solve(-grad);
      const VectorXd trial = p + step;
      const double trial_cost = Residuals(y, stage, trial, trial_r, nullptr);
      if (std::isfinite(trial_cost) && trial_cost < cost) {
        const double gain = cost - trial_cost;
        p = trial;
        lambda = std::max(lambda / 10, 1e-12);
        improved = gain > 1e-14 * cost && step.norm() > 1e-12 * p.norm();
        cost = Residuals(y, stage, p, r, &jac);
        break;
      }
      lambda *= 10;
    }
    if (!improved) break;
  }
  return cost;
}

// The principal axes of normalised samples, smallest spread first.
Eigen::SelfAdjointEigenSolver<Matrix3d> Principal(const std::vector<Vector3d>& y) {
  Matrix3d cov = Matrix3d::Zero();
  for (const Vector3d& v : y)
    cov += v * v.transpose();
  cov /= static_cast<double>(y.size());
  return Eigen::SelfAdjointEigenSolver<Matrix3d>(cov);
}

// The offset stage for samples in a plane: a circle fitted in the plane (algebraically, then
// refined like the sphere with the offset kept in the plane); radius and residual are those
// of the circle.
std::optional<Ellipsoid> FitInPlane(std::span<const Vec3> samples, const Normalised& n) {
  const auto eig = Principal(n.y);
  const Vector3d e1 = eig.eigenvectors().col(2), e2 = eig.eigenvectors().col(1);
  const auto rows = static_cast<Eigen::Index>(n.y.size());
  MatrixXd d(rows, 3);
  VectorXd rhs(rows);
  for (Eigen::Index i = 0; i < rows; ++i) {
    const Vector3d& v = n.y[static_cast<std::size_t>(i)];
    const double a = v.dot(e1), b = v.dot(e2);
    d.row(i) << 2 * a, 2 * b, 1;
    rhs(i) = a * a + b * b;
  }
  const auto qr = d.colPivHouseholderQr();
  if (qr.rank() < 3) return std::nullopt;
  const Eigen::Vector3d sol = qr.solve(rhs);
  const double r2 = sol(2) + sol(0) * sol(0) + sol(1) * sol(1);
  if (!(r2 > 0)) return std::nullopt;
  const Vector3d centre = sol(0) * e1 + sol(1) * e2;
  const double r = std::sqrt(r2);
  double sum = 0;
  for (const Vector3d& v : n.y) {
    const Vector3d in_plane =
        (v - centre) - (v - centre).dot(eig.eigenvectors().col(0)) * eig.eigenvectors().col(0);
    const double e = in_plane.norm() / r - 1;
    sum += e * e;
  }
  const Vector3d offset = n.centre + n.scale * centre;
  Ellipsoid e;
  e.stage = Stage::kOffset;
  e.offset = {offset.x(), offset.y(), offset.z()};
  e.radius = n.scale * r;
  e.rms_pct = 100 * std::sqrt(sum / static_cast<double>(samples.size()));
  return e;
}

}  // namespace

Spread SpreadOf(std::span<const Vec3> samples) {
  if (samples.size() < 3) return {};
  const Normalised n = Normalise(samples);
  if (!(n.scale > 0) || !std::isfinite(n.scale)) return {};
  const auto eig = Principal(n.y);
  const Eigen::Vector3d l = eig.eigenvalues().cwiseMax(0).cwiseSqrt();
  const Vector3d normal = eig.eigenvectors().col(0);
  return {l(2) > 0 ? l(0) / l(2) : 0, {normal.x(), normal.y(), normal.z()}};
}

std::optional<Ellipsoid> FitEllipsoid(std::span<const Vec3> samples, Stage stage) {
  if (stage == Stage::kNone || samples.size() < static_cast<std::size_t>(kMinFitSamples))
    return std::nullopt;
  const Normalised n = Normalise(samples);
  if (!(n.scale > 0) || !std::isfinite(n.scale)) return std::nullopt;
  if (stage == Stage::kOffset && SpreadOf(samples).flatness < kFlatLimit)
    return FitInPlane(samples, n);
  VectorXd p;
  if (!AlgebraicStart(n.y, stage, p)) return std::nullopt;
  const double cost = Refine(n.y, stage, p);

  // Back to raw counts: M (y - o) = (M / scale) (x - (centre + scale o)).
  const Matrix3d m_raw = ShapeMatrix(stage, p) / n.scale;
  const double det = m_raw.determinant();
  if (!(det > 0) || !std::isfinite(det)) return std::nullopt;
  const Eigen::SelfAdjointEigenSolver<Matrix3d> eig(m_raw);
  if (!(eig.eigenvalues().minCoeff() > 0)) return std::nullopt;
  const double unit = std::cbrt(det);
  const Vector3d offset = n.centre + n.scale * p.head<3>();

  Ellipsoid e;
  e.stage = stage;
  e.offset = {offset.x(), offset.y(), offset.z()};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      e.matrix[static_cast<std::size_t>(3 * i + j)] = m_raw(i, j) / unit;
  e.radius = 1 / unit;
  e.rms_pct = 100 * std::sqrt(cost / static_cast<double>(samples.size()));
  return e;
}

}  // namespace tarvel::magfit
