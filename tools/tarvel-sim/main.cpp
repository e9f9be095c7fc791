// tarvel-sim: the simulated board served on a pseudo-terminal in real time, or its stream
// written to a file (raw, or as a capture). See Usage() in options.cpp.

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "capture/capture_file.h"
#include "command_log.h"
#include "options.h"
#include "pty_link.h"
#include "sim/board.h"
#include "sim/random.h"
#include "sim/real_time_pace.h"

namespace tarvel::simtool {
namespace {

using std::chrono::microseconds;

volatile std::sig_atomic_t g_stop = 0;

void OnStopSignal(int) {
  g_stop = 1;
}

void InstallSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a signal ends the wait in poll at once
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

void SleepMicroseconds(long us) {
  timespec ts{0, us * 1000};
  nanosleep(&ts, nullptr);
}

// Writes `bytes` whole, or in random pieces of 1..8 bytes with pauses of 0.1..0.6 ms.
void Deliver(PtyLink& link, std::span<const std::uint8_t> bytes, bool split, sim::Random& random) {
  while (!bytes.empty() && !g_stop) {
    const std::size_t piece =
        split ? std::min<std::size_t>(bytes.size(), 1 + random.Below(8)) : bytes.size();
    const std::size_t written = link.Write(bytes.first(piece));
    if (written == 0) return;  // nobody listening or the line is full: the rest is lost
    bytes = bytes.subspan(written);
    if (split && !bytes.empty()) SleepMicroseconds(100 + random.Below(500));
  }
}

int ServePty(const Options& options) {
  PtyLink link;
  CommandLog commands;
  std::string error;
  if ((!options.log_commands.empty() && !commands.Open(options.log_commands, error)) ||
      !link.Open(error) || (!options.link.empty() && !link.CreateLink(options.link, error))) {
    std::cerr << "tarvel-sim: " << error << "\n";
    return 1;
  }
  InstallSignalHandlers();
  std::cout << link.device() << std::endl;

  // Ticks of about 5 ms; after a stall (the process was stopped) the board catches up at most
  // a second, so the station is not flooded with old frames.
  constexpr int kTickMs = 5;
  constexpr microseconds kMaxCatchUp{1'000'000};
  sim::Board board(options.board);
  sim::Random split_random(options.board.seed, 0x5EED);
  std::array<std::uint8_t, 512> input{};
  std::vector<std::uint8_t> out;
  // The board keeps level with the steady clock, so its rates stay exact however the ticks fall.
  const auto steady_ns = [] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  sim::RealTimePace pace(kMaxCatchUp);
  pace.Start(steady_ns());
  while (!g_stop) {
    const std::size_t n = link.Read(input, kTickMs);
    if (n > 0) {
      if (!options.log_commands.empty()) commands.Feed(std::span(input).first(n));
      board.Receive(std::span(input).first(n), out);
    }
    board.Advance(pace.Due(steady_ns()), out);
    if (link.connected()) Deliver(link, out, options.split, split_random);
    out.clear();
  }
  return 0;
}

int WriteFile(const Options& options) {
  std::ofstream file(options.output, std::ios::binary | std::ios::trunc);
  if (!file) {
    std::cerr << "tarvel-sim: cannot create " << options.output << "\n";
    return 1;
  }
  sim::Board board(options.board);
  std::vector<std::uint8_t> out;
  const auto total = static_cast<long long>(std::llround(options.duration * 1e6));
  constexpr long long kStep = 1'000'000;
  for (long long done = 0; done < total && file; done += kStep) {
    out.clear();
    board.Advance(microseconds(std::min(kStep, total - done)), out);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  }
  file.close();
  if (!file) {
    std::cerr << "tarvel-sim: writing " << options.output << " failed\n";
    return 1;
  }
  return 0;
}

// The stream as a capture, as the station would have recorded it from the board: the board
// advances in ticks of 5 ms (the pty server's tick) and each tick's bytes are one delivery,
// stamped with the time its last byte leaves on a 115200,n,8,1 line that carries the bytes
// one after another (a tick with more bytes than the line carries in 5 ms queues behind).
int WriteCapture(const Options& options) {
  constexpr std::int64_t kBaud = 115200;
  constexpr std::int64_t kBitsPerByte = 10;  // start, 8 data, stop
  constexpr long long kTickUs = 5000;
  capture::Header header;
  header.line_settings = "115200,n,8,1";
  header.port_name = "SIM";
  header.start_utc_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  capture::Writer writer;
  std::string error;
  if (!writer.Open(options.capture, header, &error)) {
    std::cerr << "tarvel-sim: cannot create " << options.capture << ": " << error << "\n";
    return 1;
  }
  sim::Board board(options.board);
  std::vector<std::uint8_t> out;
  const auto total = static_cast<long long>(std::llround(options.duration * 1e6));
  // The line's time in bits, so the byte times do not accumulate rounding.
  std::int64_t line_free_bits = 0;  // when the line has sent everything so far
  for (long long done = 0; done < total && writer.error().empty();) {
    const long long step = std::min(kTickUs, total - done);
    out.clear();
    board.Advance(microseconds(step), out);
    done += step;
    if (out.empty()) continue;
    // Bits since time 0 at which the tick ends: done us x baud / 1e6.
    const std::int64_t tick_end_bits = done * kBaud / 1'000'000;
    line_free_bits = std::max(line_free_bits, tick_end_bits) +
                     static_cast<std::int64_t>(out.size()) * kBitsPerByte;
    // In whole seconds and the rest: a day of bits times 1e9 would overflow 64 bits.
    const std::int64_t time_ns =
        line_free_bits / kBaud * 1'000'000'000 + line_free_bits % kBaud * 1'000'000'000 / kBaud;
    writer.Append(capture::Direction::kReceived, time_ns, out);
  }
  if (!writer.Close()) {
    std::cerr << "tarvel-sim: writing " << options.capture << " failed: " << writer.error() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tarvel::simtool

int main(int argc, char** argv) {
  using namespace tarvel::simtool;
  std::string error;
  const auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "tarvel-sim: " << error << "\n\n" << Usage();
    return 2;
  }
  if (options->help) {
    std::cout << Usage();
    return 0;
  }
  if (options->version) {
    std::cout << "tarvel-sim " TARVEL_VERSION "\n";
    return 0;
  }
  if (!options->capture.empty()) return WriteCapture(*options);
  return options->output.empty() ? ServePty(*options) : WriteFile(*options);
}
