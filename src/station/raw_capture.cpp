#include "station/raw_capture.h"

#include <chrono>

#include "platform/serial_port.h"
#include "station/link_session.h"

namespace tarvel::station {
namespace {
// Deliveries a second the ring leaves room for besides the bytes (records have a header).
constexpr double kDeliveriesPerSecond = 200;
}  // namespace

RawCapture::RawCapture(LinkSession& session, QObject* parent)
    : QObject(parent), session_(session), port_(session.port()) {
  FitHistoryToLine();
  connect(&port_, &platform::SerialPort::bytesReceived, this, &RawCapture::OnReceived);
  connect(&flush_, &platform::Timer::tick, this, [this] {
    if (!recorder_.Flush() && !failure_told_) {
      failure_told_ = true;
      emit recordingFailed(QString::fromLocal8Bit(recorder_.error()));
    }
  });
}

RawCapture::~RawCapture() = default;

// Ten minutes at the line's full rate; a faster line gets a larger ring (the history so far
// goes with the old one).
void RawCapture::FitHistoryToLine() {
  const serial::LineSettings& line = port_.line_settings();
  const double rate = line.baud / line.BitsPerCharacter();
  if (history_ && rate <= history_rate_) return;
  history_rate_ = rate;
  history_ = std::make_unique<capture::HistoryRing>(
      capture::HistoryRing::CapacityFor(rate, kDeliveriesPerSecond));
}

void RawCapture::Add(capture::Direction direction, std::span<const std::uint8_t> bytes) {
  const std::int64_t now = session_.Now();
  history_->Add(direction, now, bytes);
  if (recorder_.is_open()) recorder_.Append(direction, now - recording_start_ns_, bytes);
}

void RawCapture::OnReceived(const QByteArray& bytes) {
  Add(capture::Direction::kReceived,
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                static_cast<std::size_t>(bytes.size())));
}

void RawCapture::OnSent(std::span<const std::uint8_t> bytes) {
  Add(capture::Direction::kSent, bytes);
}

capture::Header RawCapture::HeaderNow(std::int64_t start_ns) const {
  using namespace std::chrono;
  const std::int64_t wall_now =
      duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return {port_.line_settings().Text(), port_.port().DisplayName(),
          wall_now - (session_.Now() - start_ns)};
}

bool RawCapture::SaveHistory(const std::filesystem::path& path, std::string* error) {
  history_->Expire(session_.Now());
  const std::int64_t start = history_->records() > 0 ? history_->oldest_ns() : session_.Now();
  capture::Writer writer;
  if (!writer.Open(path, HeaderNow(start), error)) return false;
  writer.AppendEncoded(history_->Encoded(start));
  if (!writer.Close()) {
    if (error) *error = writer.error();
    return false;
  }
  return true;
}

bool RawCapture::StartRecording(const std::filesystem::path& path, std::string* error) {
  FitHistoryToLine();
  recording_start_ns_ = session_.Now();
  if (!recorder_.Open(path, HeaderNow(recording_start_ns_), error)) return false;
  failure_told_ = false;
  flush_.SetEnabled(true);
  return true;
}

bool RawCapture::StopRecording(std::string* error) {
  flush_.SetEnabled(false);
  if (!recorder_.is_open()) return true;
  if (!recorder_.Close()) {
    if (error) *error = recorder_.error();
    return false;
  }
  return true;
}

}  // namespace tarvel::station
