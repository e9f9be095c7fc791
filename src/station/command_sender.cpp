/*
 * Sends command frames over the session's serial port. Send and SendLogged both go through Write,
 * which refuses when the port is closed (PortOpenForCommand emits notSent) or replaying, and
 * otherwise writes the frame, records its bytes in the link health at the session's clock and
 * emits wrote. SendLogged then logs the frame with HexText, and both end with sent().
 */
#include "station/command_sender.h"

#include "platform/serial_port.h"

namespace tarvel::station {

CommandSender::CommandSender(LinkSession& session, LinkHealth& health, MessageLog& log,
                             QObject* parent)
    : QObject(parent), session_(session), health_(health), log_(log) {}

bool CommandSender::Write(std::span<const std::uint8_t> frame) {
  platform::SerialPort& port = session_.port();
  if (!PortOpenForCommand()) return false;
  if (port.IsReplay()) {
    port.Write(frame);  // refused, and the replay says so
    return false;
  }
  port.Write(frame);
  // Only frames written to a live port reach the transmit figures; closed ports and replays return
  // before this.
  health_.OnBytesSent(frame.size(), session_.Now());
  emit wrote(QByteArray(reinterpret_cast<const char*>(frame.data()),
                        static_cast<qsizetype>(frame.size())));
  return true;
}

QString CommandSender::NotSentText() {
  return QStringLiteral("串口未打开，命令未发送");
}

bool CommandSender::PortOpenForCommand() {
  if (session_.port().IsOpen()) return true;
  emit notSent();
  return false;
}

bool CommandSender::Send(std::span<const std::uint8_t> frame) {
  if (!Write(frame)) return false;
  emit sent();
  return true;
}

bool CommandSender::SendLogged(std::span<const std::uint8_t> frame, const QString& what) {
  if (!Write(frame)) return false;
  log_.Post(what + QStringLiteral(" 命令已经发送！"));
  log_.Post(QStringLiteral("命令格式(HEX): ") + HexText(frame));
  emit sent();
  return true;
}

QString CommandSender::HexText(std::span<const std::uint8_t> frame) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  QString text;
  text.reserve(static_cast<qsizetype>(frame.size() * 3));
  for (std::uint8_t b : frame) {
    // A space goes before every byte but the first, so the text has no trailing separator.
    if (!text.isEmpty()) text += QLatin1Char(' ');
    // High nibble then low: 0xE4 is 228, 228 >> 4 = 14 gives 'E' and 228 & 15 = 4 gives '4'.
    text += QLatin1Char(kDigits[b >> 4]);
    text += QLatin1Char(kDigits[b & 0x0F]);
  }
  return text;
}

}  // namespace tarvel::station
