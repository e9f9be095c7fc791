// The 3D attitude window's drawing on a real X server with OpenGL; run it under Xvfb with
// Mesa's software renderer (see docs/performance.md):
//
//   export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/big3d_bench
//
//  - BM_RenderOurModel: one frame of the window (matrices, fourteen text lines, the board) in
//    its 821 x 601 view, drawn and read back (the read-back included).
//  - BM_Render50kTriangles: the same with a generated model of 50,000 triangles.
//  - BM_OpenWindowAt60ms: the window open on screen with its own 60 ms timer for 3 s while
//    the attitude changes (sphere50k:1 with the 50,000-triangle model): the process's CPU
//    time as a share of one core, less that of the same 3 s with the window hidden by "返回",
//    and that time per frame drawn (drawing and putting it on the X server). The median of
//    five such rounds.
// CPU time is the whole process's (the software renderer draws on threads of its own).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "big3d/big3d.h"
#include "big3d/model.h"
#include "station/station.h"
#include "support/fake_serial_port.h"

namespace {

using namespace tarvel;

struct Setup {
  test_support::FakeSerialPort port;
  station::Station station{port};
  big3d::big3D window{station, TARVEL_MODEL_FILE};
};

// Lets the window be mapped and exposed.
void Settle() {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 500)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Draws one frame now into the render surface and reads it back (the read-back of the
// 821 x 601 picture is included, so this is an upper bound of the drawing alone).
void DrawNow(big3d::big3D& window) {
  window.Render();
  benchmark::DoNotOptimize(window.Picture1->grabFramebuffer());
}

void Turn(station::Big3DFields& f, int i) {
  f.Roll = float(30 * std::sin(i * 0.05));
  f.Pitch = float(20 * std::sin(i * 0.03));
  f.Yaw = float((i * 3) % 360);
  f.str_roll = QString::number(-f.Roll, 'f', 1);
  f.str_pitch = QString::number(f.Pitch, 'f', 1);
  f.str_yaw = QString::number(f.Yaw, 'f', 1);
  // The raw readings change with every frame too, as a live board's do.
  QString* readings[] = {&f.str_Xjiaosulv, &f.str_Yjiaosulv, &f.str_Zjiaosulv,
                         &f.str_Xjiasudu,  &f.str_Yjiasudu,  &f.str_Zjiasudu,
                         &f.str_Xcichang,  &f.str_Ycichang,  &f.str_Zcichang};
  for (int k = 0; k < 9; ++k)
    *readings[k] = QString::number(int(1000 * std::sin(i * 0.07 + k)));
}

void BM_RenderOurModel(benchmark::State& state) {
  Setup s;
  s.window.Open();
  if (!s.window.device_ready) {
    state.SkipWithError("no OpenGL 2.1 context (run under Xvfb)");
    return;
  }
  Settle();
  const int before = s.window.Picture1->frames_drawn();
  int i = 0;
  for (auto _ : state) {
    Turn(s.station.big3D, i++);
    DrawNow(s.window);
  }
  state.counters["frames"] = s.window.Picture1->frames_drawn() - before;
}
BENCHMARK(BM_RenderOurModel)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A sphere of 125 x 200 quads in two colours: 50,000 triangles.
big3d::Model Sphere50k() {
  constexpr int kRings = 125, kSegments = 200;
  big3d::Model model;
  model.subsets.resize(2);
  model.subsets[0].diffuse = {0.1f, 0.5f, 0.2f, 1};
  model.subsets[1].diffuse = {1, 0.85f, 0, 1};
  for (big3d::Subset& s : model.subsets)
    for (int r = 0; r <= kRings; ++r)
      for (int g = 0; g <= kSegments; ++g) {
        const double theta = std::numbers::pi * r / kRings,
                     phi = 2 * std::numbers::pi * g / kSegments;
        s.positions.insert(s.positions.end(),
                           {float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)),
                            float(std::sin(theta) * std::sin(phi))});
      }
  for (int r = 0; r < kRings; ++r)
    for (int g = 0; g < kSegments; ++g) {
      const auto a = std::uint32_t(r * (kSegments + 1) + g), b = a + kSegments + 1;
      big3d::Subset& s = model.subsets[std::size_t((r + g) % 2)];
      s.indices.insert(s.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
    }
  return model;
}

void BM_Render50kTriangles(benchmark::State& state) {
  Setup s;
  s.window.Open();
  if (!s.window.device_ready) {
    state.SkipWithError("no OpenGL 2.1 context (run under Xvfb)");
    return;
  }
  s.window.FinishGeometry();  // the file's model, taken now so it does not replace the sphere
  big3d::Model sphere = Sphere50k();
  const double triangles = double(sphere.TriangleCount());
  big3d::FitToUnitSphere(sphere);
  s.window.Picture1->SetModel(std::move(sphere), {});
  Settle();
  const int before = s.window.Picture1->frames_drawn();
  int i = 0;
  for (auto _ : state) {
    Turn(s.station.big3D, i++);
    DrawNow(s.window);
  }
  state.counters["triangles"] = triangles;
  state.counters["frames"] = s.window.Picture1->frames_drawn() - before;
}
BENCHMARK(BM_Render50kTriangles)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Process CPU seconds used while the event loop runs for `ms`.
double CpuWhileRunning(int ms, const std::function<void()>& each_20ms) {
  QTimer feed;
  QObject::connect(&feed, &QTimer::timeout, each_20ms);
  feed.start(20);  // attitude changes at the refresh's pace
  const std::clock_t start = std::clock();
  QTimer::singleShot(ms, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  return double(std::clock() - start) / CLOCKS_PER_SEC;
}

void BM_OpenWindowAt60ms(benchmark::State& state) {
  constexpr int kMs = 3000, kRounds = 5;
  const bool sphere = state.range(0) == 1;
  std::vector<double> added, per_frame_ms;
  int frames = 0;
  for (auto _ : state) {
    Setup s;
    int i = 0;
    const auto turn = [&] { Turn(s.station.big3D, i++); };
    s.window.Open();
    s.window.FinishGeometry();
    if (!s.window.device_ready) {
      state.SkipWithError("no OpenGL 2.1 context (run under Xvfb)");
      return;
    }
    if (sphere) {
      big3d::Model model = Sphere50k();
      big3d::FitToUnitSphere(model);
      s.window.Picture1->SetModel(std::move(model), {});
    }
    // Rounds of the window hidden by "返回" and shown again, so that a passing load on the
    // machine shows up as one odd round rather than in the figure.
    for (int r = 0; r < kRounds; ++r) {
      s.window.Command1_Click();
      const double hidden = CpuWhileRunning(kMs, turn);
      s.window.Open();
      s.window.Timer1.SetInterval(60);  // reopened, it ticks at 50 ms; measure the 60 ms tick
      const int before = s.window.Picture1->frames_drawn();
      const double open = CpuWhileRunning(kMs, turn);
      frames = s.window.Picture1->frames_drawn() - before;
      added.push_back((open - hidden) / (kMs / 1000.0) * 100);
      per_frame_ms.push_back(frames ? (open - hidden) * 1000 / frames : 0);
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["added_cpu_percent"] = median(added);
  state.counters["frames"] = frames;
  state.counters["cpu_ms_per_frame"] = median(per_frame_ms);
}
BENCHMARK(BM_OpenWindowAt60ms)
    ->ArgName("sphere50k")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
