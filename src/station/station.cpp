#include "station/station.h"

#include "platform/replay_serial_port.h"

namespace tarvel::station {

Station::Station(platform::SerialPort& serial_port, LinkSession::Clock clock,
                 StationServices services)
    : port(serial_port),
      session(serial_port, health, std::move(clock)),
      sender(session, health, log),
      raw(session),
      player([this](const QString& line) { log.Post(line); }),
      reconnect(session, services.devices),
      telemetry_out(session, health, log, services.user_settings),
      dialogs(services.files, services.user_settings),
      port_control(session, reconnect, log),
      ticker(
          health, [this] { return session.Now(); }, [this] { return port.LineInUse(); }),
      board(serial_port, resolutions, log, std::move(services.ini_path)),
      csv(recorder, player, port_control, dialogs, resolutions, log),
      raw_files(raw, dialogs, log),
      replay(services.replay, std::move(services.use_replay), port_control, dialogs, log) {
  if (services.replay) FollowReplay(*services.replay);
  QObject::connect(&sender, &CommandSender::wrote, &raw, [this](const QByteArray& frame) {
    raw.OnSent(std::span(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                         static_cast<std::size_t>(frame.size())));
  });
  LinkSession* s = &session;
  QObject::connect(s, &LinkSession::imuFrame, s, [this](const link::ImuReport& r, Delivery how) {
    telemetry.StoreImu(r, how == Delivery::kLive, session.frame_after_gap());
  });
  QObject::connect(s, &LinkSession::motionFrame, s, [this](const link::MotionReport& r) {
    telemetry.StoreMotion(r, session.frame_after_gap());
  });
  // A device found again continues the stream after a gap (its close marked one already; the
  // reopened port marks its own, whatever came in between).
  QObject::connect(&reconnect, &Reconnector::reconnected, s, [this] { session.MarkGap(); });
  // The recorder's row steps. A replay catching up delivers frames again: they keep the
  // sensor part of combined rows current, but no row is written twice.
  QObject::connect(s, &LinkSession::imuFrame, s, [this](const link::ImuReport& r, Delivery how) {
    if (how == Delivery::kLive) recorder.OnImu(r);
  });
  QObject::connect(s, &LinkSession::motionFrame, s,
                   [this](const link::MotionReport& r, Delivery how) {
                     recorder.OnMotion(r, how == Delivery::kLive);
                   });
  QObject::connect(s, &LinkSession::pwmInFrame, s,
                   [this](const link::PwmInReport& r) { console_channels.inch = r.channels; });
  QObject::connect(s, &LinkSession::pwmOutFrame, s,
                   [this](const link::PwmOutReport& r) { console_channels.outch = r.channels; });
  QObject::connect(s, &LinkSession::magRangeFrame, s, [this](const link::MagRangeReport& r) {
    mag_extremes = {r.max_hx, r.max_hy, r.max_hz, r.min_hx, r.min_hy, r.min_hz};
  });
  QObject::connect(s, &LinkSession::flowFrame, s, [this](const link::FlowReport& r) {
    flow_sample.x = r.x;
    flow_sample.y = r.y;
    ++flow_sample.count;
  });
}

void Station::FollowReplay(platform::ReplaySerialPort& replay) {
  using platform::ReplaySerialPort;
  QObject::connect(&replay, &ReplaySerialPort::rewound, &session, [this] {
    ResetRecords();
    session.Rewind();  // the stream jumps: no curve joins what was shown to what comes
  });
  QObject::connect(&replay, &ReplaySerialPort::catchingUp, &session,
                   [this](bool on) { session.SetCatchingUp(on); });
}

void Station::ResetRecords() {
  const std::int16_t frame_count = telemetry.imu_frame_count;  // the rate read-out's, not a value
  telemetry = {};
  telemetry.imu_frame_count = frame_count;
  console_channels = {};
  big3D = {};
  mag_extremes = {};
  flow_sample = {};
}

}  // namespace tarvel::station
