// What raw captures cost: seeking in and replaying a capture through the station, and the
// always-on history of the line.
//  BM_SeekOneHour: a one-hour capture at 115,200 baud (deliveries of 1-4 frames every ~10 ms);
//    each iteration seeks to a random time. Iteration time: ReplaySerialPort::SeekTime until
//    it returns, the displays then standing at that time; first_frame_ms_max is the longest
//    time from the call to the first frame the session reports. load_ms is the load (which
//    reads the capture once for its points), points_MB their memory.
//  BM_OpenOneHour/<cached>: capture::Reader::Open of the one-hour capture (the header, the
//    footer, the walk of all 360,000 record headers that checks the index) and the first
//    record; /0 with the file in the page cache, /1 with its pages dropped before each open.
//  BM_StepBack: StepFrame(-1) while paused at random times of the one-hour capture, and at
//    the end of ten minutes without a frame; read_kB_max is the most one step read.
//  BM_ReplayDrift10x: ten minutes of capture at 10x on an injected clock that ticks every
//    10 ms with jitter and stalls; drift_pct is how far the capture time delivered at the end
//    is from 10x the clock's elapsed time, max_lag_ms the largest gap on the way.
//  BM_ReplayFastThroughStation: "as fast as possible" through the main window offscreen, the
//    replay's own timer and the window's timers on the event loop; frames per second.
//  BM_LoadDay/<cold>: a day's capture (358 MB of records, about 11.7 kB of them a second: the
//    line nearly full) loaded with ReplaySerialPort::StartLoad while the event loop runs; /0
//    with the file in the page cache, /1 with its pages dropped first. Iteration time:
//    StartLoad until loadFinished; first_progress_ms is the time to the first loadProgress,
//    lateness_ms_max a 10 ms timer's worst lateness on the way (how long the window would not
//    have answered).
//  BM_History: station::RawCapture alone fed 2,000 frames a second in deliveries of 1 ms,
//    15 minutes of stream on the session's clock, the port switched to 921,600 baud after the
//    station was made (as the main window does); CPU per second of stream as a share of one
//    core, and the ring's use against its bound.

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

#include "capture/capture_file.h"
#include "main/osc.h"
#include "page_cache.h"
#include "platform/replay_serial_port.h"
#include "sim_stream.h"
#include "station/station.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "widgets/switch_led.h"

namespace tarvel::bench {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1'000 * kMs;

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A capture of `seconds` of the board's mixed stream (about 190 frames a second, 4.7 kB/s on a
// 115,200 baud line): a delivery every 10 ms, 0-2 ms late, as a USB serial adapter gives them.
// Made once per length in the temporary folder.
std::filesystem::path MakeCapture(int seconds) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("tarvel_bench_" + std::to_string(seconds) + "s.tcap");
  capture::Writer writer;
  if (!writer.Open(path, {"115200,n,8,1", "bench", 0}, nullptr)) std::abort();
  sim::Board board(MixedWithNoise());
  std::mt19937 random(7);
  std::vector<std::uint8_t> out;
  for (std::int64_t step = 1; step <= seconds * 100; ++step) {
    out.clear();
    board.Advance(std::chrono::milliseconds(10), out);
    writer.Append(capture::Direction::kReceived,
                  step * 10 * kMs + static_cast<std::int64_t>(random() % (2 * kMs)), out);
  }
  if (!writer.Close()) std::abort();
  return path;
}

const std::filesystem::path& OneHour() {
  static const std::filesystem::path path = MakeCapture(3600);
  return path;
}
const std::filesystem::path& TenMinutes() {
  static const std::filesystem::path path = MakeCapture(600);
  return path;
}

void BM_SeekOneHour(benchmark::State& state) {
  std::int64_t now = 0;
  platform::ReplaySerialPort replay([&] { return now; });
  station::Station station(replay, [&] { return now; });
  station.FollowReplay(replay);
  std::int64_t first_frame = 0;
  QObject::connect(&station.session, &station::LinkSession::frameReceived, [&] {
    if (first_frame == 0) first_frame = SteadyNs();
  });
  const std::filesystem::path& file = OneHour();  // written before the clock starts
  const std::int64_t load_start = SteadyNs();
  if (!replay.Load(file, std::nullopt, nullptr)) std::abort();
  state.counters["load_ms"] = static_cast<double>(SteadyNs() - load_start) / 1e6;
  state.counters["points_MB"] = static_cast<double>(replay.points_memory()) / 1e6;
  replay.Open();
  std::mt19937_64 random(11);
  double first_max = 0, seek_max = 0;
  for (auto _ : state) {
    const auto target = static_cast<std::int64_t>(random() % (3600 * kSecond));
    first_frame = 0;
    const std::int64_t start = SteadyNs();
    replay.SeekTime(target);
    const std::int64_t end = SteadyNs();
    if (first_frame == 0) std::abort();  // every second of the capture holds frames
    first_max = std::max(first_max, static_cast<double>(first_frame - start) / 1e6);
    seek_max = std::max(seek_max, static_cast<double>(end - start) / 1e6);
    state.SetIterationTime(static_cast<double>(end - start) / 1e9);
  }
  state.counters["first_frame_ms_max"] = first_max;
  state.counters["seek_ms_max"] = seek_max;
}
BENCHMARK(BM_SeekOneHour)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_OpenOneHour(benchmark::State& state) {
  const std::filesystem::path& path = OneHour();
  const bool uncached = state.range(0) != 0;
  for (auto _ : state) {
    if (uncached) DropFromCacheUntimed(state, path);
    capture::Reader reader;
    capture::Record record;
    if (!reader.Open(path, nullptr) || reader.index_rebuilt() || !reader.Next(&record))
      std::abort();
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_OpenOneHour)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);
// Ten minutes without a frame (noise at 115,200 baud, as a recording at the wrong line rate
// gives), two attitude frames before it.
const std::filesystem::path& TenMinutesFrameless() {
  static const std::filesystem::path path = [] {
    const auto file = std::filesystem::temp_directory_path() / "tarvel_bench_frameless.tcap";
    capture::Writer writer;
    if (!writer.Open(file, {"115200,n,8,1", "bench", 0}, nullptr)) std::abort();
    std::vector<std::uint8_t> frames;
    sim::Board(ImuAndMotionOnly(100)).Advance(std::chrono::milliseconds(20), frames);
    writer.Append(capture::Direction::kReceived, 10 * kMs, frames);
    std::mt19937 random(5);
    std::vector<std::uint8_t> noise(115);
    for (std::int64_t step = 2; step <= 60'000; ++step) {
      for (auto& b : noise)
        b = static_cast<std::uint8_t>(random() % 0xA5);  // never a header
      writer.Append(capture::Direction::kReceived, step * 10 * kMs, noise);
    }
    if (!writer.Close()) std::abort();
    return file;
  }();
  return path;
}

// "上一帧" while paused: at random times of the one-hour capture (range 0), and at the end of
// the frameless ten minutes (range 1). Iteration time: StepFrame(-1); read_kB_max is the most
// it read from the file.
void BM_StepBack(benchmark::State& state) {
  const bool frameless = state.range(0) == 1;
  std::int64_t now = 0;
  platform::ReplaySerialPort replay([&] { return now; });
  station::Station station(replay, [&] { return now; });
  station.FollowReplay(replay);
  if (!replay.Load(frameless ? TenMinutesFrameless() : OneHour(), std::nullopt, nullptr))
    std::abort();
  replay.Open();
  replay.SetPaused(true);
  std::mt19937_64 random(13);
  double read_max = 0, step_max = 0;
  for (auto _ : state) {
    replay.SeekTime(frameless ? replay.duration_ns()
                              : static_cast<std::int64_t>(random() % (3600 * kSecond)));
    const std::uint64_t read = replay.bytes_read();
    const std::int64_t start = SteadyNs();
    replay.StepFrame(-1);
    const std::int64_t end = SteadyNs();
    read_max = std::max(read_max, static_cast<double>(replay.bytes_read() - read) / 1e3);
    step_max = std::max(step_max, static_cast<double>(end - start) / 1e6);
    state.SetIterationTime(static_cast<double>(end - start) / 1e9);
  }
  state.counters["read_kB_max"] = read_max;
  state.counters["step_ms_max"] = step_max;
}
BENCHMARK(BM_StepBack)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

void BM_ReplayDrift10x(benchmark::State& state) {
  // Where each delivered byte's record ends in capture time.
  std::vector<std::pair<std::uint64_t, std::int64_t>> ends;  // (bytes so far, record time)
  {
    capture::Reader reader;
    if (!reader.Open(TenMinutes(), nullptr)) std::abort();
    capture::Record record;
    std::uint64_t bytes = 0;
    while (reader.Next(&record)) {
      bytes += record.bytes.size();
      ends.emplace_back(bytes, record.time_ns);
    }
  }
  for (auto _ : state) {
    std::int64_t now = 0;
    platform::ReplaySerialPort replay([&] { return now; });
    station::Station station(replay, [&] { return now; });
    std::uint64_t delivered = 0;
    QObject::connect(&replay, &platform::SerialPort::bytesReceived,
                     [&](const QByteArray& bytes) { delivered += bytes.size(); });
    if (!replay.Load(TenMinutes(), std::nullopt, nullptr)) std::abort();
    replay.SetSpeed(10);
    replay.Open();
    std::mt19937 random(3);
    const auto delivered_time = [&] {
      const auto it = std::lower_bound(ends.begin(), ends.end(), delivered,
                                       [](const std::pair<std::uint64_t, std::int64_t>& e,
                                          std::uint64_t n) { return e.first < n; });
      return it == ends.end() ? ends.back().second : it->second;
    };
    // A 10 ms timer as the event loop keeps it: mostly 10-12 ms, now and then a stall of
    // 30-120 ms (a repaint, a dialog), with 1 ms resolution.
    const std::int64_t start = now;
    double max_lag_ms = 0;
    while (now - start < 60 * kSecond - 120 * kMs) {
      std::int64_t tick = 10 * kMs + static_cast<std::int64_t>(random() % 3) * kMs;
      if (random() % 100 == 0) tick = static_cast<std::int64_t>(30 + random() % 91) * kMs;
      now += tick;
      replay.Pump();
      const double lag = static_cast<double>(10 * (now - start) - delivered_time()) / 1e6;
      max_lag_ms = std::max(max_lag_ms, std::abs(lag));
    }
    const double expected = 10.0 * static_cast<double>(now - start);
    state.counters["drift_pct"] =
        100.0 * std::abs(expected - static_cast<double>(delivered_time())) / expected;
    state.counters["max_lag_ms"] = max_lag_ms;
    state.counters["capture_s"] = static_cast<double>(delivered_time()) / 1e9;
  }
}
BENCHMARK(BM_ReplayDrift10x)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReplayFastThroughStation(benchmark::State& state) {
  platform::ReplaySerialPort replay;
  station::Station station(replay);
  main_window::OSC osc(station);
  station.FollowReplay(replay);
  std::int64_t frames = 0;
  QObject::connect(&station.session, &station::LinkSession::frameReceived, [&] { ++frames; });
  if (!replay.Load(TenMinutes(), std::nullopt, nullptr)) std::abort();
  osc.show();
  replay.SetSpeed(0);
  double seconds = 0;
  for (auto _ : state) {
    QEventLoop loop;
    QObject::connect(&replay, &platform::ReplaySerialPort::finishedPlaying, &loop,
                     &QEventLoop::quit);
    const std::int64_t start = SteadyNs();
    if (!replay.IsOpen()) {
      test_support::Control<widgets::SwitchLed>(osc, "iSwitchLedX1")
          ->click();  // the connect switch, as the user opens the replay
    } else {
      replay.SeekTime(0);  // played to the end: again from the start
    }
    loop.exec();
    seconds += static_cast<double>(SteadyNs() - start) / 1e9;
  }
  state.counters["frames_per_s"] = static_cast<double>(frames) / seconds;
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReplayFastThroughStation)->Iterations(3)->Unit(benchmark::kMillisecond);

// A day at 115,200 baud: the board's mixed stream at three times its rates (10.5 kB a second,
// the line nearly full) in deliveries every 10 ms, 0-2 ms late, until the records take 358 MB
// (8.5 hours). Made once in the temporary folder and kept for later runs (under a temporary
// name until it is whole).
const std::filesystem::path& Day() {
  static const std::filesystem::path path = [] {
    const auto file = std::filesystem::temp_directory_path() / "tarvel_bench_day.tcap";
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return file;
    sim::BoardOptions options = MixedWithNoise();
    for (double* hz : {&options.rates.imu_hz, &options.rates.motion_hz, &options.rates.pwm_in_hz,
                       &options.rates.pwm_out_hz, &options.rates.track_hz, &options.rates.flow_hz})
      *hz *= 3;
    const TimedStream minute = MakeStream(options, 60);
    const auto part = std::filesystem::path(file).concat(".part");
    capture::Writer writer;
    if (!writer.Open(part, {"115200,n,8,1", "bench", 0}, nullptr)) std::abort();
    std::mt19937 random(17);
    constexpr std::uint64_t kDayBytes = 358'000'000;
    std::uint64_t written = 0;
    for (std::int64_t step = 1; written < kDayBytes; ++step) {
      const std::size_t i = static_cast<std::size_t>(step - 1) % minute.step_ends.size();
      const std::size_t begin = i == 0 ? 0 : minute.step_ends[i - 1];
      const std::span bytes(minute.bytes.data() + begin, minute.step_ends[i] - begin);
      writer.Append(capture::Direction::kReceived,
                    step * 10 * kMs + static_cast<std::int64_t>(random() % (2 * kMs)), bytes);
      written += capture::kRecordHeaderSize + bytes.size();
    }
    if (!writer.Close()) std::abort();
    std::filesystem::rename(part, file);
    return file;
  }();
  return path;
}

// Reads the whole file once, so its pages are in the cache.
void WarmCache(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) std::abort();
  std::vector<char> block(1 << 20);
  while (std::fread(block.data(), 1, block.size(), f) == block.size()) {
  }
  std::fclose(f);
}

void BM_LoadDay(benchmark::State& state) {
  const std::filesystem::path& file = Day();
  const auto size = static_cast<double>(std::filesystem::file_size(file));
  double first_max = 0, late_max = 0, load_max = 0, told_per_s_max = 0;
  const bool cold = state.range(0) != 0;
  for (auto _ : state) {
    int told = 0;
    WarmCache(file);
    if (cold) DropFromCacheUntimed(state, file);
    platform::ReplaySerialPort replay;
    QEventLoop loop;
    std::int64_t first = 0, last_tick = 0;
    const std::int64_t start = SteadyNs();
    QObject::connect(&replay, &platform::ReplaySerialPort::loadProgress, [&] {
      if (first == 0) first = SteadyNs();
      ++told;
    });
    QObject::connect(&replay, &platform::ReplaySerialPort::loadFinished,
                     [&](bool ok, const QString&) {
                       if (!ok) std::abort();
                       loop.quit();
                     });
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const std::int64_t now = SteadyNs();
      if (last_tick != 0)
        late_max = std::max(late_max, static_cast<double>(now - last_tick - 10 * kMs) / 1e6);
      last_tick = now;
    });
    tick.start(10);
    replay.StartLoad(file, std::nullopt);
    loop.exec();
    const std::int64_t end = SteadyNs();
    if (first == 0 || !replay.loaded()) std::abort();
    first_max = std::max(first_max, static_cast<double>(first - start) / 1e6);
    load_max = std::max(load_max, static_cast<double>(end - start) / 1e9);
    told_per_s_max = std::max(told_per_s_max, told / (static_cast<double>(end - start) / 1e9));
    state.SetIterationTime(static_cast<double>(end - start) / 1e9);
    state.counters["points_MB"] = static_cast<double>(replay.points_memory()) / 1e6;
    state.counters["capture_h"] = static_cast<double>(replay.duration_ns()) / 3600e9;
  }
  state.counters["file_MB"] = size / 1e6;
  state.counters["first_progress_ms_max"] = first_max;
  state.counters["lateness_ms_max"] = late_max;
  state.counters["load_s_max"] = load_max;
  state.counters["progress_per_s_max"] = told_per_s_max;
}
BENCHMARK(BM_LoadDay)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_History(benchmark::State& state) {
  const TimedStream stream = MakeStream(ImuAndMotionOnly(1000), 10, 1);  // 2,000 frames a second
  for (auto _ : state) {
    test_support::FakeSerialPort port;
    std::int64_t now = 0;
    station::LinkHealth health;
    station::LinkSession session(port, health, [&] { return now; });
    // The history alone: the session's own decoding of the port is not what is measured.
    QObject::disconnect(&port, nullptr, &session, nullptr);
    station::RawCapture raw(session);
    // The line comes after the station is made; the ring fits it at the first delivery.
    if (!port.SetLineSettings("921600,n,8,1")) std::abort();
    const std::size_t bound = station::RawCapture::HistoryBound(port.line_settings());
    std::size_t most = 0;
    const double cpu_before = ProcessCpuSeconds();
    constexpr int kRounds = 90;  // 15 minutes of stream: the window fills and then slides
    for (int round = 0; round < kRounds; ++round) {
      std::size_t begin = 0;
      for (const std::size_t end : stream.step_ends) {
        now += stream.step_ms * kMs;
        port.Deliver(std::span(stream.bytes.data() + begin, end - begin));
        begin = end;
      }
      most = std::max(most, raw.history().used_bytes());
    }
    const double cpu = ProcessCpuSeconds() - cpu_before;
    state.counters["core_pct"] = 100.0 * cpu / (kRounds * stream.seconds());
    state.counters["ring_MB"] = static_cast<double>(bound) / 1e6;
    state.counters["used_max_MB"] = static_cast<double>(most) / 1e6;
    state.counters["kept_s"] =
        static_cast<double>(now - raw.history().oldest_ns()) / static_cast<double>(kSecond);
    if (most > bound || raw.history().capacity_bytes() != bound) std::abort();
  }
  test_support::FakeSerialPort slow;  // the default line, 115200,n,8,1
  std::int64_t now = 0;
  station::LinkHealth health;
  station::LinkSession session(slow, health, [&] { return now; });
  station::RawCapture raw(session);
  state.counters["ring_MB_115200"] = static_cast<double>(raw.history().capacity_bytes()) / 1e6;
}
BENCHMARK(BM_History)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvel::bench
