// tarvel-decode: a raw capture of the serial line in, one JSON object per receiver event out,
// with --stats one JSON object that counts the whole stream, with --csv the CSV log the
// station would have recorded from it (see csv_capture.h), or with --steps the step
// responses of its tracking samples (see step_lines.h).
//
// An input is either raw bytes as they came off the line or a capture file (.tcap, see
// docs/capture-format.md), told apart by the capture's magic at its start. Of a capture only
// the received records enter the stream (the commands sent to the board are not what the
// receiver saw), and each event line gets "time_ns", the time of the record that completed
// it, so a JSON line can be matched with the moment it happened on the bench. A capture is
// read through capture::Reader, which needs a file it can seek in: one on standard input is
// refused.
//
// All inputs, in the order given, form ONE byte stream through ONE FrameReceiver, exactly as if
// they had arrived on one serial line: a frame cut across two capture files is received. Input
// is read 64 KiB at a time and output leaves in large writes, so captures of any size decode in
// constant memory (all but standard input under --csv without --start, see below).
//
// An input that cannot be opened or read is reported on stderr and the remaining inputs are
// still decoded. Its bytes are missing from the stream, so the receiver is reset there, as when
// the station reopens its port: a frame begun before the gap is dropped instead of being
// completed with unrelated bytes from after it.
//
// With --csv and no --start, the rows need the start of the capture before the first one is
// written: its end (the last input's modification time, or the moment standard input ended)
// minus the time all inputs take on the line. Standard input is then read whole first, as its
// length is known only at its end; files are measured without reading them.
//
// Exit status: 0 when every input was read and all output written; 1 when an input could not
// be opened or read; 2 for a usage error; 3 when standard output fails (a closed pipe, a full
// disk), which ends the run at once.
//
// Portable to Windows (mingw-w64 and MSVC's C runtime offer the same read/write/open calls):
// there, files and the standard streams are switched to binary mode, so no byte is translated
// and the JSON lines end in a bare newline as on Linux (the CSV rows in CR LF, as the recorder
// writes them everywhere).

#include <errno.h>
#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "capture/capture_file.h"
#include "capture_stats.h"
#include "csv_capture.h"
#include "decode_json/json_lines.h"
#include "event_lines.h"
#include "link/frame_receiver.h"
#include "options.h"
#include "serial/line_settings.h"
#include "step_lines.h"

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tarvel::decodetool {
namespace {

#ifdef _WIN32
using ssize_t = int;  // what _read and _write return
constexpr int kStdin = 0, kStdout = 1, kStderr = 2;
int read(int fd, void* buffer, std::size_t size) {
  return _read(fd, buffer, static_cast<unsigned>(size));
}
int write(int fd, const void* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(size));
}
int close(int fd) {
  return _close(fd);
}
int OpenForReading(const char* path) {
  return _open(path, _O_RDONLY | _O_BINARY);
}
// A file named on the command line. Its name comes in the ANSI code page, as _open takes it;
// the path is made from the wide name, since a narrow one would be read byte by byte.
std::filesystem::path FilePath(std::string_view name) {
  const int size = static_cast<int>(name.size());
  std::wstring wide(
      static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0)),
      L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}
// The C runtime opens the standard streams in text mode: it would read 0D 0A as 0A and stop
// at the first 1A, and write every 0A as 0D 0A.
void UseBinaryStreams() {
  _setmode(kStdin, _O_BINARY);
  _setmode(kStdout, _O_BINARY);
}
#else
constexpr int kStdin = STDIN_FILENO, kStdout = STDOUT_FILENO, kStderr = STDERR_FILENO;
int OpenForReading(const char* path) {
  return open(path, O_RDONLY);
}
std::filesystem::path FilePath(std::string_view name) {
  return std::string(name);
}
void UseBinaryStreams() {}
#endif

constexpr std::size_t kReadSize = 64 * 1024;
// Output is written once this much is collected, or sooner when the input pauses.
constexpr std::size_t kFlushSize = 64 * 1024;

constexpr int kExitOk = 0;
constexpr int kExitInputFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitOutputFailed = 3;

// Writes all of `text`; false, with errno set, when the descriptor refuses it.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // In pieces a 32-bit count can carry (Windows' _write takes an unsigned int).
    const ssize_t n = write(fd, text.data(), std::min<std::size_t>(text.size(), 1 << 30));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void Complain(std::string_view what, std::string_view why) {
  std::string line = "tarvel-decode: ";
  line += what;
  line += ": ";
  line += why;
  line += '\n';
  WriteAll(kStderr, line);  // nothing sensible is left to do if stderr fails too
}

// One receiver, fed from one input after another, and what it reports to: the JSON-lines
// writer, or with `stats_line` the counts of --stats, written at the end.
class Decoder {
 public:
  enum class Result { kDone, kInputFailed, kOutputFailed };

  // The events go to `csv` when given, else to the --stats counts when `stats_line` is set,
  // else to the --steps lines when `steps` is set, else to the JSON lines.
  // `start` is --start when given: it then replaces a capture's own start time too.
  Decoder(const std::optional<serial::LineSettings>& stats_line, bool line_given, CsvCapture* csv,
          std::optional<TimePoint> start, const Options& options)
      : writer_(out_),
        stats_(stats_line ? std::optional<CaptureStats>(std::in_place, *stats_line) : std::nullopt),
        steps_(options.steps ? std::optional<StepLines>(std::in_place, out_, options.step_threshold,
                                                        options.line)
                             : std::nullopt),
        line_given_(line_given),
        csv_(csv),
        start_(start),
        receiver_(csv_     ? static_cast<link::FrameEvents&>(*csv_)
                  : stats_ ? static_cast<link::FrameEvents&>(*stats_)
                  : steps_ ? static_cast<link::FrameEvents&>(*steps_)
                           : writer_) {
    out_.reserve(2 * kFlushSize);
    // The CSV rows go out through the recorder's own writes to standard output.
    if (csv_) csv_->Start(stdout, receiver_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Decodes everything `fd` delivers until end of file. `name` is what messages call it.
  Result Decode(int fd, std::string_view name) {
    for (;;) {
      const ssize_t n = read(fd, buffer_.data(), buffer_.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        Complain(name, std::strerror(errno));
        return Result::kInputFailed;
      }
      if (n == 0) return Result::kDone;
      const auto count = static_cast<std::size_t>(n);
      if (!Feed(std::span(buffer_).first(count))) return Result::kOutputFailed;
      // A short read means the input has nothing more right now (a live pipe) or is at its
      // end: write what there is so a reader downstream sees it promptly.
      if (out_.size() >= kFlushSize || count < buffer_.size()) {
        if (!Flush()) return Result::kOutputFailed;
      }
    }
  }

  // Decodes bytes read earlier (standard input, read whole for --csv).
  Result DecodeBytes(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      const std::size_t count = std::min(bytes.size(), kReadSize);
      if (!Feed(bytes.first(count))) return Result::kOutputFailed;
      bytes = bytes.subspan(count);
      if (out_.size() >= kFlushSize && !Flush()) return Result::kOutputFailed;
    }
    return Result::kDone;
  }

  // Decodes the received records of the capture at `path`, stamping each event with its
  // record's time.
  Result DecodeCapture(const std::filesystem::path& path, std::string_view name) {
    capture::Reader reader;
    std::string error;
    if (!reader.Open(path, &error)) {
      Complain(name, error);
      return Result::kInputFailed;
    }
    // Still decoded: a recording cut off by a crash reads up to its last whole record.
    if (reader.ends_early()) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.3f", reader.duration_ns() / 1e9);
      Complain(name, "the capture's records end early, at byte " +
                         std::to_string(reader.records_end()) + " of " +
                         std::to_string(reader.records_limit()) +
                         " (a damaged or cut-off record); read its first " + seconds + " s");
    }
    if (reader.index_rebuilt()) {
      Complain(name,
               "the capture has no whole index (cut off or damaged); read to its last "
               "whole record");
    }
    if (stats_ && !line_given_ && !stats_line_taken_) {
      stats_line_taken_ = true;
      if (const auto line = serial::LineSettings::FromText(reader.header().line_settings))
        stats_->SetLine(*line);
    }
    const TimePoint start = start_
                                ? *start_
                                : TimePoint(std::chrono::floor<std::chrono::system_clock::duration>(
                                      std::chrono::nanoseconds(reader.header().start_utc_ns)));
    Result result = Result::kDone;
    if (steps_) steps_->BeginCapture(reader.header().selected_loop);
    capture::Record record;
    while (reader.Next(&record)) {
      if (record.direction != capture::Direction::kReceived) {
        if (steps_) steps_->OnSent(record.bytes);
        continue;
      }
      writer_.SetTime(record.time_ns);
      if (steps_) steps_->SetTime(record.time_ns);
      if (csv_) {
        csv_->SetDeliveryTime(start + std::chrono::floor<std::chrono::system_clock::duration>(
                                          std::chrono::nanoseconds(record.time_ns)));
      }
      if (!Feed(record.bytes) || (out_.size() >= kFlushSize && !Flush())) {
        result = Result::kOutputFailed;
        break;
      }
    }
    // A frame the capture leaves unfinished is completed by a later raw input without a time.
    writer_.SetTime(std::nullopt);
    if (steps_) steps_->SetTime(std::nullopt);
    if (csv_) csv_->SetDeliveryTime(std::nullopt);
    if (result == Result::kDone && !Flush()) result = Result::kOutputFailed;
    return result;
  }

  // Feeds bytes read ahead of Decode (the start of an input, to tell what it is).
  bool FeedAhead(std::span<const std::uint8_t> bytes) { return Feed(bytes); }

  // Bytes are missing from the stream here: drop a frame in progress and a half-seen header.
  void SkipGap() { receiver_.ResetReceiver(); }

  // Adds the --stats object to the output, or writes the last CSV rows, once every input has
  // been read. False, with errno set, when the CSV rows could not be written.
  bool Finish() {
    if (stats_) stats_->AppendJson(out_);
    if (steps_) steps_->Finish();
    if (csv_) {
      csv_->Finish();
      return !CsvWriteFailed();
    }
    return true;
  }

  // Writes and forgets the collected lines (and CSV rows); false, with errno set, on a write
  // error.
  bool Flush() {
    if (csv_) {
      csv_->Flush();
      if (CsvWriteFailed()) return false;
    }
    const bool ok = WriteAll(kStdout, out_);
    out_.clear();
    return ok;
  }

 private:
  // Feeds one piece of the stream; false, with errno set, when CSV rows could not be written.
  bool Feed(std::span<const std::uint8_t> bytes) {
    if (stats_) stats_->OnBytes(bytes.size());
    if (steps_) steps_->OnBytes(bytes.size());
    if (csv_) csv_->OnBytes(bytes.size());
    receiver_.Feed(bytes);
    return !CsvWriteFailed();
  }

  bool CsvWriteFailed() const {
    if (!csv_ || !csv_->write_failed()) return false;
    errno = csv_->write_errno();
    return true;
  }

  std::string out_;
  EventLines writer_;
  std::optional<CaptureStats> stats_;
  std::optional<StepLines> steps_;
  bool line_given_;
  bool stats_line_taken_ = false;
  CsvCapture* csv_;
  std::optional<TimePoint> start_;
  link::FrameReceiver receiver_;
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kReadSize);
};

int OutputFailed() {
  // A reader that went away (tarvel-decode big.bin | head) is an ordinary end, not worth a
  // message; the status still tells a script that the output is incomplete.
  if (errno != EPIPE) Complain("standard output", std::strerror(errno));
  return kExitOutputFailed;
}

int UsageError(std::string_view what, std::string_view why) {
  Complain(what, why);
  WriteAll(kStderr, Usage());
  return kExitUsage;
}

// Reads up to `size` bytes, fewer only at the end of the input; false, with errno set, when
// reading fails.
bool ReadHead(int fd, std::uint8_t* data, std::size_t size, std::size_t* got) {
  *got = 0;
  while (*got < size) {
    const ssize_t n = read(fd, data + *got, size - *got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    *got += static_cast<std::size_t>(n);
  }
  return true;
}

Decoder::Result RefuseCaptureOnStdin() {
  // capture::Reader seeks (the index, the footer); a pipe cannot.
  Complain("standard input", "is a capture file; give it by name");
  return Decoder::Result::kInputFailed;
}

// Standard input read whole ahead of decoding, for the default start of --csv.
struct StdinSpool {
  bool read = false;  // holds standard input (which is then at its end)
  std::vector<std::uint8_t> bytes;
  int error = 0;  // errno of a failed read, after `bytes`
};

void ReadAll(int fd, StdinSpool& spool) {
  spool.read = true;
  std::vector<std::uint8_t> buffer(kReadSize);
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      spool.error = errno;
      return;
    }
    if (n == 0) return;
    spool.bytes.insert(spool.bytes.end(), buffer.begin(), buffer.begin() + n);
  }
}

bool IsCaptureFile(const std::filesystem::path& path) {
  std::uint8_t head[capture::kMagic.size()] = {};
  std::ifstream file(path, std::ios::binary);
  file.read(reinterpret_cast<char*>(head), sizeof head);
  return capture::IsCapture(std::span(head, static_cast<std::size_t>(file.gcount())));
}

// The start of the capture when --start is not given: its end (the last input's modification
// time, or the moment standard input ended) minus the time all the inputs take on the line.
// An input that cannot be measured counts no bytes; decoding reports it.
TimePoint DefaultStart(const std::vector<std::string_view>& inputs,
                       const serial::LineSettings& line, StdinSpool& spool) {
  namespace fs = std::filesystem;
  std::uint64_t bytes = 0;
  TimePoint end = std::chrono::system_clock::now();
  for (const std::string_view input : inputs) {
    if (input == "-") {
      if (!spool.read) {
        ReadAll(kStdin, spool);
        bytes += spool.bytes.size();
      }
      end = std::chrono::system_clock::now();
      continue;
    }
    const fs::path path = FilePath(input);
    if (IsCaptureFile(path)) continue;  // its rows take its own times
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec) bytes += size;
    const fs::file_time_type modified = fs::last_write_time(path, ec);
    end = ec ? std::chrono::system_clock::now()
             : std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                   std::chrono::file_clock::to_sys(modified));
  }
  return CaptureStart(end, bytes, line);
}

int Run(int argc, char** argv) {
  UsageProblem problem;
  const std::optional<Options> parsed =
      ParseOptions(std::vector<std::string_view>(argv + 1, argv + argc), problem);
  if (!parsed) return UsageError(problem.what, problem.why);
  if (parsed->help) return WriteAll(kStdout, Usage()) ? kExitOk : OutputFailed();
  if (parsed->version) {
    return WriteAll(kStdout, "tarvel-decode " TARVEL_VERSION "\n") ? kExitOk : OutputFailed();
  }
  const std::vector<std::string_view>& inputs = parsed->inputs;
  const std::optional<std::int16_t>& csv_kind = parsed->csv_kind;
  const std::optional<TimePoint>& start = parsed->start;
  const serial::LineSettings& line = parsed->line;
  std::optional<serial::LineSettings> stats_line;
  if (parsed->stats) stats_line = line;

    // Write errors come back as EPIPE instead of killing the process, so they are reported
    // through the exit status like any other output failure. (Windows has no such signal.)
#ifdef SIGPIPE
  signal(SIGPIPE, SIG_IGN);
#endif
  UseBinaryStreams();

  StdinSpool spool;
  std::optional<CsvCapture> csv;
  if (csv_kind) {
    // The recorder collects its rows itself; a second buffer in the stream would only copy
    // them again and hide a failed write until later.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    csv.emplace(*csv_kind, line, start ? *start : DefaultStart(inputs, line, spool));
  }

  Decoder decoder(stats_line, parsed->line_given, csv ? &*csv : nullptr, start, *parsed);
  if (csv && csv->write_failed()) {  // the title lines could not be written
    errno = csv->write_errno();
    return OutputFailed();
  }
  int status = kExitOk;
  for (const std::string_view input : inputs) {
    const bool is_stdin = input == "-";
    Decoder::Result result;
    if (is_stdin && spool.read && capture::IsCapture(spool.bytes)) {
      result = RefuseCaptureOnStdin();
      spool.bytes = {};
    } else if (is_stdin && spool.read) {
      // Read already; a second "-" finds standard input at its end, as it would unspooled.
      result = decoder.DecodeBytes(spool.bytes);
      spool.bytes = {};
      if (result == Decoder::Result::kDone && spool.error != 0) {
        Complain("standard input", std::strerror(spool.error));
        spool.error = 0;
        result = Decoder::Result::kInputFailed;
      }
    } else {
      const std::string path(input);
      const int fd = is_stdin ? kStdin : OpenForReading(path.c_str());
      if (fd < 0) {
        Complain(input, std::strerror(errno));
        decoder.SkipGap();
        status = kExitInputFailed;
        continue;
      }
      const std::string_view name = is_stdin ? "standard input" : input;
      // The first bytes tell a capture from raw bytes; raw, they are the stream's next bytes.
      std::uint8_t head[capture::kMagic.size()];
      std::size_t got = 0;
      if (!ReadHead(fd, head, sizeof head, &got)) {
        Complain(name, std::strerror(errno));
        result = Decoder::Result::kInputFailed;
      } else if (capture::IsCapture(std::span(head, got))) {
        result = is_stdin ? RefuseCaptureOnStdin() : decoder.DecodeCapture(FilePath(path), name);
      } else {
        result = decoder.FeedAhead(std::span(head, got)) ? decoder.Decode(fd, name)
                                                         : Decoder::Result::kOutputFailed;
      }
      if (!is_stdin) close(fd);
    }
    if (result == Decoder::Result::kOutputFailed) return OutputFailed();
    if (result == Decoder::Result::kInputFailed) {
      decoder.SkipGap();
      status = kExitInputFailed;
    }
  }
  if (!decoder.Finish()) return OutputFailed();
  if (!decoder.Flush()) return OutputFailed();
  return status;
}

}  // namespace
}  // namespace tarvel::decodetool

int main(int argc, char** argv) {
  return tarvel::decodetool::Run(argc, argv);
}
