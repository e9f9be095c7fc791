#pragma once
// RawCapture: what crossed the serial line, kept for the user. The received and sent bytes of
// the last ten minutes are always kept in memory (a ring bounded by ten minutes at the line
// rate) and can be saved as a capture; a recording writes every delivery to a capture file for
// as long as the user wants, on disk at least once a second.
//
// Only the line to a board is kept: while the station's port plays a replay (IsReplay()), its
// bytes are not what crossed the line and neither the history nor a recording takes them.
//
// The loop the tracking samples follow is chosen by a select command, which a capture begun
// later (a recording started after the console chose its loop, a history whose ring no longer
// holds the command) would not hold: the capture's header names the loop in force at its time
// 0 (capture::Header::selected_loop), as the select commands sent on the line left it.
//
// The ring is sized for the line in force at each delivery (the port may be opened, or its
// settings changed, at any time after the station is made): a faster line makes it grow at
// once, keeping what it holds; after a slower one it shrinks once what it holds fits, so
// nothing inside the ten minutes is dropped for the change.

#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "capture/capture_file.h"
#include "capture/history_ring.h"
#include "link/frame_receiver.h"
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
  // The loop the last select command sent on the line chose; empty before any.
  std::optional<int> selected_loop() const { return selected_loop_; }
  // The ring's size for ten minutes of `line` at its full rate.
  static std::size_t HistoryBound(const serial::LineSettings& line);

  // Writes what the recording collected (the flush timer calls it at least once a second).
  void FlushRecording();
  const platform::Timer& flush_timer() const { return flush_; }

 signals:
  void recordingFailed(const QString& reason);  // once per recording, the first failed write

 private:
  // Finds the select commands among the bytes sent.
  class SentFrames final : public link::FrameEvents {
   public:
    explicit SentFrames(RawCapture& capture) : capture_(&capture) {}
    void OnGoodFrame(link::FrameView frame) override;
    void OnChecksumError() override {}
    void OnHeaderMissing() override {}

   private:
    RawCapture* capture_;
  };

  void OnReceived(const QByteArray& bytes);
  // Whether the bytes were kept (they are not while a replay plays).
  bool Add(capture::Direction direction, std::span<const std::uint8_t> bytes);
  capture::Header HeaderNow(std::int64_t start_ns, std::optional<int> selected_loop) const;
  void FitHistoryToLine();
  void Selected(int loop);
  // The loop in force before the oldest record the history holds.
  std::optional<int> LoopAtHistoryStart();

  LinkSession& session_;
  platform::SerialPort& port_;
  serial::LineSettings history_line_;  // the line the ring was last fitted to
  std::size_t history_bound_;          // its bound
  capture::HistoryRing history_;
  capture::Writer recorder_;
  std::int64_t recording_start_ns_ = 0;
  bool failure_told_ = false;
  platform::Timer flush_{1000};

  SentFrames sent_frames_{*this};
  link::FrameReceiver sent_receiver_{sent_frames_};
  std::uint64_t sent_number_ = 0;  // the history's number of the sent record being read
  std::optional<int> selected_loop_;
  // The select commands the history holds, oldest first, with their records' numbers, and the
  // loop in force before the first of them: the loop at any record the ring holds.
  std::deque<std::pair<std::uint64_t, int>> history_selects_;
  std::optional<int> loop_before_history_selects_;
};

}  // namespace tarvel::station
