#pragma once
// The CSV recorder: one file, one record kind, rows appended as attitude and sensor frames
// arrive. Rows are collected in memory and reach the disk when a second has passed since the
// last write, when Flush is called (the window does once a second) and when the recording
// ends, so a crash loses at most the last second.
//
// A row that cannot be written (disk full, file gone) is reported once per recording through
// `on_write_failure`; recording goes on trying, so rows flow again once the disk has room. A
// row cut by the failure is completed first, so the file holds whole rows only.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "fileio/file_io.h"
#include "link/reports.h"
#include "log/csv_format.h"

namespace tarvel::csvlog {

class CsvRecorder {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // `clock` stamps the rows (empty: the system clock).
  explicit CsvRecorder(Clock clock = {});
  ~CsvRecorder();
  CsvRecorder(const CsvRecorder&) = delete;
  CsvRecorder& operator=(const CsvRecorder&) = delete;

  std::int16_t writewath = 0;  // record kind of the next or current recording
  bool log_recording = false;  // rows are written only while true
  // The latest sensor values, for combined rows; kept while the kind is 3.
  std::string motion_csv_part{kNoSensorText};

  // Called with the reason the first time a write of this recording fails.
  std::function<void(const std::string& reason)> on_write_failure;

  // Creates (or replaces) `path`, writes the title of `writewath` and the resolution line and
  // starts recording. An earlier file is closed first. False, with the reason, when the file
  // cannot be created or those two lines cannot be written (a full disk): nothing is recording
  // then, and a file made here is removed again.
  bool Start(const std::filesystem::path& path, double acc_resolution, double gyro_resolution,
             std::string* error);
  // Starts recording into `file`, already open for binary writing (tarvel-decode's standard
  // output). Stop leaves it open.
  void Start(std::FILE* file, double acc_resolution, double gyro_resolution);
  // Ends the recording and closes its file (writing what is still collected).
  void Stop();
  bool file_open() const { return file_ != nullptr; }

  // The row steps, after each attitude and each sensor frame. With `write_row` false a sensor
  // frame only becomes the sensor part of the next combined row.
  void OnImu(const link::ImuReport& imu);
  void OnMotion(const link::MotionReport& motion, bool write_row = true);

  // Writes the collected rows to the disk now.
  void Flush();

 private:
  // The title of `writewath` and the resolution line, as the file holds them.
  std::string Header(double acc_resolution, double gyro_resolution) const;
  void Begin(std::FILE* file, bool owns_file);
  void EndRow();
  void Write();

  Clock clock_;
  std::FILE* file_ = nullptr;
  bool owns_file_ = true;  // closed by Stop
  std::string pending_;    // rows not yet handed to the file
  TimeStamper stamper_;
  std::chrono::steady_clock::time_point last_write_{};
  bool failure_reported_ = false;
  bool torn_row_ = false;  // the file ends inside a row that pending_ begins with the rest of
};

// Opens a file by a path that may hold any characters (wide names on Windows).
using fileio::OpenFile;

}  // namespace tarvel::csvlog
