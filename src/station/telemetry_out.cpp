/*
 * Forwards each frame the link session receives to a UDP address as one JSON line with a
 * wall-clock receive time appended, but only while the socket is open. The constructor reads the
 * choice from the settings and puts it in force through Apply, which closes and reopens the
 * socket. If that first Apply fails, the problem is kept in untold_problem_ and posted with the
 * first frame rather than at construction. Set stores, applies and logs a new choice at once.
 * OnFrame reuses one string buffer and reports each send or drop to LinkHealth.
 */
#include "station/telemetry_out.h"

#include <QSettings>
#include <chrono>

#include "decode_json/json_lines.h"
#include "format/system_error.h"
#include "station/link_health.h"
#include "station/link_session.h"
#include "station/message_log.h"

namespace tarvel::station {
namespace {

std::int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

const QString kSendKey = QStringLiteral("telemetry/send");
const QString kAddressKey = QStringLiteral("telemetry/address");
const QString kPortKey = QStringLiteral("telemetry/port");

}  // namespace

TelemetryOut::TelemetryOut(LinkSession& session, LinkHealth& health, MessageLog& log,
                           QSettings* settings, WallClock clock,
                           std::unique_ptr<platform::UdpSocket> socket, QObject* parent)
    : QObject(parent),
      session_(session),
      health_(health),
      log_(log),
      settings_(settings),
      clock_(clock ? std::move(clock) : WallClock(SystemNow)),
      socket_(socket ? std::move(socket) : std::make_unique<platform::UdpSocket>()) {
  if (settings_) {
    const TelemetryChoice defaults;
    // Keys missing from the settings fall back to a default-constructed TelemetryChoice, so a
    // first run starts with sending off.
    choice_.send = settings_->value(kSendKey, defaults.send).toBool();
    choice_.address = settings_->value(kAddressKey, defaults.address).toString();
    choice_.port = settings_->value(kPortKey, defaults.port).toString();
  }
  untold_problem_ = Apply();
  connect(&session_, &LinkSession::frameReceived, this, &TelemetryOut::OnFrame);
}

TelemetryOut::~TelemetryOut() = default;

QString TelemetryOut::Apply() {
  // Closing first means that any early return below leaves sending() false, since sending() is
  // just socket_->is_open().
  socket_->Close();
  // A choice that is off is not a problem, so it returns empty and Set logs only whether sending
  // stopped.
  if (!choice_.send) return {};
  const QString where = choice_.address + QStringLiteral(":") + choice_.port;
  platform::UdpEndpoint to;
  switch (platform::ParseEndpoint(choice_.address.toStdString(), choice_.port.toStdString(), &to)) {
    case platform::EndpointProblem::kNotAnIpAddress:
      return QStringLiteral("遥测(UDP)未发送: “%1”不是IP地址").arg(choice_.address);
    case platform::EndpointProblem::kPortOutOfRange:
      return QStringLiteral("遥测(UDP)未发送: 端口“%1”不在1到65535之间").arg(choice_.port);
    case platform::EndpointProblem::kNone: break;
  }
  // The address and port parsed, so the only failure left is the system refusing to open the
  // socket, reported with its text.
  if (const std::error_code why = socket_->Open(to)) {
    return QStringLiteral("遥测(UDP)未发送: %1 无法打开 原因: %2")
        .arg(where, QString::fromStdString(format::SystemErrorText(why)));
  }
  return {};
}

void TelemetryOut::Set(const TelemetryChoice& choice) {
  // This must be read before Apply closes the socket, or turning sending off could not be told
  // apart from it having been off.
  const bool was_sending = sending();
  choice_ = choice;
  if (settings_) {
    settings_->setValue(kSendKey, choice_.send);
    settings_->setValue(kAddressKey, choice_.address);
    settings_->setValue(kPortKey, choice_.port);
  }
  // A new choice is logged here and now, so the stored choice's problem must not also surface with
  // the next frame.
  untold_problem_.clear();
  // Exactly one line is logged: the problem, the new destination, or that sending stopped; off to
  // off logs nothing.
  if (const QString problem = Apply(); !problem.isEmpty()) {
    log_.Post(problem);
  } else if (sending()) {
    log_.Post(QStringLiteral("遥测(UDP)发送到 %1:%2").arg(choice_.address, choice_.port));
  } else if (was_sending) {
    log_.Post(QStringLiteral("遥测(UDP)已关闭"));
  }
}

void TelemetryOut::OnFrame() {
  if (!sending()) {
    // std::exchange posts the problem once and empties it, so later frames while not sending stay
    // silent.
    if (!untold_problem_.isEmpty()) log_.Post(std::exchange(untold_problem_, QString()));
    return;
  }
  // Frames replayed during catch-up were already sent when they first arrived.
  if (session_.catching_up()) return;
  // The buffer keeps its capacity across frames; clearing empties the text but keeps the
  // allocation.
  line_.clear();
  decode_json::AppendFrameLine(line_, session_.frame());
  decode_json::AppendLastMember(line_, "received_ns", clock_());
  // Send reports whether the datagram was taken; either way the frame is counted, as sent or
  // dropped.
  if (socket_->Send(line_)) {
    health_.OnTelemetrySent();
  } else {
    health_.OnTelemetryDropped();
  }
}

}  // namespace tarvel::station
