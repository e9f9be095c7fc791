#pragma once
// PortControl: opening and closing the station's serial port, and what the user is told about
// it. The connect switch, the command line, recordings, playbacks, the port settings and the
// replay all open and close the port here; the windows only show its state.
//
// Contract:
//  - Switch() is the connect switch: it opens a closed port, closes an open one, and ends a
//    wait for a lost device instead when one is going on. Every open and close resets the
//    receiver, logs "正在打开端口 ..." or "断开连接 ...", and arms the status report (Timer4,
//    200 ms, one shot; arming it again restarts it, so two quick operations report once).
//  - The status report logs the port and its line with "端口打开成功 ..." for an open port, the
//    failure lines with the system's reason for a port the user asked to open that stayed
//    closed, and "已关闭 <port> 端口" otherwise; only then does the switch show the new state
//    (switch_view()).
//  - Close() closes the port if it is open (and ends a wait), saying so; a closed port stays
//    silent. CloseForSettings() (the port settings are opened) logs the line settings in force
//    and closes without a line of its own (the report that follows says it), telling the
//    status bar why (notice()).
//  - The link's trouble (checksum errors, missing headers, overflows, a lost device) and the
//    reconnect's progress are logged here.
//  - stateChanged() follows every change of state() (at once) and of switch_view() (at the
//    report); a listener reads both again.

#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/timer.h"

namespace tarvel::platform {
class SerialPort;
}
namespace tarvel::station {
class LinkSession;
class MessageLog;
class Reconnector;
}  // namespace tarvel::station

namespace tarvel::session {

enum class PortState {
  kConnected,  // the port is open on a board
  kWaiting,    // the device went away; the station waits to reopen it
  kReplay,     // a raw capture is played in the port's place
  kClosed,
};

// What the connect switch shows: its caption and its lamp.
struct SwitchView {
  enum class Lamp { kOff, kOn, kWaiting };
  QString caption = QStringLiteral("连接 AHRS");
  Lamp lamp = Lamp::kOff;
  bool operator==(const SwitchView&) const = default;
};

class PortControl : public QObject {
  Q_OBJECT

 public:
  // The session's port is the one controlled; all three must outlive it.
  PortControl(station::LinkSession& session, station::Reconnector& reconnect,
              station::MessageLog& log, QObject* parent = nullptr);

  void Switch();
  // Opens the port as the switch does; nothing happens when it is open.
  void Open();
  void Close();
  void CloseForSettings();

  PortState state() const;
  const SwitchView& switch_view() const { return view_; }
  // Whether the user asked for the port to be opened and has not closed it since.
  bool open_requested() const;
  // The port as the log and the status bar name it: "COM3", "/dev/ttyUSB0", "SIM", "回放".
  QString DisplayName() const;

 signals:
  void stateChanged();
  // A short message for the status bar (not the log): why the port was closed.
  void notice(const QString& text);

 private:
  void Post(const QString& line);
  void ArmReport();
  void Report();  // Timer4's tick
  void PostOpenFailure();
  void ShowView(SwitchView view);
  void OnDeviceLost(const QString& reason);
  void OnReconnectWaiting();
  void OnReconnectAmbiguous(const QStringList& paths);
  void OnReconnected(const QString& path);
  void OnReconnectStopped();

  station::LinkSession& session_;
  platform::SerialPort& port_;
  station::Reconnector& reconnect_;
  station::MessageLog& log_;
  platform::Timer report_{200, this};  // Timer4: the status report
  SwitchView view_;
};

}  // namespace tarvel::session
