// What waiting for a lost serial device costs: one look of the reconnect, as its poll timer
// runs it four times a second while the device is away (and never while connected).
//  BM_LookSystemList: a lost USB device, looked for in the system's device list
//    (QSerialPortInfo), including the restart of the poll timer; /dev unchanged, as it stays
//    while nothing is plugged in or out.
//  BM_ReadSystemListUncached: the same list read afresh, as after a change of /dev.
//  BM_LookUnlistedPath: a lost symbolic link or pseudo-terminal: one check of its path.
//  BM_FindDevice: the matching rule alone, on a list of 16 devices.
// Each reports core_ppm_waiting: the millionths of one core four looks a second take (the
// budget of 0.5 % is 5000).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <ctime>
#include <memory>

#include "platform/device_list.h"
#include "station/link_session.h"
#include "station/reconnector.h"
#include "support/fake_serial_port.h"

namespace tarvel::bench {
namespace {

constexpr double kLooksPerSecond = 1000.0 / station::ReconnectPlan::kPollMs;

// The system's list, plus a board that is there only while `board_present`.
class SystemListWithBoard final : public platform::DeviceList {
 public:
  bool board_present = true;
  std::vector<platform::SerialDevice> Devices() const override {
    std::vector<platform::SerialDevice> d = system_.Devices();
    if (board_present) {
      d.push_back({QStringLiteral("/dev/ttyUSB9"), QString(), true, 0x0403, 0x6001,
                   QStringLiteral("BENCH01")});
    }
    return d;
  }

 private:
  platform::SystemDeviceList system_;
};

// A station side that has lost its device and is waiting for it.
struct WaitingRig {
  explicit WaitingRig(const char* path) {
    port.SetPort(serial::PortName::Path(path));
    port.Open();
    reconnect.RememberDevice();
    devices.board_present = false;
    port.LoseDevice();
  }
  test_support::FakeSerialPort port;
  station::LinkHealth health;
  station::LinkSession session{port, health};
  SystemListWithBoard devices;
  station::Reconnector reconnect{session, &devices};
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU per look times looks per second, in millionths of one core (5000 is the 0.5 % budget).
void ReportShare(benchmark::State& state, double cpu_seconds) {
  const double per_look = cpu_seconds / static_cast<double>(state.iterations());
  state.counters["core_ppm_waiting"] = per_look * kLooksPerSecond * 1e6;
}

void Looks(benchmark::State& state, const char* path) {
  WaitingRig rig(path);
  if (!rig.reconnect.waiting()) {
    state.SkipWithError("the rig is not waiting");
    return;
  }
  const double cpu = ProcessCpuSeconds();
  for (auto _ : state) {
    rig.reconnect.Poll();
  }
  ReportShare(state, ProcessCpuSeconds() - cpu);
  if (rig.port.IsOpen()) state.SkipWithError("a look opened the port");
}

void BM_LookSystemList(benchmark::State& state) {
  Looks(state, "/dev/ttyUSB9");
}
BENCHMARK(BM_LookSystemList)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A fresh list each time: what a look would cost if the answer were never kept.
void BM_ReadSystemListUncached(benchmark::State& state) {
  const double cpu = ProcessCpuSeconds();
  for (auto _ : state) {
    const platform::SystemDeviceList list;
    benchmark::DoNotOptimize(list.Devices());
  }
  ReportShare(state, ProcessCpuSeconds() - cpu);
}
BENCHMARK(BM_ReadSystemListUncached)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_LookUnlistedPath(benchmark::State& state) {
  Looks(state, "/tmp/tarvel-bench-no-such-link");
}
BENCHMARK(BM_LookUnlistedPath)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_FindDevice(benchmark::State& state) {
  std::vector<station::DeviceId> present;
  for (int i = 0; i < 16; ++i) {
    present.push_back({"/dev/ttyUSB" + std::to_string(i), true, 0x1a86,
                       static_cast<std::uint16_t>(0x7500 + i), "SN" + std::to_string(i)});
  }
  const station::KnownDevice known{{"/dev/ttyUSB0", true, 0x0403, 0x6001, "FT4XK2"}, true};
  const double cpu = ProcessCpuSeconds();
  for (auto _ : state) {
    benchmark::DoNotOptimize(station::FindDevice(known, present));
  }
  ReportShare(state, ProcessCpuSeconds() - cpu);
}
BENCHMARK(BM_FindDevice);

}  // namespace
}  // namespace tarvel::bench

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the poll timer needs the thread's event dispatcher
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
