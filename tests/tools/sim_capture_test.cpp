// tarvel-sim --capture (run as a program): a capture file of the simulated board, its header, and
// delivery times that follow the line rate.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/capture_file.h"
#include "e2e/sim_process.h"
#include "link/frame_types.h"
#include "sim/stream_capture.h"

namespace tarvel::e2e {
namespace {

constexpr double kNsPerByte = 10 * 1e9 / 115200;  // 115200,n,8,1

struct Read {
  capture::Header header;
  bool index_rebuilt = true;
  std::vector<capture::Record> records;
};

Read CaptureOf(const TempDir& dir, const std::string& name, std::vector<std::string> options) {
  const std::string path = dir.path / name;
  options.insert(options.end(), {"--capture", path});
  const RunResult r = RunSim(options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Read read;
  capture::Reader reader;
  std::string error;
  EXPECT_TRUE(reader.Open(path, &error)) << error;
  read.header = reader.header();
  read.index_rebuilt = reader.index_rebuilt();
  capture::Record record;
  while (reader.Next(&record))
    read.records.push_back(record);
  return read;
}

std::vector<std::uint8_t> Bytes(const Read& read) {
  std::vector<std::uint8_t> all;
  for (const capture::Record& r : read.records)
    all.insert(all.end(), r.bytes.begin(), r.bytes.end());
  return all;
}

TEST(SimCaptureTest, CaptureHoldsTheStreamWithItsHeader) {
  TempDir dir;
  const std::vector<std::string> options = {"--duration", "3", "--seed", "9"};
  const Read a = CaptureOf(dir, "a.tcap", options);
  EXPECT_EQ(a.header.port_name, "SIM");
  EXPECT_EQ(a.header.line_settings, "115200,n,8,1");
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  EXPECT_LT(now - a.header.start_utc_ns, 60'000'000'000);  // written just now
  EXPECT_GE(now, a.header.start_utc_ns);
  EXPECT_FALSE(a.index_rebuilt);  // closed with its index

  const simtest::Captured whole = simtest::Capture(Bytes(a));
  EXPECT_EQ(whole.checksum_errors + whole.headers_missing, 0);
  EXPECT_EQ(whole.Count(link::kTypeImu), 150);
  EXPECT_EQ(whole.Count(link::kTypeFlow), 60);
  for (const capture::Record& r : a.records)
    EXPECT_EQ(r.direction, capture::Direction::kReceived);

  // The same seed gives the same records; another seed other bytes.
  const Read b = CaptureOf(dir, "b.tcap", options);
  ASSERT_EQ(a.records.size(), b.records.size());
  for (std::size_t i = 0; i < a.records.size(); ++i) {
    EXPECT_EQ(a.records[i].time_ns, b.records[i].time_ns);
    EXPECT_EQ(a.records[i].bytes, b.records[i].bytes);
  }
  EXPECT_NE(Bytes(a), Bytes(CaptureOf(dir, "c.tcap", {"--duration", "3", "--seed", "10"})));
}

TEST(SimCaptureTest, DeliveryTimesFollowTheLineRate) {
  TempDir dir;
  const struct {
    const char* name;
    std::vector<std::string> options;
    bool saturated;  // more bytes than the line carries: every delivery queues behind
  } kCases[] = {
      {"default rates", {"--duration", "4"}, false},
      {"faults", {"--duration", "2", "--noise", "0.3", "--corrupt", "0.1"}, false},
      {"saturated", {"--duration", "2", "--rate", "imu=1000", "--rate", "motion=1000"}, true},
  };
  for (const auto& c : kCases) {
    const Read read = CaptureOf(dir, "t.tcap", c.options);
    ASSERT_FALSE(read.records.empty()) << c.name;
    double bytes = 0;
    std::int64_t previous = 0;
    for (const capture::Record& r : read.records) {
      bytes += static_cast<double>(r.bytes.size());
      // Each delivery's last byte leaves after the bytes before it, one after the other.
      EXPECT_GE(static_cast<double>(r.time_ns - previous),
                static_cast<double>(r.bytes.size()) * kNsPerByte - 1)
          << c.name;
      EXPECT_GE(static_cast<double>(r.time_ns), bytes * kNsPerByte - 1) << c.name;
      previous = r.time_ns;
    }
    const double duration_ns = std::stod(c.options[1]) * 1e9;
    const double last = static_cast<double>(read.records.back().time_ns);
    if (c.saturated) {
      // The line never rests: the last byte leaves when all of them have been sent.
      EXPECT_NEAR(last, bytes * kNsPerByte, 5e6) << c.name;
      EXPECT_GT(last, duration_ns * 1.5) << c.name;
    } else {
      // A quiet line sends each tick's bytes within the tick's few milliseconds.
      EXPECT_NEAR(last, duration_ns, 20e6) << c.name;
      EXPECT_LT(static_cast<double>(read.records.front().time_ns), 50e6) << c.name;
    }
  }
}

TEST(SimCaptureTest, BadCombinationsAreUsageErrors) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--capture", "/tmp/never.tcap"},
           {"--capture", "/tmp/never.tcap", "--output", "/tmp/never", "--duration", "1"},
           {"--capture", "/tmp/never.tcap", "--duration", "1", "--split"},
           {"--capture", "", "--duration", "1"}}) {
    const RunResult r = RunSim(args);
    EXPECT_EQ(r.exit_code, 2) << args[0];
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
  }
  const RunResult r = RunSim({"--capture", "/nonexistent-dir/x.tcap", "--duration", "1"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("cannot create /nonexistent-dir/x.tcap"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tarvel::e2e
