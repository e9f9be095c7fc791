#pragma once
// BoardSettings: the board's settings the station keeps in OSC.ini — the port, its line and
// the two sensor resolutions — typed, loaded, checked, put in force and stored in one place.
//
// Contract:
//  - Load() (once, at the end of the start-up) reads OSC.ini by the start-up rules
//    (settings/startup_settings.h), puts the port, line and resolutions in force and logs
//    why the file cannot be used, which stored values it ignored, and when changes cannot be
//    saved.
//  - SetPort() (the port settings' "确定") puts a port and a line in force where the port takes
//    them (an open port keeps its port; a refused line keeps the line in force), stores what
//    is in force, and returns the caption that says it.
//  - SetResolutions() (the resolution window's "确定") checks both texts (numbers within
//    settings::IsUsableResolution's range), stores them as typed and puts them in force; a
//    refusal is logged with its reason and changes nothing.
//  - A store that fails is said once a run, with the reason; the values stay in force.

#include <QObject>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "serial/port_name.h"

namespace tarvel::platform {
class SerialPort;
}
namespace tarvel::station {
class MessageLog;
struct Resolutions;
}  // namespace tarvel::station

namespace tarvel::session {

class BoardSettings : public QObject {
  Q_OBJECT

 public:
  // `ini_path` is OSC.ini (empty: nothing is read or stored). The port, the resolutions record
  // and the log must outlive the settings.
  BoardSettings(platform::SerialPort& port, station::Resolutions& resolutions,
                station::MessageLog& log, std::filesystem::path ini_path,
                QObject* parent = nullptr);

  void Load();
  // `port` empty: the port in force stays. Returns "当前端口设置: [ Com3 115200,n,8,1 ]".
  QString SetPort(const std::optional<serial::PortName>& port, std::string_view line_text);
  bool SetResolutions(const std::string& gyro_text, const std::string& acc_text);

  // " [ Com3 115200,n,8,1 ]": the port and line in force, as the port settings show them.
  QString Bracket() const;
  const std::filesystem::path& ini_path() const { return ini_path_; }

 private:
  void Store(std::string_view key, const std::string& value);
  void TellNotSaved(std::error_code why);

  platform::SerialPort& port_;
  station::Resolutions& resolutions_;
  station::MessageLog& log_;
  std::filesystem::path ini_path_;
  bool not_saved_told_ = false;  // the log has said changes are not saved (once a run)
};

}  // namespace tarvel::session
