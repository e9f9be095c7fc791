// Cost of the CSV log: recording a combined row (every attitude frame while recording), and
// for a one-hour combined log (1.8 million rows at 500 a second) what a user waits for when
// playing it: opening to the first row, the background index, a jump to any row, and the
// memory the player takes.
//
// The one-hour file is made by the recorder itself in a temporary folder the first time a
// benchmark needs it, and removed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "log/csv_recorder.h"
#include "log/playback.h"
#include "page_cache.h"

namespace tarvel::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kHourRows = 500 * 3600;

// Resident memory of this process, from /proc/self/status.
double RssMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

class TempDir {
 public:
  TempDir()
      : path_(std::filesystem::temp_directory_path() /
              ("tarvel-log-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TempDir& Dir() {
  static TempDir dir;
  return dir;
}

// Values that change from row to row, as a board's do, so every row is formatted afresh.
link::ImuReport ImuAt(std::int64_t i) {
  link::ImuReport imu;
  imu.yaw = static_cast<float>(i % 3600 - 1800) / 10;
  imu.pitch = static_cast<float>(i % 900) / 10;
  imu.roll = -static_cast<float>(i % 1800) / 10;
  imu.altitude = static_cast<float>(i % 5000) / 10;
  imu.temperature = 25.5f;
  imu.pressure_field = 10132 + static_cast<int>(i % 7);
  return imu;
}
link::MotionReport MotionAt(std::int64_t i) {
  const int v = static_cast<int>(i % 32768);
  return {v, -v, 16384, v / 2, -v / 2, 7, 300, -200, v % 500};
}

// A combined log of one hour: 1.8 million rows, 2 ms apart.
const std::filesystem::path& HourLog() {
  static const std::filesystem::path path = [] {
    const auto file = Dir().path() / "hour.csv";
    auto now = std::chrono::system_clock::now();
    csvlog::CsvRecorder recorder([&now] { return now; });
    recorder.writewath = csvlog::kCombinedRows;
    std::string error;
    if (!recorder.Start(file, 16384, 32.8, &error)) std::abort();
    for (std::int64_t i = 0; i < kHourRows; ++i) {
      now += std::chrono::milliseconds(2);
      recorder.OnMotion(MotionAt(i));
      recorder.OnImu(ImuAt(i));
    }
    recorder.Stop();
    return file;
  }();
  return path;
}

// One combined row: the sensor frame that comes with it and the attitude frame that writes
// it, stamped by the system clock and written to a real file as the recorder does.
void BM_RecordCombinedRow(benchmark::State& state) {
  csvlog::CsvRecorder recorder;
  recorder.writewath = csvlog::kCombinedRows;
  std::string error;
  if (!recorder.Start(Dir().path() / "record.csv", 16384, 32.8, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::int64_t i = 0;
  for (auto _ : state) {
    recorder.OnMotion(MotionAt(i));
    recorder.OnImu(ImuAt(i));
    ++i;
  }
  recorder.Stop();
  state.SetItemsProcessed(state.iterations());
  state.counters["file_MB"] =
      static_cast<double>(std::filesystem::file_size(Dir().path() / "record.csv")) / 1e6;
  std::filesystem::remove(Dir().path() / "record.csv");
}
BENCHMARK(BM_RecordCombinedRow);

// Choosing the file to the first row in hand: what stands between the user and the playback.
// Argument 1: the file is not in the page cache (a log from an earlier day).
void BM_OpenToFirstRow(benchmark::State& state) {
  const auto& path = HourLog();
  const bool cold = state.range(0) != 0;
  std::string line;
  for (auto _ : state) {
    if (cold) DropFromCacheUntimed(state, path);
    csvlog::PlaybackFile file;
    if (!file.Open(path, nullptr) || !file.ReadRow(&line)) state.SkipWithError("cannot play");
    benchmark::DoNotOptimize(line);
    state.PauseTiming();
    file.Close();  // stops the index: not part of the wait
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenToFirstRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Opening and indexing the whole hour (the background thread's work; the slider reaches the
// last row once it is done). Also the memory of the player with its index, above the process
// before opening.
// Argument 1: from a file not in the page cache.
void BM_IndexWholeHour(benchmark::State& state) {
  const auto& path = HourLog();
  const bool cold = state.range(0) != 0;
  double rss_growth = 0;
  std::int64_t rows = 0;
  for (auto _ : state) {
    if (cold) DropFromCacheUntimed(state, path);
    const double before = RssMegabytes();
    csvlog::PlaybackFile file;
    if (!file.Open(path, nullptr)) state.SkipWithError("cannot open");
    file.WaitForIndex();
    rows = file.rows_indexed();
    std::string line;
    file.SeekRow(rows / 2);
    file.ReadRow(&line);
    rss_growth = std::max(rss_growth, RssMegabytes() - before);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  state.counters["rss_growth_MB"] = rss_growth;
}
BENCHMARK(BM_IndexWholeHour)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A jump with the slider to a random row once the index is done. Argument 1: the file is not
// in the page cache.
void BM_SeekRandomRow(benchmark::State& state) {
  const auto& path = HourLog();
  const bool cold = state.range(0) != 0;
  csvlog::PlaybackFile file;
  if (!file.Open(path, nullptr)) state.SkipWithError("cannot open");
  file.WaitForIndex();
  std::mt19937_64 random(20261210);
  std::uniform_int_distribution<std::int64_t> row(1, file.rows_indexed());
  std::string line;
  for (auto _ : state) {
    if (cold) DropFromCacheUntimed(state, path);
    if (!file.SeekRow(row(random)) || !file.ReadRow(&line)) state.SkipWithError("seek failed");
    benchmark::DoNotOptimize(line);
  }
}
BENCHMARK(BM_SeekRandomRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace tarvel::bench

BENCHMARK_MAIN();
