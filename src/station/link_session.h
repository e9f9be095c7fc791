#pragma once
// LinkSession: the one receive path of the station. It owns the frame receiver, takes every
// byte the serial port delivers, decodes each good frame once and hands the report to whoever
// connected to the signal of its kind (the sinks: the station's records, the main window's
// read-outs, the console). Receiver trouble, overflows and device loss go out the same way, so
// the message log is just another listener. Every event is also counted in LinkHealth.
//
// Contract:
//  - Bytes are handled in arrival order, each delivery completely before the next. A delivery
//    that arrives while one is being handled (a sink ran a nested event loop) is queued and
//    handled right after it, never interleaved.
//  - For each good frame: frameReceived(type) first, then exactly one report signal when the
//    TYPE has a decoder and the payload is long enough. A short frame or an unknown TYPE
//    reaches nobody but the counters.
//  - Every report signal says how the frame came (Delivery): live from the line, or again
//    while a replay that went back catches up. A sink that counts or records takes the
//    Delivery and leaves catch-up frames alone; a display takes every frame and may ignore it.
//  - ClosePort() is the only way the station closes the port (the connect switch, the close
//    operation, device loss): the port is closed if open, port_open_requested cleared, a
//    frame in progress dropped, and portClosed() emitted (the status report is due).
//  - Sinks are connected with a context object, so a window that goes away stops receiving.
//  - While a frame's signals run, frame_after_gap() tells whether the stream had a gap before
//    it: its TYPE had gone quiet (LinkHealth's staleness), or a gap was marked (the port was
//    closed, reopened, or a replay jumped) since the last frame of its TYPE. Plots break their
//    curves there.
//  - While a frame's signals run, frame_time_s() is the time displays stamp it with
//    (stream_times.h): its delivery's arrival on the session clock, or for a replay the time
//    the record that completed it was captured (SerialPort::captured_times), on one scale
//    that never goes back.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "link/frame_receiver.h"
#include "link/reports.h"
#include "platform/serial_port.h"
#include "station/link_health.h"
#include "station/stream_times.h"

namespace tarvel::station {

// How a report reached the sinks.
enum class Delivery {
  kLive,     // from the line, now
  kCatchUp,  // again: a replay that went back delivers at once what it had delivered before
};

class LinkSession : public QObject, private link::FrameEvents {
  Q_OBJECT

 public:
  // Nanoseconds on a monotonic scale; tests and benchmarks pass their own.
  using Clock = std::function<Nanos()>;

  // `port` and `health` must outlive the session. An empty clock means the steady clock.
  LinkSession(platform::SerialPort& port, LinkHealth& health, Clock clock = {},
              QObject* parent = nullptr);

  platform::SerialPort& port() const { return port_; }
  Nanos Now() const { return clock_(); }

  // The receive event: every byte of `bytes`, in order (the port's bytesReceived).
  void Receive(const QByteArray& bytes);

  // Drops a frame in progress and a half-seen header.
  void ResetReceiver() { receiver_.ResetReceiver(); }
  // Starts the missing-header count from zero (start-up).
  void ResetHeaderWatchdog() { receiver_.ResetHeaderWatchdog(); }
  const link::FrameReceiver& receiver() const { return receiver_; }

  void ClosePort();

  // The stream has a gap here, for every TYPE: a reconnect or a replay jump (ClosePort marks
  // its own).
  void MarkGap() { ++gaps_marked_; }
  // The stream starts again from an earlier point (a replay sought, or stepped back): drops a
  // frame in progress, marks a gap, and says so (rewound), so a display that keeps what it
  // measured on the way (the console's step figures) can start again from there.
  void Rewind() {
    ResetReceiver();
    MarkGap();
    emit rewound();
  }
  // Whether the frame whose signals are running is the first of its TYPE after a gap.
  bool frame_after_gap() const { return frame_after_gap_; }
  // The stamp of the frame whose signals are running, in seconds (after them, the last
  // frame's; 0 before any): a plot clock that stamps each frame as the session took it.
  double frame_time_s() const { return static_cast<double>(frame_times_.last()) * 1e-9; }
  // The bytes of the frame whose signals are running (LEN to SUM), for a sink that passes the
  // frame on as it came (the telemetry); empty outside them. Valid only while they run.
  link::FrameView frame() const { return frame_; }

  // Catching up: a replay that went back delivers again, at once, what it had delivered before
  // (docs/architecture.md, "Raw captures and replays"). Frames still reach every sink, marked
  // Delivery::kCatchUp, so the displays end up as if played to there, but they were counted
  // when they first came: the health counts nothing, receiver trouble is not reported again,
  // and the sinks that count or record (the frame-rate read-out, the CSV recorder, the
  // calibration's samples) skip them.
  void SetCatchingUp(bool on) { catching_up_ = on; }
  bool catching_up() const { return catching_up_; }

  // Set when the user asked for the port to be opened, cleared by ClosePort(): tells the
  // status report whether a closed port is a failure or the normal state.
  bool port_open_requested = false;

 signals:
  void bytesArriving();                   // a delivery is about to be handled
  void rewound();                         // Rewind(): what came before is played again
  void frameReceived(std::uint8_t type);  // every good frame, before its report
  void imuFrame(const link::ImuReport& report, tarvel::station::Delivery delivery);
  void motionFrame(const link::MotionReport& report, tarvel::station::Delivery delivery);
  void pwmInFrame(const link::PwmInReport& report, tarvel::station::Delivery delivery);
  void pwmOutFrame(const link::PwmOutReport& report, tarvel::station::Delivery delivery);
  void trackFrame(const link::TrackReport& report, tarvel::station::Delivery delivery);
  void pidFrame(const link::PidReport& report, tarvel::station::Delivery delivery);
  void gpsFrame(const link::GpsReport& report, tarvel::station::Delivery delivery);
  void targetFrame(const link::TargetReport& report, tarvel::station::Delivery delivery);
  void statusFrame(const link::StatusReport& report, tarvel::station::Delivery delivery);
  void magRangeFrame(const link::MagRangeReport& report, tarvel::station::Delivery delivery);
  void flowFrame(const link::FlowReport& report, tarvel::station::Delivery delivery);
  void checksumError();
  void headerMissing();
  void overflowed();                       // both directions' buffers were discarded
  void deviceLost(const QString& reason);  // the port is closed already; portClosed follows
  void portClosed();

 private:
  void OnGoodFrame(link::FrameView frame) override;
  void OnChecksumError() override;
  void OnHeaderMissing() override;
  void Feed(const QByteArray& bytes, std::span<const platform::CapturedStretch> captured);
  void OnOverflow();
  void OnDeviceLost(const QString& reason);
  // When the byte that caused the receiver's current event reached the line.
  Nanos EventTime() const;
  void StampFrame();

  platform::SerialPort& port_;
  LinkHealth& health_;
  Clock clock_;
  link::FrameReceiver receiver_{*this};
  bool in_receive_ = false;  // a delivery is being handled
  bool catching_up_ = false;
  struct Pending {
    QByteArray bytes;
    std::vector<platform::CapturedStretch> captured;
  };
  std::deque<Pending> pending_;  // deliveries that came while one was
  Nanos delivery_time_ = 0;      // when the delivery being handled arrived
  // When the bytes of the delivery being handled were captured (a replay's), and its size;
  // a copy, as a sink may run the event loop while the port's own list changes.
  std::vector<platform::CapturedStretch> delivery_captured_;
  std::size_t delivery_size_ = 0;
  StreamTimes frame_times_;
  double byte_ns_ = 0;  // time one character takes on the line
  std::uint64_t gaps_marked_ = 0;
  std::array<std::uint64_t, 256> gaps_seen_{};  // per TYPE: gaps_marked_ at its last frame
  bool frame_after_gap_ = false;
  link::FrameView frame_{{}};
};

}  // namespace tarvel::station
