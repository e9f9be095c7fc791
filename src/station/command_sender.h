#pragma once
// CommandSender: the one way a window sends a command frame to the board.
//
// Contract:
//  - A closed port makes every command a no-op: nothing written, nothing logged, no lamp
//    (Send returns false); only notSent() tells, so the main window can say it in its status
//    bar instead of the log.
//  - With the port open the whole frame is written in one call. A write the driver refuses
//    still counts as sent, as the board's own tools have always treated it.
//  - SendLogged() then posts two lines to the message log: "<what> 命令已经发送！" and
//    "命令格式(HEX): A5 5A 04 E0 E4 AA". Every sent frame ends with sent() (the TXD lamp).
//  - A replay of a capture takes no commands: nothing is sent or logged, and the replay says
//    once that it refused them.

#include <QObject>
#include <QString>
#include <cstdint>
#include <span>

#include "station/link_session.h"
#include "station/message_log.h"

namespace tarvel::station {

class CommandSender : public QObject {
  Q_OBJECT

 public:
  // The session's port, health and clock are used; the session and the log must outlive the
  // sender.
  CommandSender(LinkSession& session, LinkHealth& health, MessageLog& log,
                QObject* parent = nullptr);

  bool Send(std::span<const std::uint8_t> frame);
  bool SendLogged(std::span<const std::uint8_t> frame, const QString& what);
  // Whether a command could go out now: the port is open (emits notSent() when it is not), for
  // a window that checks before it builds its frame.
  bool PortOpenForCommand();
  // What a window says after notSent(): "串口未打开，命令未发送".
  static QString NotSentText();

  // "A5 5A 04 E0 E4 AA": the frame as the log shows it.
  static QString HexText(std::span<const std::uint8_t> frame);

 signals:
  void sent();                          // a frame went out (the TXD lamp)
  void wrote(const QByteArray& frame);  // the bytes of a frame written to the port
  void notSent();  // a command was given while the port was closed (not for a replay)

 private:
  bool Write(std::span<const std::uint8_t> frame);

  LinkSession& session_;
  LinkHealth& health_;
  MessageLog& log_;
};

}  // namespace tarvel::station
