#pragma once
// A capture of the simulated board's mixed stream for replay tests: every kind of frame, some
// of them slower than one a second, bad checksums, noise, headers that lead nowhere, and
// deliveries of 1 to 150 bytes so that frames straddle deliveries (and the replay's points).
// The suites that include it link `capture` and `sim`.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include "capture/capture_file.h"
#include "sim/board.h"

namespace tarvel::test_support {

inline constexpr std::int64_t kMixedStepNs = 10'000'000;  // the board's bytes come in 10 ms steps

// Writes `seconds` of the stream to `path` with `line` in the header; false when it cannot.
inline bool WriteMixedCapture(const std::filesystem::path& path, int seconds,
                              const char* line = "115200,n,8,1") {
  sim::BoardOptions options;
  sim::FrameRates& r = options.rates;
  r.imu_hz = 50;
  r.motion_hz = 30;
  r.pwm_in_hz = 10;
  r.pwm_out_hz = 7;
  r.gps_hz = 3;
  r.target_hz = 0.7;
  r.status_hz = 0.4;
  r.track_hz = 25;
  r.mag_range_hz = 0.3;
  r.flow_hz = 20;
  options.faults.corrupt_checksum = 0.03;
  options.faults.noise = 0.05;
  sim::Board board(options);

  // The stream, and the time each byte arrived at.
  std::vector<std::uint8_t> stream;
  std::vector<std::int64_t> times;
  std::mt19937 random(5);
  for (int step = 1; step <= seconds * 100; ++step) {
    if (step % 37 == 0) {  // a frame start the next header cuts short
      stream.insert(stream.end(), {0xA5, 0x5A, 0x20, 0xA1, 0x01, 0x02});
    } else if (step % 53 == 0) {  // a header half seen
      stream.insert(stream.end(), {0x11, 0xA5, 0x33});
    }
    board.Advance(std::chrono::milliseconds(10), stream);
    times.resize(stream.size(), step * kMixedStepNs);
  }

  capture::Writer writer;
  if (!writer.Open(path, {line, "SIM", 0}, nullptr)) return false;
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t n = std::min<std::size_t>(1 + random() % 150, stream.size() - at);
    writer.Append(capture::Direction::kReceived, times[at + n - 1],
                  std::span(stream.data() + at, n));
    if (random() % 20 == 0) {  // a command sent on the way; a replay never sends it
      writer.Append(capture::Direction::kSent, times[at + n - 1],
                    std::vector<std::uint8_t>{0xA5, 0x5A, 0x04, 0x01, 0x05, 0xAA});
    }
    at += n;
  }
  return writer.Close();
}

}  // namespace tarvel::test_support
