#pragma once
// Station: what every window of the program shares, created once by Forms and passed to each
// window by reference. It holds the serial port's link session, the command sender, the link's
// health counts, the records windows write for each other, and the session layer (src/session)
// the windows bind to: the port control, the health ticker, the CSV and raw file sessions, the
// replay and the board's settings. No window has to reach into another (or even exist) to get
// at them. Every line of the message log is posted to its `log`.
//
// The station's own sinks, connected before any window's, keep the records: attitude and
// sensor frames fill the telemetry state and raise its refresh flags, PWM frames the console's
// channels, the magnetometer extremes and optical-flow samples their records. A window that
// connects to the same report afterwards sees the record already updated. The reconnect
// follows the session's device losses and closes; the telemetry sends every frame on.

#include <filesystem>

#include "log/csv_player.h"
#include "log/csv_recorder.h"
#include "session/board_settings.h"
#include "session/csv_session.h"
#include "session/file_dialogs.h"
#include "session/health_ticker.h"
#include "session/port_control.h"
#include "session/raw_session.h"
#include "session/replay_session.h"
#include "station/command_sender.h"
#include "station/link_health.h"
#include "station/link_session.h"
#include "station/message_log.h"
#include "station/raw_capture.h"
#include "station/reconnector.h"
#include "station/records.h"
#include "station/telemetry_out.h"

class QSettings;

namespace tarvel::platform {
class DeviceList;
class FileChooser;
class ReplaySerialPort;
class SerialPort;
}  // namespace tarvel::platform

namespace tarvel::station {

// What the station uses besides its port; each one left empty does without it.
struct StationServices {
  platform::DeviceList* devices = nullptr;  // where the reconnect looks for a lost device
  std::filesystem::path ini_path;           // OSC.ini: the board's settings
  platform::FileChooser* files = nullptr;   // the file dialogs
  // The folders the dialogs remember, the telemetry's choice.
  QSettings* user_settings = nullptr;
  // Raw replays: the replay port and how the station's port is switched to it (true) and
  // back (false).
  platform::ReplaySerialPort* replay = nullptr;
  session::ReplaySession::UseReplay use_replay;
};

class Station {
 public:
  // `port` and every service given must outlive the station. An empty clock means the steady
  // clock.
  explicit Station(platform::SerialPort& port, LinkSession::Clock clock = {},
                   StationServices services = {});
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Follows a replay that can be this station's port (the services' replay is followed from
  // the start): when the replay goes back, the receiver and the records start again from
  // nothing and the session says so (LinkSession::rewound), and what it delivers to catch up
  // is not counted again (LinkSession::SetCatchingUp).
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
  // The CSV log being recorded (one more sink of the session: live frames only).
  csvlog::CsvRecorder recorder;
  csvlog::CsvPlayer player;  // the CSV log being played back into the displays
  Reconnector reconnect;
  TelemetryOut telemetry_out;  // every frame to another program, when the user asks for it

  TelemetryState telemetry;
  ConsoleChannels console_channels;
  Big3DFields big3D;
  Resolutions resolutions;
  MagExtremes mag_extremes;
  FlowSample flow_sample;

  // The session layer.
  session::FileDialogs dialogs;
  session::PortControl port_control;
  session::HealthTicker ticker;
  session::BoardSettings board;
  session::CsvSession csv;
  session::RawSession raw_files;
  session::ReplaySession replay;
};

}  // namespace tarvel::station
