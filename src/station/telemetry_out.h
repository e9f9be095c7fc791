#pragma once
// TelemetryOut: live telemetry for other programs. The station has the serial port to itself,
// so a plotting or logging program or a script watches the board through it: while the user's
// choice says so, every good frame the link session takes from the line is sent as one UDP
// datagram to the chosen address, one JSON line (docs/telemetry.md): tarvel-decode's line of
// that frame (decode_json) with the receive time added as its last member, "received_ns".
//
// Contract:
//  - The choice (on, address, port) is the user's, kept in the user's settings
//    (telemetry/send, telemetry/address, telemetry/port; off and 127.0.0.1:9870 by default),
//    read when the sender is made and stored by Set(), the port settings' "确定".
//  - Sending never waits: a datagram the system does not take at once is dropped and counted
//    in LinkHealth (telemetry_dropped, beside telemetry_sent), which "链路状态" shows.
//  - A choice that cannot send (not an IP address, a port outside 1 to 65535, no socket) is
//    said in one line of the message log and nothing is sent until the next choice: by Set()
//    at once, and for a choice read from the settings with the first frame (the message log
//    is not shown yet when the sender is made).
//  - Frames a replay delivers again while catching up are not sent again: they were sent
//    when they first came.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/udp_socket.h"

class QSettings;

namespace tarvel::station {

class LinkHealth;
class LinkSession;
class MessageLog;

struct TelemetryChoice {
  bool send = false;
  QString address = QStringLiteral("127.0.0.1");
  QString port = QStringLiteral("9870");  // as typed: the check says what is wrong with it

  bool operator==(const TelemetryChoice&) const = default;
};

class TelemetryOut : public QObject {
  Q_OBJECT

 public:
  // Nanoseconds since 1970-01-01 00:00 UTC; tests pass their own.
  using WallClock = std::function<std::int64_t()>;

  // The session, health and log must outlive the sender; `settings` may be null (nothing is
  // read or stored). An empty clock means the system's; a null socket a real one.
  TelemetryOut(LinkSession& session, LinkHealth& health, MessageLog& log, QSettings* settings,
               WallClock clock = {}, std::unique_ptr<platform::UdpSocket> socket = {},
               QObject* parent = nullptr);
  ~TelemetryOut() override;

  const TelemetryChoice& choice() const { return choice_; }
  // Stores the choice and puts it in force, saying in the log what it does.
  void Set(const TelemetryChoice& choice);
  // Whether frames are being sent now.
  bool sending() const { return socket_->is_open(); }

 private:
  // Puts the choice in force; the reason it cannot send, or empty.
  QString Apply();
  void OnFrame();

  LinkSession& session_;
  LinkHealth& health_;
  MessageLog& log_;
  QSettings* settings_;
  WallClock clock_;
  std::unique_ptr<platform::UdpSocket> socket_;
  TelemetryChoice choice_;
  QString untold_problem_;  // a stored choice's problem, said with the first frame
  std::string line_;        // the datagram being built, kept to spare an allocation a frame
};

}  // namespace tarvel::station
