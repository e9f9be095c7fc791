#include "log/csv_recorder.h"

#include <cerrno>

#include "format/system_error.h"

namespace tarvel::csvlog {

namespace {
constexpr auto kWriteEvery = std::chrono::seconds(1);
// Collected rows are written at this size even within the second, to bound the memory.
constexpr std::size_t kWriteSize = 64 * 1024;
}  // namespace

CsvRecorder::CsvRecorder(Clock clock) : clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
  pending_.reserve(2 * kWriteSize);
}

CsvRecorder::~CsvRecorder() {
  Stop();
}

bool CsvRecorder::Start(const std::filesystem::path& path, double acc_resolution,
                        double gyro_resolution, std::string* error) {
  Stop();
  std::FILE* file = OpenFile(path, "wb");
  if (!file) {
    if (error) *error = format::SystemErrorText(errno);
    return false;
  }
  // The rows go through our own buffer; the file's would only copy them once more.
  std::setvbuf(file, nullptr, _IONBF, 0);
  // The title and the resolution line reach the disk now or there is no recording: on a disk
  // that is full already the file would otherwise get rows without them once room came back.
  const std::string header = Header(acc_resolution, gyro_resolution);
  errno = 0;
  if (std::fwrite(header.data(), 1, header.size(), file) != header.size() ||
      std::fflush(file) != 0) {
    if (error) *error = format::SystemErrorText(errno != 0 ? errno : EIO);
    std::fclose(file);
    // What was created is removed, as nothing else would; never a device or a pipe.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    return false;
  }
  Begin(file, true);
  return true;
}

void CsvRecorder::Start(std::FILE* file, double acc_resolution, double gyro_resolution) {
  Stop();
  Begin(file, false);
  pending_ = Header(acc_resolution, gyro_resolution);
  Write();
}

std::string CsvRecorder::Header(double acc_resolution, double gyro_resolution) const {
  return EncodeForFile(std::string(TitleLine(writewath)) + "\r\n" +
                       ResolutionLine(acc_resolution, gyro_resolution) + "\r\n");
}

void CsvRecorder::Begin(std::FILE* file, bool owns_file) {
  file_ = file;
  owns_file_ = owns_file;
  failure_reported_ = false;
  torn_row_ = false;
  log_recording = true;
  pending_.clear();
  last_write_ = std::chrono::steady_clock::now();
}

void CsvRecorder::Stop() {
  log_recording = false;
  if (!file_) return;
  Write();
  if (owns_file_) std::fclose(file_);
  file_ = nullptr;
  pending_.clear();
}

void CsvRecorder::OnImu(const link::ImuReport& imu) {
  if (!log_recording || (writewath != kAttitudeRows && writewath != kCombinedRows)) return;
  pending_ += AttitudeColumns(imu);
  pending_ += ',';
  if (writewath == kCombinedRows) {
    pending_ += motion_csv_part;
    pending_ += ',';
  }
  EndRow();
}

void CsvRecorder::OnMotion(const link::MotionReport& motion, bool write_row) {
  if (writewath == kCombinedRows) {
    motion_csv_part = SensorText(motion);
  } else if (writewath == kSensorRows && log_recording && write_row) {
    pending_ += SensorText(motion);
    pending_ += ',';
    EndRow();
  }
}

void CsvRecorder::EndRow() {
  stamper_.Append(clock_(), pending_);
  pending_ += "\r\n";
  if (pending_.size() >= kWriteSize ||
      std::chrono::steady_clock::now() - last_write_ >= kWriteEvery) {
    Write();
  }
}

void CsvRecorder::Flush() {
  if (file_) Write();
}

void CsvRecorder::Write() {
  last_write_ = std::chrono::steady_clock::now();
  if (!file_ || pending_.empty()) return;
  // Flushed too: a buffered stream (one handed to Start open) would report a failure later.
  const fileio::Written result = fileio::WriteAll(file_, pending_);
  if (result.ok()) {
    pending_.clear();
    torn_row_ = false;
    return;
  }
  const std::size_t written = result.bytes;
  const std::string reason = format::SystemErrorText(result.error);
  // What did not fit is dropped: keeping it would grow without bound on a full disk. Only a
  // row the file now ends in the middle of is kept, to be completed first: the rows written
  // once there is room again would otherwise run on from it, one corrupt line.
  if (written > 0) torn_row_ = pending_[written - 1] != '\n';
  const std::size_t row_end = torn_row_ ? pending_.find('\n', written) : std::string::npos;
  if (row_end != std::string::npos) {
    pending_.erase(row_end + 1);
    pending_.erase(0, written);
  } else {
    pending_.clear();
  }
  if (!failure_reported_) {
    failure_reported_ = true;
    if (on_write_failure) on_write_failure(reason);
  }
}

}  // namespace tarvel::csvlog
