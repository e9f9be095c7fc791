// Cost of the waveform plot under the main window's load: twelve channels fed 25 points a
// second each, ten minutes retained, 8.64 s in view; and of one artificial-horizon drawing.
// Run with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "views/attitude_indicator.h"
#include "widgets/wave_plot.h"

namespace {

using tarvel::widgets::WavePlot;
using tarvel::widgets::WavePlotOptions;

constexpr int kChannels = 12;
constexpr double kStep = 0.04;  // 25 points per second per channel

// The twelve-channel plot of the main window's size, shown, its clock reading `now`.
std::unique_ptr<WavePlot> ShownPlot(const double& now, double retention_s) {
  WavePlotOptions options;
  for (int c = 0; c < kChannels; ++c)
    options.channels.push_back({QString("ch%1").arg(c), QColor::fromHsv(c * 30, 200, 255)});
  options.clock = [&now] { return now; };
  options.retention_s = retention_s;
  auto plot = std::make_unique<WavePlot>(std::move(options));
  plot->resize(808, 380);
  plot->show();
  return plot;
}

struct FedPlot {
  double now = 0;
  std::unique_ptr<WavePlot> plot;

  FedPlot() : plot(ShownPlot(now, WavePlotOptions{}.retention_s)) {}
  // One refresh tick: a point on every channel, 40 ms after the previous one.
  void Tick() {
    now += kStep;
    for (int c = 0; c < kChannels; ++c) {
      plot->Append(c, (20 + 10 * c) * std::sin(now * (0.5 + 0.2 * c)));
    }
  }
  void FeedSeconds(double seconds) {
    for (long i = 0, n = std::lround(seconds / kStep); i < n; ++i)
      Tick();
  }
};

// Full plot: 600 s retained on every channel, then one tick of new data, a redraw and the
// widget's paint.
void BM_RedrawFullPlot(benchmark::State& state) {
  FedPlot fed;
  fed.FeedSeconds(600);
  fed.plot->RedrawNow();
  for (auto _ : state) {
    fed.Tick();
    fed.plot->RedrawNow();
    QCoreApplication::processEvents();
  }
  state.counters["points_per_channel"] = fed.plot->point_count(0);
}
BENCHMARK(BM_RedrawFullPlot)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The widget's paint alone, as an expose asks for it.
void BM_Repaint(benchmark::State& state) {
  FedPlot fed;
  fed.FeedSeconds(600);
  fed.plot->RedrawNow();
  QCoreApplication::processEvents();  // shown on the display: a repaint paints
  for (auto _ : state)
    fed.plot->plot()->repaint();
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);

// One append in steady state (retention trimming included).
void BM_Append(benchmark::State& state) {
  FedPlot fed;
  fed.FeedSeconds(700);
  int channel = 0;
  for (auto _ : state) {
    if (channel == 0) fed.now += kStep;
    fed.plot->Append(channel, fed.now);
    channel = (channel + 1) % kChannels;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Append);

// A whole day on all twelve channels (26 M appends) with a redraw every simulated minute.
void BM_DaySession12Channels(benchmark::State& state) {
  for (auto _ : state) {
    FedPlot fed;
    for (int second = 0; second < 24 * 3600; ++second) {
      fed.FeedSeconds(1);
      if (second % 60 == 0) fed.plot->RedrawNow();
    }
    int most = 0;
    for (int c = 0; c < kChannels; ++c)
      most = std::max(most, fed.plot->point_count(c));
    state.counters["max_points_per_channel"] = most;
    if (most > 660 * 25 + 1) state.SkipWithError("retention exceeded");
  }
}
BENCHMARK(BM_DaySession12Channels)->Unit(benchmark::kSecond)->Iterations(1);

// The plot at the highest rate it is asked to take: 2,000 points a second on each of the twelve
// channels, one shared stamp per row, the 8.64 s window in view (17,280 rows).
struct FastPlot {
  static constexpr double kFastStep = 1.0 / 2000;
  double now = 0;
  std::unique_ptr<WavePlot> plot;

  FastPlot() : plot(ShownPlot(now, 20)) {
    for (long i = 0; i < std::lround(8.64 / kFastStep); ++i)
      Row();
    plot->RedrawNow();
  }
  void Row() {
    now += kFastStep;
    std::array<double, kChannels> values;
    for (int c = 0; c < kChannels; ++c)
      values[static_cast<std::size_t>(c)] = (20 + 10 * c) * std::sin(now * (0.5 + 0.2 * c));
    plot->AppendRow(0, values);
  }
};

// The CSV text of a full view: 12 curves, 17,280 points each.
void BM_ExportCsvFullView(benchmark::State& state) {
  FastPlot fast;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string csv = fast.plot->tools().CsvInView();
    bytes = csv.size();
    benchmark::DoNotOptimize(csv.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportCsvFullView)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The user's saves of a full view (the 2,000-points-a-second plot, 12 curves at 1/100): the
// picture as PNG, SVG and PDF, and the export of the points in view, each written whole to a
// file. Each must stay under 200 ms.
void BM_SaveFullView(benchmark::State& state) {
  static const char* const kFiles[] = {"plot.png", "plot.svg", "plot.pdf", "data.csv"};
  FastPlot fast;
  for (int c = 0; c < kChannels; ++c)
    fast.plot->SetChannelScale(c, 0.01);
  fast.plot->RedrawNow();
  QTemporaryDir scratch;
  const QString path = scratch.filePath(QString::fromLatin1(kFiles[state.range(0)]));
  for (auto _ : state) {
    const bool saved = state.range(0) == 3 ? fast.plot->tools().ExportDataTo(path)
                                           : fast.plot->tools().SavePictureTo(path);
    if (!saved) state.SkipWithError("not saved");
  }
  state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_SaveFullView)
    ->ArgName("png_svg_pdf_csv")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// One redraw of the value cursor alone, as a mouse move asks for it (at most every 40 ms, and
// none while a full redraw is due): the values at the mouse on twelve curves of 17,280 points
// in view, drawn on the cursor's own layer, and the widget's paint of the layers.
void BM_CursorRedraw(benchmark::State& state) {
  FastPlot fast;
  fast.plot->SetCursorEnabled(true);
  fast.plot->layers().ShowCursorAt(fast.now - 3);
  fast.plot->RedrawNow();
  QCoreApplication::processEvents();
  int step = 0;
  for (auto _ : state) {
    fast.plot->layers().ShowCursorAt(fast.now - 0.5 - 0.01 * (step++ % 700));
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_CursorRedraw)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A full redraw at 2,000 points a second (100 new rows a redraw at 20 redraws a second), with
// the cursor off (drawn straight onto the widget) and shown (through buffers).
void BM_RedrawFastPlot(benchmark::State& state) {
  FastPlot fast;
  fast.plot->SetCursorEnabled(state.range(0) != 0);
  fast.plot->layers().ShowCursorAt(fast.now - 3);  // the mouse over the curves
  fast.plot->RedrawNow();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i)
      fast.Row();
    fast.plot->RedrawNow();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_RedrawFastPlot)
    ->ArgName("cursor")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// One drawing of the 157 x 117 horizon: level (a plain shifted copy of the ladder) and turned.
void BM_DrawAttitudeIndicator(benchmark::State& state) {
  const char* roll = state.range(0) != 0 ? "-38.9" : "0";
  for (auto _ : state) {
    QImage image = tarvel::views::DrawAttitudeIndicator(roll, "-23.6", QSize(157, 117));
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_DrawAttitudeIndicator)->ArgName("turned")->Arg(0)->Arg(1)->MeasureProcessCPUTime();

}  // namespace
