#pragma once
// How the simulated flight controller's loops answer a change of their set point: each loop
// with its gains is a second-order system. The loop's PD law on a plant of gain K with drag c,
//   x'' = K (P (target - x) - D x') - c x',
// has the natural frequency wn = sqrt(K P) and the damping zeta = (K D + c) / (2 wn); the
// integral gain changes nothing, since the model has no disturbance to work against. Gains
// that would make the loop unstable or absurd are held to wn in [kMinWn, kMaxWn] and zeta in
// [kMinZeta, kMaxZeta], so no written gain makes the board run away.

namespace tarvel::sim {

struct Gains;

struct SecondOrder {
  double wn = 1;    // natural frequency, radians a second
  double zeta = 1;  // damping ratio
};

inline constexpr double kMinWn = 0.5, kMaxWn = 60;
inline constexpr double kMinZeta = 0.05, kMaxZeta = 5;

// The response of loop 1..4 (roll, pitch, yaw, altitude) with `gains`.
SecondOrder LoopResponse(int loop, const Gains& gains);

// A value and its rate following a fixed target as `system` does.
struct LoopState {
  double value = 0, rate = 0;
};
// Where `start` is `dt` seconds later (dt >= 0), the exact solution of
// x'' + 2 zeta wn x' + wn^2 (x - target) = 0.
LoopState Follow(const SecondOrder& system, LoopState start, double target, double dt);

}  // namespace tarvel::sim
