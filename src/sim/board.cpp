/*
 * Runs the simulated board on a microsecond clock. Advance takes each frame that falls due from
 * the schedule, sets the clock to its time and lets Emit build its report from the attitude,
 * sensors, barometer or controller. Send then encodes the report and applies the link faults.
 * Receive feeds station bytes to the frame receiver, whose sink calls OnCommand while answers_
 * points at the caller's output, so gain answers land there. A calibration command turns
 * AttitudeAt over to the calibration motion, and a save turns the magnetometer extremes into a
 * correction. UpdateState refreshes the state snapshot after each Advance and each Receive.
 */
#include "sim/board.h"

#include <algorithm>
#include <cmath>

#include "link/codec.h"
#include "link/frame.h"
#include "link/frame_types.h"
#include "sim/report_encoder.h"

namespace tarvel::sim {
namespace {

constexpr std::uint32_t kFaultStream = 5;
// The board solves its attitude this many times a second, whatever it reports.
constexpr int kSolutionRate = 200;
// Sent to the station in place of a SUM. Flipping every bit is always wrong; only A5 turns
// into 5A, which would look like a new header rather than a bad sum, so it flips less.
std::uint8_t CorruptSum(std::uint8_t sum) {
  // For example, a SUM of 0x30 is sent as 0xCF, while 0xA5 becomes 0xAA.
  return static_cast<std::uint8_t>(sum ^ (sum == link::kHeader1 ? 0x0F : 0xFF));
}

// Angles the way the frame carries them: tenths, and a yaw just short of 360 that rounds up
// reads 0.0.
float AngleTenths(double degrees, bool heading) {
  // For example, a yaw of 359.96 rounds to 3600 tenths and is sent as 0.0; a pitch of 359.96 would
  // stay 360.0.
  double tenths = std::round(degrees * 10);
  if (heading && tenths >= 3600) tenths -= 3600;
  return static_cast<float>(tenths / 10);
}

// A written gain as the firmware keeps it: rounded to a multiple of `step` (when positive).
// A gain that is not finite stays so: the controller refuses it whole.
float StoredGain(float gain, double step) {
  // A zero, negative or non-finite step stores the gain as sent. With step 0.01, a gain of 0.123
  // becomes round(12.3) * 0.01 = 0.12.
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(gain)) return gain;
  return static_cast<float>(std::round(gain / step) * step);
}

}  // namespace

Board::Board(BoardOptions options)
    : options_(options),
      schedule_(options.rates),
      path_(options.seed),
      sensors_(options.seed, options.mag_iron),
      barometer_(options.seed),
      controller_(options.seed),
      faults_(options.seed, kFaultStream) {
  UpdateState();
}

void Board::Advance(std::chrono::microseconds dt, std::vector<std::uint8_t>& out) {
  // A zero or negative step leaves both the clock and the state untouched.
  if (dt.count() <= 0) return;
  const std::int64_t end = now_us_ + dt.count();
  while (const auto due = schedule_.Next(end)) {
    // The clock moves to each frame's own time before Emit, so Now() and commands see that
    // instant, not the end of the step.
    now_us_ = due->time_us;
    Emit(due->kind, Now(), out);
  }
  now_us_ = end;
  UpdateState();
}

void Board::Receive(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
  // This is set only while Feed runs, so no pointer to the caller's vector outlives the call.
  answers_ = &out;
  receiver_.Feed(bytes);
  answers_ = nullptr;
  UpdateState();
}

void Board::Emit(FrameKind kind, double t, std::vector<std::uint8_t>& out) {
  switch (kind) {
    case FrameKind::kImu: {
      const Attitude a = AttitudeAt(t);
      const Barometer::Reading baro = barometer_.Read(t);
      link::ImuReport r;
      r.yaw = AngleTenths(a.yaw, true);
      r.pitch = AngleTenths(a.pitch, false);
      r.roll = AngleTenths(a.roll, false);
      r.altitude = static_cast<float>(baro.altitude);
      r.temperature = static_cast<float>(baro.temperature);
      // The pressure is sent divided by ten and rounded half away from zero, so 101325 becomes
      // 10133.
      r.pressure_field = static_cast<int>(std::lround(baro.pressure / 10));
      r.solution_rate = kSolutionRate;
      Send(r, false, out);
      break;
    }
    case FrameKind::kMotion: {
      const link::MotionReport r = sensors_.Read(AttitudeAt(t));
      // The extremes follow the readings exactly as the sensor frames report them.
      mag_extremes_.Add({static_cast<double>(r.mag_x), static_cast<double>(r.mag_y),
                         static_cast<double>(r.mag_z)});
      Send(r, false, out);
      break;
    }
    case FrameKind::kPwmIn: Send(controller_.PwmIn(t), false, out); break;
    case FrameKind::kPwmOut: Send(controller_.PwmOut(t), false, out); break;
    case FrameKind::kGps: Send(controller_.Gps(t, barometer_.TrueAltitude(t)), false, out); break;
    case FrameKind::kTarget: Send(controller_.Target(t, AttitudeAt(t).yaw), false, out); break;
    case FrameKind::kStatus: Send(controller_.Status(t), false, out); break;
    case FrameKind::kTrack: {
      Send(controller_.Track(t), false, out);
      break;
    }
    case FrameKind::kMagRange:
      // Without sensor frames the extremes still follow the field.
      if (options_.rates.motion_hz <= 0) mag_extremes_.Add(sensors_.DistortedField(AttitudeAt(t)));
      Send(mag_extremes_.range(), false, out);
      break;
    case FrameKind::kFlow: Send(controller_.Flow(t, AttitudeAt(t).yaw), false, out); break;
  }
}

void Board::Send(const link::Report& report, bool exact, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> frame =
      exact ? link::BuildFrame(FrameType(report), EncodePayload(report)) : EncodeCleanFrame(report);
  // A frame that could not be cleaned is dropped before any fault is drawn, so it uses no draws.
  if (frame.empty()) return;
  // Both faults draw every time, so the fault sequence does not depend on the probabilities.
  const bool noise = faults_.Chance(options_.faults.noise);
  const bool corrupt = faults_.Chance(options_.faults.corrupt_checksum);
  // A limit of zero or less turns bursts off, though the chance has already been drawn.
  const int max_noise = std::min(options_.faults.max_noise_bytes, Faults::kMaxNoiseBytes);
  if (noise && max_noise > 0) {
    const int n = 1 + faults_.Below(max_noise);
    for (int i = 0; i < n; ++i) {
      // Any byte but A5: 0..254 with A5 moved to FF.
      auto b = static_cast<std::uint8_t>(faults_.Below(255));
      if (b == link::kHeader1) b = 0xFF;
      out.push_back(b);
    }
  }
  // The second to last byte is treated as the SUM; a non-empty frame is assumed to have at least
  // two bytes.
  if (corrupt) frame[frame.size() - 2] = CorruptSum(frame[frame.size() - 2]);
  out.insert(out.end(), frame.begin(), frame.end());
}

void Board::OnCommand(link::FrameView frame) {
  const std::uint8_t type = frame.type();
  const double now = Now();
  switch (type) {
    case link::kCmdGyroZero: sensors_.ZeroGyro(); return;
    case link::kCmdMagSave: SaveCalibration(); return;
    case link::kCmdAltitudeZero: barometer_.ZeroAltitude(now); return;
    case link::kCmdMagBegin: BeginCalibration(now); return;
    case link::kCmdServoMid:
      controller_.HoldServosMid(now + FlightController::kServoHoldSeconds);
      return;
    default: break;
  }
  // Types base+1 through base+kLoopCount map to loops 1 through kLoopCount. An answer is possible
  // only inside Receive, and it is sent exact, as stored.
  if (type > link::kCmdReadPidBase && type <= link::kCmdReadPidBase + link::kLoopCount) {
    const int loop = type - link::kCmdReadPidBase;
    const Gains g = controller_.gains(loop);
    if (answers_ != nullptr) Send(link::PidReport{loop, g.p, g.i, g.d}, true, *answers_);
  } else if (link::IsSelectCommand(type)) {
    controller_.SelectLoop(link::SelectCommandLoop(type));
  } else if (type > link::kCmdWritePidBase && type <= link::kCmdWritePidBase + link::kLoopCount) {
    const auto payload = frame.payload();
    // Three f32 values take 12 bytes; a shorter payload leaves the gains as they are.
    if (payload.size() < 12) return;
    const double step = options_.gain_resolution;
    // Rounding happens here; SetGains then rejects the write whole if any gain is not finite.
    controller_.SetGains(type - link::kCmdWritePidBase,
                         {StoredGain(link::GetF32(payload.data()), step),
                          StoredGain(link::GetF32(payload.data() + 4), step),
                          StoredGain(link::GetF32(payload.data() + 8), step)},
                         now);
  }
}

Attitude Board::AttitudeAt(double t) const {
  // The motion covers [start, start + kDuration); after that the path resumes, even though
  // calibration_ stays set.
  if (calibration_ && t >= calibration_start_ &&
      t - calibration_start_ < CalibrationMotion::kDuration)
    return calibration_->At(t - calibration_start_);
  return path_.At(t);
}

void Board::BeginCalibration(double now) {
  // A repeated E3 restarts the motion from the current heading and drops the correction, so the
  // extremes collect raw readings.
  calibration_.emplace(options_.seed, AttitudeAt(now).yaw);
  calibration_start_ = now;
  sensors_.SetMagCorrection(std::nullopt);
  mag_extremes_.Begin();
}

void Board::SaveCalibration() {
  // If nothing was collected, or a save was already done, the earlier correction stays; Save is
  // still called.
  if (mag_extremes_.collecting() && !mag_extremes_.empty()) {
    const link::MagRangeReport& r = mag_extremes_.range();
    const Vec3 half{(r.max_hx - r.min_hx) / 2.0, (r.max_hy - r.min_hy) / 2.0,
                    (r.max_hz - r.min_hz) / 2.0};
    // An axis with no spread leaves the correction as it was. With x from -30 to 50, the offset is
    // 10 and the half range 40; half ranges of 40, 20 and 30 give a mean of 30 and scales of 0.75,
    // 1.5 and 1.0.
    if (half.x > 0 && half.y > 0 && half.z > 0) {
      const double mean = (half.x + half.y + half.z) / 3;
      sensors_.SetMagCorrection(SensorModel::MagCorrection{
          {(r.max_hx + r.min_hx) / 2.0, (r.max_hy + r.min_hy) / 2.0, (r.max_hz + r.min_hz) / 2.0},
          {mean / half.x, mean / half.y, mean / half.z}});
    }
  }
  mag_extremes_.Save();
}

void Board::UpdateState() {
  const double t = Now();
  const Attitude a = AttitudeAt(t);
  state_.time = t;
  state_.yaw = a.yaw;
  state_.pitch = a.pitch;
  state_.roll = a.roll;
  state_.body_rates = SensorModel::BodyRates(a);
  state_.gyro_bias = sensors_.gyro_bias();
  state_.altitude = barometer_.ReportedAltitude(t);
  state_.temperature = barometer_.Temperature(t);
  // The pressure comes from the true altitude, so zeroing the altitude does not change it.
  state_.pressure = Barometer::PressureAt(barometer_.TrueAltitude(t));
  state_.tracked_loop = controller_.selected_loop();
  state_.servos_held = controller_.servos_held(t);
  state_.mag_collecting = mag_extremes_.collecting();
  // This uses the same window test as AttitudeAt.
  state_.calibration_motion = calibration_ && t >= calibration_start_ &&
                              t - calibration_start_ < CalibrationMotion::kDuration;
}

}  // namespace tarvel::sim
