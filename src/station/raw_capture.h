#pragma once
// RawCapture: what crossed the serial line, kept for the user. The received and sent bytes of
// the last ten minutes are always kept in memory (a ring bounded by ten minutes at the line
// rate) and can be saved as a capture; a recording writes every delivery to a capture file for
// as long as the user wants, on disk at least once a second.

#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "capture/capture_file.h"
#include "capture/history_ring.h"
#include "platform/timer.h"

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

  // Saves the history as a capture; false, with the reason, when the file cannot be written.
  bool SaveHistory(const std::filesystem::path& path, std::string* error);
  bool StartRecording(const std::filesystem::path& path, std::string* error);
  // Ends the recording; false, with the reason, when a write failed on the way.
  bool StopRecording(std::string* error);
  bool recording() const { return recorder_.is_open(); }

  const capture::HistoryRing& history() const { return *history_; }

 signals:
  void recordingFailed(const QString& reason);  // once per recording, the first failed write

 private:
  void OnReceived(const QByteArray& bytes);
  void Add(capture::Direction direction, std::span<const std::uint8_t> bytes);
  capture::Header HeaderNow(std::int64_t start_ns) const;
  void FitHistoryToLine();

  LinkSession& session_;
  platform::SerialPort& port_;
  std::unique_ptr<capture::HistoryRing> history_;
  double history_rate_ = 0;  // bytes a second the ring was sized for
  capture::Writer recorder_;
  std::int64_t recording_start_ns_ = 0;
  bool failure_told_ = false;
  platform::Timer flush_{1000};
};

}  // namespace tarvel::station
