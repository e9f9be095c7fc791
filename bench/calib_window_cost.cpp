// The calibration window's own cost while the board is turned: one minute of a calibration
// run on the simulated board with its sensor frames at 200 a second, delivered every 10 ms
// through the station to the window (offscreen), with the window's 500 ms analysis and its
// repaint. The same stream is fed once with the window hidden (nothing collected or analysed)
// and once shown; the difference is the window's share of one core.
//   calib_window_cost

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "calib/hmc5883_calib.h"
#include "link/commands.h"
#include "sim/board.h"
#include "station/station.h"
#include "support/fake_serial_port.h"
#include "support/scripted_confirm_box.h"
#include "support/scripted_file_chooser.h"

namespace {

using namespace tarvel;

constexpr int kSeconds = 63;

double CpuSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The board's bytes per 10 ms step through a calibration run, sensor frames at 200 Hz.
std::vector<QByteArray> Stream() {
  sim::BoardOptions o;
  o.rates.motion_hz = 200;
  sim::Board board(o);
  std::vector<std::uint8_t> out;
  board.Receive(link::MagBeginCommand(), out);
  std::vector<QByteArray> steps;
  for (int i = 0; i < kSeconds * 100; ++i) {
    out.clear();
    board.Advance(std::chrono::milliseconds(10), out);
    steps.emplace_back(reinterpret_cast<const char*>(out.data()),
                       static_cast<qsizetype>(out.size()));
  }
  return steps;
}

double Run(const std::vector<QByteArray>& steps, bool shown, int* samples) {
  tarvel::test_support::FakeSerialPort port;
  port.Open();
  station::Station station(port);
  test_support::ScriptedConfirmBox confirm;
  calib::hmc5883_calib window(station, confirm);
  if (shown) window.show();
  QApplication::processEvents();
  const double start = CpuSeconds();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    port.Deliver(steps[i]);
    if (i % 5 == 0) window.Timer1_Tick();
    if (shown && i % 50 == 49) window.Analysis_Tick();
    QApplication::processEvents();
  }
  *samples = static_cast<int>(window.samples().size());
  return CpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::vector<QByteArray> steps = Stream();
  int hidden_samples = 0, shown_samples = 0;
  double hidden = 1e9, shown = 1e9;
  for (int round = 0; round < 3; ++round) {  // best of three each, alternating
    hidden = std::min(hidden, Run(steps, false, &hidden_samples));
    shown = std::min(shown, Run(steps, true, &shown_samples));
  }
  std::printf("stream %d s, sensor frames 200/s; samples collected hidden %d, shown %d\n", kSeconds,
              hidden_samples, shown_samples);
  std::printf("CPU hidden %.3f s, shown %.3f s; the window's share of one core: %.2f %%\n", hidden,
              shown, 100 * (shown - hidden) / kSeconds);
  return 0;
}
