#pragma once
// Reconnector: brings a lost serial device back without the user. When the port is opened it
// remembers which device that is (RememberDevice); when the device is lost it waits for the
// same device to come back, looking at the device list every 250 ms, and reopens it with the
// same line settings, at its new path if the system moved it. The rules of "the same device"
// and of the timing are in reconnect_rules.h.
//
// Contract:
//  - Nothing runs while the port is open or closed on purpose: the poll timer is stopped.
//  - Waiting starts only after a device loss of a remembered device, with a device list.
//  - Waiting ends when the device is open again (reconnected), when StopWaiting() is called
//    (the user operated the switch), when the port is closed through the session, or when
//    someone changes the port or its line settings (the user chose another port): all but
//    the first emit waitingStopped().
//  - Only the port and the session's port_open_requested are touched; received data, the
//    records and a CSV recording go on as if the user had turned the switch again.

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/timer.h"
#include "serial/port_name.h"
#include "station/reconnect_rules.h"

namespace tarvel::platform {
class DeviceList;
}

namespace tarvel::station {

class LinkSession;

class Reconnector : public QObject {
  Q_OBJECT

 public:
  // Whether a path that the device list does not report is there (followed through links).
  using PathCheck = std::function<bool(const std::string& path)>;

  // `session` (with its port) and `devices` must outlive it. Null `devices`: it never waits,
  // the station behaves as without it. An empty `exists` looks at the file system.
  Reconnector(LinkSession& session, platform::DeviceList* devices, PathCheck exists = {},
              QObject* parent = nullptr);

  bool enabled() const { return devices_ != nullptr; }
  bool waiting() const { return plan_.has_value(); }

  // The user has just opened the port: which device is it? Does nothing if the port is closed.
  void RememberDevice();
  // Ends the waiting; false when it was not waiting.
  bool StopWaiting();
  // One look at the devices and, if the device is back and settled, one open (the poll timer's
  // tick; tests call it with their own clock).
  void Poll();

  platform::Timer poll_timer;  // enabled only while waiting; its interval is the next look

 signals:
  void waitingStarted();
  void ambiguousDevices(const QStringList& paths);  // once per spell of ambiguity
  void reconnected(const QString& path);            // the port is open again
  void waitingStopped();

 private:
  void OnDeviceLost();
  void OnPortClosed();
  void End();
  Sighting Look() const;
  std::int64_t NowMs() const;

  LinkSession& session_;
  platform::DeviceList* devices_;
  PathCheck exists_;
  std::optional<KnownDevice> known_;   // the device of the current or lost connection
  std::optional<ReconnectPlan> plan_;  // set while waiting
  serial::PortName waiting_port_;      // the port and settings when the wait began
  std::string waiting_settings_;
  bool losing_ = false;  // between the session's deviceLost and the close that follows it
};

}  // namespace tarvel::station
