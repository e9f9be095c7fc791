#pragma once
// RawCapture: what crossed the serial line, kept for the user. The received and sent bytes of
// the last ten minutes are always kept in memory (a ring bounded by ten minutes at the line
// rate) and can be saved as a capture; a recording writes every delivery to a capture file for
// as long as the user wants, on disk at least once a second.
//
// Only the line to a board is kept: while the station's port plays a replay (IsReplay()), its
// bytes are not what crossed the line and neither the history nor a recording takes them.
//
// The ring is sized for the line in force at each delivery (the port may be opened, or its
// settings changed, at any time after the station is made): a faster line makes it grow at
// once, keeping what it holds; after a slower one it shrinks once what it holds fits, so
// nothing inside the ten minutes is dropped for the change.

#include <QObject>
#include <QString>
#include <filesystem>
#include <span>
#include <string>

#include "capture/capture_file.h"
#include "capture/history_ring.h"
#include "platform/timer.h"
#include "serial/line_settings.h"

namespace tarvel::platform {
class SerialPort;
}

namespace tarvel::station {

class LinkSession;

class RawCapture : public QObject {
  Q_OBJECT

 public:
  // Listens to the session's port; the session's clock stamps the records.
  explicit RawCapture(LinkSession& session, QObject* parent = nullptr);
  ~RawCapture() override;

  // Bytes that went out to the board (the command sender reports them).
  void OnSent(std::span<const std::uint8_t> bytes);

  // The reasons are the system's, in the user's words (UTF-8: format::SystemErrorText).
  // Saves the history as a capture, as a whole file (fileio::SaveWholeFile); false, with the
  // reason, when the file cannot be written (and then no part of it is left behind, and a file
  // that was there stays as it was).
  bool SaveHistory(const std::filesystem::path& path, std::string* error);
  // Starts recording into `path`; false, with the system's reason, when the file cannot be
  // created or its header written, and then nothing records.
  bool StartRecording(const std::filesystem::path& path, std::string* error);
  // Ends the recording; false, with the reason, when a write failed on the way.
  bool StopRecording(std::string* error);
  bool recording() const { return recorder_.is_open(); }

  const capture::HistoryRing& history() const { return history_; }
  // The ring's size for ten minutes of `line` at its full rate.
  static std::size_t HistoryBound(const serial::LineSettings& line);

  // Writes what the recording collected (the flush timer calls it at least once a second).
  void FlushRecording();
  const platform::Timer& flush_timer() const { return flush_; }

 signals:
  void recordingFailed(const QString& reason);  // once per recording, the first failed write

 private:
  void OnReceived(const QByteArray& bytes);
  void Add(capture::Direction direction, std::span<const std::uint8_t> bytes);
  capture::Header HeaderNow(std::int64_t start_ns) const;
  void FitHistoryToLine();

  LinkSession& session_;
  platform::SerialPort& port_;
  serial::LineSettings history_line_;  // the line the ring was last fitted to
  std::size_t history_bound_;          // its bound
  capture::HistoryRing history_;
  capture::Writer recorder_;
  std::int64_t recording_start_ns_ = 0;
  bool failure_told_ = false;
  platform::Timer flush_{1000};
};

}  // namespace tarvel::station
