#pragma once
// ReplaySession: "回放原始数据", a raw capture (or a file of raw bytes) played in the serial
// port's place. It asks for the file, loads it, switches the station's port to the replay and
// back, answers the replay bar and says in the log what happened.
//
// Contract:
//  - Open(file) refuses a file that is no regular file, asks for the line of a file that is
//    no capture (ask_line), and loads it on the replay's reading thread (a day of capture takes
//    seconds): the bar shows the progress, the window goes on, and another choice meanwhile
//    drops the first. The live port is closed and the replay opened only once the file has
//    loaded, so a file that cannot be played leaves the port (or the replay playing) as it
//    was. Closing the bar gives the load up.
//  - While a replay plays, commands are refused (said once) and its end is logged. End() (its
//    bar closed) returns to the named port, closed.
//  - barWanted() asks for the replay bar when a file starts loading; barDone() when it ends
//    (a failed load included).

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "log/playback_state.h"
#include "serial/line_settings.h"

namespace tarvel::platform {
class ReplaySerialPort;
}
namespace tarvel::station {
class MessageLog;
}

namespace tarvel::session {

class FileDialogs;
class PortControl;

class ReplaySession : public QObject {
  Q_OBJECT

 public:
  // Switches the station's port to the replay (true) and back (false).
  using UseReplay = std::function<void(bool)>;
  // Asks for a line of text: title, question, initial answer; empty: cancelled.
  using AskText = std::function<QString(const QString&, const QString&, const QString&)>;

  // `replay` null, or `use_replay` empty: this station cannot replay (the menu says so). All
  // given objects must outlive the session.
  ReplaySession(platform::ReplaySerialPort* replay, UseReplay use_replay, PortControl& port,
                FileDialogs& dialogs, station::MessageLog& log, QObject* parent = nullptr);

  AskText ask_line;  // the line settings of a file of raw bytes

  // "回放原始数据": asks for the file, then Open.
  void Choose();
  void Open(const QString& file);
  void End();
  bool replaying() const { return replaying_; }

  // The replay bar's view and requests.
  csvlog::PlaybackState State() const;
  void SetPaused(bool paused);
  void SetSpeed(double speed);
  void Seek(qint64 ms);
  void Step(int direction);

 signals:
  void barWanted();
  void barDone();

 private:
  bool CanReplay();
  void Loaded(bool ok, const QString& reason);

  platform::ReplaySerialPort* replay_;
  UseReplay use_replay_;
  PortControl& port_;
  FileDialogs& dialogs_;
  station::MessageLog& log_;
  QString file_;  // the file loading or playing
  bool replaying_ = false;
};

}  // namespace tarvel::session
