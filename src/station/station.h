#pragma once
// Station: what every window of the program shares, created once by Forms and passed to each
// window by reference. It holds the serial port's link session, the command sender, the link's
// health counts and the records windows write for each other, so no window has to reach into
// another (or even exist) to get at them. Every line of the message log is posted to its `log`.
//
// The station's own sinks, connected before any window's, keep the records: attitude and
// sensor frames fill the telemetry state and raise its refresh flags, PWM frames the console's
// channels, the magnetometer extremes and optical-flow samples their records. A window that
// connects to the same report afterwards sees the record already updated. The reconnect
// follows the session's device losses and closes.

#include "log/csv_player.h"
#include "log/csv_recorder.h"
#include "platform/timer.h"
#include "station/command_sender.h"
#include "station/link_health.h"
#include "station/link_session.h"
#include "station/message_log.h"
#include "station/raw_capture.h"
#include "station/reconnector.h"
#include "station/records.h"

namespace tarvel::platform {
class DeviceList;
class ReplaySerialPort;
class SerialPort;
}  // namespace tarvel::platform

namespace tarvel::station {

class Station {
 public:
  // `port` must outlive the station, and so must `devices`, the serial devices the reconnect
  // looks for a lost device in (null: a lost device stays lost until the user reconnects).
  // An empty clock means the steady clock.
  explicit Station(platform::SerialPort& port, LinkSession::Clock clock = {},
                   platform::DeviceList* devices = nullptr);
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Follows a replay that can be this station's port (it must outlive the station): when the
  // replay goes back, the receiver and the records start again from nothing, and what it
  // delivers to catch up is not counted again (LinkSession::SetCatchingUp).
  void FollowReplay(platform::ReplaySerialPort& replay);
  // The records the link writes, as before the first frame (the resolutions, which are
  // settings, stay).
  void ResetRecords();

  platform::SerialPort& port;
  MessageLog log;  // every line of the message log, from whichever window
  LinkHealth health;
  LinkSession session;
  CommandSender sender;
  RawCapture raw;  // the line's last ten minutes, and raw recordings
  // The CSV log being recorded (one more sink of the session: live frames only) and its tick:
  // recorded rows reach the disk at least once a second while it runs.
  csvlog::CsvRecorder recorder;
  platform::Timer log_flush{1000};
  csvlog::CsvPlayer player;  // the CSV log being played back into the displays
  Reconnector reconnect;

  TelemetryState telemetry;
  ConsoleChannels console_channels;
  Big3DFields big3D;
  Resolutions resolutions;
  MagExtremes mag_extremes;
  FlowSample flow_sample;
  // Whether the message log has said that changes to the settings are not saved (once a run:
  // at start-up, or at the first write that fails).
  bool settings_not_saved_told = false;
};

}  // namespace tarvel::station
