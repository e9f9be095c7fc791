#include "station/link_session.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <variant>

#include "link/decoders.h"
#include "platform/serial_port.h"

namespace tarvel::station {
namespace {

Nanos SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

LinkSession::LinkSession(platform::SerialPort& port, LinkHealth& health, Clock clock,
                         QObject* parent)
    : QObject(parent), port_(port), health_(health), clock_(std::move(clock)) {
  if (!clock_) clock_ = SteadyNow;
  connect(&port_, &platform::SerialPort::bytesReceived, this, &LinkSession::Receive);
  connect(&port_, &platform::SerialPort::overflow, this, &LinkSession::OnOverflow);
  connect(&port_, &platform::SerialPort::deviceLost, this, &LinkSession::OnDeviceLost);
}

void LinkSession::Receive(const QByteArray& bytes) {
  const std::span<const platform::CapturedStretch> captured = port_.captured_times();
  if (in_receive_) {  // a sink ran the event loop: keep the order, handle these afterwards
    pending_.push_back({bytes, {captured.begin(), captured.end()}});
    return;
  }
  in_receive_ = true;
  emit bytesArriving();
  Feed(bytes, captured);
  while (!pending_.empty()) {
    const Pending next = std::move(pending_.front());
    pending_.pop_front();
    Feed(next.bytes, next.captured);
  }
  in_receive_ = false;
}

void LinkSession::Feed(const QByteArray& bytes,
                       std::span<const platform::CapturedStretch> captured) {
  delivery_time_ = clock_();
  delivery_captured_.assign(captured.begin(), captured.end());
  delivery_size_ = static_cast<std::size_t>(bytes.size());
  const serial::LineSettings line = port_.LineInUse();
  byte_ns_ = line.BitsPerCharacter() * 1e9 / line.baud;
  if (!catching_up_)
    health_.OnBytesReceived(static_cast<std::size_t>(bytes.size()), delivery_time_);
  receiver_.Feed({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size())});
}

// A replay's frame is the capture's at the time of the record its last byte came in; the
// line's, at its delivery's arrival, as a recording stamps the delivery.
void LinkSession::StampFrame() {
  if (delivery_captured_.empty()) {
    frame_times_.Next(delivery_time_, false);
    return;
  }
  const std::size_t last_byte = delivery_size_ - 1 - receiver_.bytes_after_event();
  const auto stretch = std::upper_bound(
      delivery_captured_.begin(), delivery_captured_.end(), last_byte,
      [](std::size_t byte, const platform::CapturedStretch& s) { return byte < s.end; });
  frame_times_.Next(
      stretch != delivery_captured_.end() ? stretch->time_ns : delivery_captured_.back().time_ns,
      true);
}

Nanos LinkSession::EventTime() const {
  // The delivery came when its last byte had arrived; earlier bytes came one character time
  // apart before it.
  return delivery_time_ - static_cast<Nanos>(byte_ns_ * receiver_.bytes_after_event());
}

void LinkSession::OnGoodFrame(link::FrameView frame) {
  StampFrame();
  const bool ends_quiet_spell = !catching_up_ && health_.OnFrame(frame, EventTime());
  const bool gap_marked = std::exchange(gaps_seen_[frame.type()], gaps_marked_) != gaps_marked_;
  frame_after_gap_ = ends_quiet_spell || gap_marked;
  frame_ = frame;
  emit frameReceived(frame.type());
  const Delivery how = catching_up_ ? Delivery::kCatchUp : Delivery::kLive;
  std::visit(Overloaded{
                 [](const link::UnknownFrame&) {},  // counted, nobody else's business
                 [](const link::ShortFrame&) {},
                 [&](const link::ImuReport& r) { emit imuFrame(r, how); },
                 [&](const link::MotionReport& r) { emit motionFrame(r, how); },
                 [&](const link::PwmInReport& r) { emit pwmInFrame(r, how); },
                 [&](const link::PwmOutReport& r) { emit pwmOutFrame(r, how); },
                 [&](const link::TrackReport& r) { emit trackFrame(r, how); },
                 [&](const link::PidReport& r) { emit pidFrame(r, how); },
                 [&](const link::GpsReport& r) { emit gpsFrame(r, how); },
                 [&](const link::TargetReport& r) { emit targetFrame(r, how); },
                 [&](const link::StatusReport& r) { emit statusFrame(r, how); },
                 [&](const link::MagRangeReport& r) { emit magRangeFrame(r, how); },
                 [&](const link::FlowReport& r) { emit flowFrame(r, how); },
             },
             link::DecodeFrame(frame));
  frame_ = link::FrameView({});
}

void LinkSession::OnChecksumError() {
  if (catching_up_) return;
  health_.OnChecksumError();
  emit checksumError();
}

void LinkSession::OnHeaderMissing() {
  if (catching_up_) return;
  health_.OnHeaderMissing();
  emit headerMissing();
}

void LinkSession::OnOverflow() {
  // The receive state is kept: a frame in progress goes on with later bytes and, since bytes
  // were lost, ends with a checksum error or at the next header.
  port_.DiscardBuffers();
  health_.OnOverflow();
  emit overflowed();
}

void LinkSession::OnDeviceLost(const QString& reason) {
  health_.OnDeviceLost();
  emit deviceLost(reason);
  ClosePort();
}

void LinkSession::ClosePort() {
  port_.Close();  // nothing happens if it is closed already (a lost device is)
  port_open_requested = false;
  receiver_.ResetReceiver();
  MarkGap();
  emit portClosed();
}

}  // namespace tarvel::station
