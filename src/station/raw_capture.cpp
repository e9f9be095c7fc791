/*
 * Keeps the line's bytes in two places: a history ring of every delivery, and a capture file while
 * a recording runs, both stamped with the session's clock. Received bytes come from the port's
 * signal and sent bytes from OnSent, and both go through Add, which drops replayed bytes and
 * refits the ring to the line first. Sent bytes are also run through a frame receiver to catch
 * select commands. Each command is kept with the number of its record, so a saved history or a new
 * recording can name the loop in force at its start.
 */
#include "station/raw_capture.h"

#include <chrono>

#include "fileio/whole_file.h"
#include "format/system_error.h"
#include "link/frame_types.h"
#include "platform/serial_port.h"
#include "station/link_session.h"

namespace tarvel::station {
namespace {
// Deliveries a second the ring leaves room for besides the bytes (records have a header).
constexpr double kDeliveriesPerSecond = 200;

// Why a capture could not be written, in the user's words (UTF-8).
std::string Reason(const capture::Writer& writer) {
  return format::SystemErrorText(writer.system_error());
}
}  // namespace

// The initializers depend on member declaration order: the bound is computed from history_line_,
// and the ring is then sized by that bound.
RawCapture::RawCapture(LinkSession& session, QObject* parent)
    : QObject(parent),
      session_(session),
      port_(session.port()),
      history_line_(port_.line_settings()),
      history_bound_(HistoryBound(history_line_)),
      history_(history_bound_) {
  connect(&port_, &platform::SerialPort::bytesReceived, this, &RawCapture::OnReceived);
  connect(&flush_, &platform::Timer::tick, this, &RawCapture::FlushRecording);
}

RawCapture::~RawCapture() = default;

std::size_t RawCapture::HistoryBound(const serial::LineSettings& line) {
  // The rate is in characters a second; for example, 115200 baud at 10 bits a character gives
  // about 11,520.
  return capture::HistoryRing::CapacityFor(line.baud / line.BitsPerCharacter(),
                                           kDeliveriesPerSecond);
}

void RawCapture::FlushRecording() {
  // A failed flush is reported only once per recording, because StartRecording clears
  // failure_told_.
  if (!recorder_.Flush() && !failure_told_) {
    failure_told_ = true;
    emit recordingFailed(QString::fromStdString(Reason(recorder_)));
  }
}

// Ten minutes at the full rate of the line in force. Growing keeps everything; shrinking waits
// until what the ring holds fits, so a change of line never costs history inside the window.
void RawCapture::FitHistoryToLine() {
  const serial::LineSettings& line = port_.line_settings();
  if (line != history_line_) {
    history_line_ = line;
    history_bound_ = HistoryBound(line);
  }
  // A larger bound grows the ring at once. A smaller one is applied only on a later Add, once the
  // bytes in use fit within it.
  const std::size_t capacity = history_.capacity_bytes();
  if (history_bound_ > capacity ||
      (history_bound_ < capacity && history_.used_bytes() <= history_bound_))
    history_.Resize(history_bound_);
}

bool RawCapture::Add(capture::Direction direction, std::span<const std::uint8_t> bytes) {
  if (port_.IsReplay()) return false;  // a recording played back, not the line
  FitHistoryToLine();
  const std::int64_t now = session_.Now();
  history_.Add(direction, now, bytes);
  if (recorder_.is_open()) recorder_.Append(direction, now - recording_start_ns_, bytes);
  return true;
}

void RawCapture::OnReceived(const QByteArray& bytes) {
  Add(capture::Direction::kReceived,
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                static_cast<std::size_t>(bytes.size())));
}

void RawCapture::OnSent(std::span<const std::uint8_t> bytes) {
  if (!Add(capture::Direction::kSent, bytes)) return;
  // This must be set before Feed, because SentFrames calls Selected from inside Feed, and Selected
  // reads it as the number of the record just added.
  sent_number_ = history_.next_number() - 1;
  sent_receiver_.Feed(bytes);
}

void RawCapture::SentFrames::OnGoodFrame(link::FrameView frame) {
  if (link::IsSelectCommand(frame.type()))
    capture_->Selected(link::SelectCommandLoop(frame.type()));
}

void RawCapture::Selected(int loop) {
  selected_loop_ = loop;
  history_selects_.emplace_back(sent_number_, loop);
  LoopAtHistoryStart();  // forgets the commands the ring no longer holds
}

std::optional<int> RawCapture::LoopAtHistoryStart() {
  // For example, with selects at records 5 and 9 and the ring starting at 7, the select at 5 is
  // dropped and its loop becomes the loop before the history.
  while (!history_selects_.empty() && history_selects_.front().first < history_.first_number()) {
    loop_before_history_selects_ = history_selects_.front().second;
    history_selects_.pop_front();
  }
  return loop_before_history_selects_;
}

capture::Header RawCapture::HeaderNow(std::int64_t start_ns,
                                      std::optional<int> selected_loop) const {
  using namespace std::chrono;
  const std::int64_t wall_now =
      duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  // The header's time 0 on the wall clock is the current wall time minus the time elapsed on the
  // session clock since start_ns.
  return {port_.line_settings().Text(), port_.port().DisplayName(),
          wall_now - (session_.Now() - start_ns), selected_loop};
}

bool RawCapture::SaveHistory(const std::filesystem::path& path, std::string* error) {
  // Old records are expired first, so the start time and the encoded records describe the same
  // span.
  history_.Expire(session_.Now());
  // An empty history uses the current time as its start.
  const std::int64_t start = history_.records() > 0 ? history_.oldest_ns() : session_.Now();
  const capture::Header header = HeaderNow(start, LoopAtHistoryStart());
  const fileio::SaveResult saved = fileio::SaveWholeFile(path, [&](std::FILE* file) {
    capture::Writer writer;
    if (writer.Open(file, header, nullptr)) {
      writer.AppendEncoded(history_.Encoded(start));
      writer.Close();
    }
    // The writer's error is returned so that SaveWholeFile can decide whether to keep the file.
    return writer.system_error();
  });
  if (!saved.ok() && error) *error = saved.reason();
  return saved.ok();
}

bool RawCapture::StartRecording(const std::filesystem::path& path, std::string* error) {
  // Records are appended with times relative to this start, so time 0 of the file is the moment
  // the recording opened.
  recording_start_ns_ = session_.Now();
  if (!recorder_.Open(path, HeaderNow(recording_start_ns_, selected_loop_), nullptr)) {
    if (error) *error = Reason(recorder_);
    return false;
  }
  failure_told_ = false;
  flush_.SetEnabled(true);
  return true;
}

bool RawCapture::StopRecording(std::string* error) {
  flush_.SetEnabled(false);
  if (!recorder_.is_open()) return true;
  if (!recorder_.Close()) {
    if (error) *error = Reason(recorder_);
    return false;
  }
  return true;
}

}  // namespace tarvel::station
