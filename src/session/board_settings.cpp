/*
 * Ties the stored settings file to the serial port, the resolutions record and the message log.
 * Load reads and applies everything once at start-up. SetPort and SetResolutions apply one
 * dialog's answer and write it back through Store. Every write failure goes through TellNotSaved,
 * whose flag limits the log to one such line per run, however many keys fail.
 */
#include "session/board_settings.h"

#include "format/lenient_number.h"
#include "platform/serial_port.h"
#include "settings/ini_file.h"
#include "settings/startup_settings.h"
#include "station/message_log.h"
#include "station/records.h"

namespace tarvel::session {

BoardSettings::BoardSettings(platform::SerialPort& port, station::Resolutions& resolutions,
                             station::MessageLog& log, std::filesystem::path ini_path,
                             QObject* parent)
    : QObject(parent),
      port_(port),
      resolutions_(resolutions),
      log_(log),
      ini_path_(std::move(ini_path)) {}

void BoardSettings::Load() {
  // Without a file nothing changes: the port and the resolutions keep what they already had.
  if (ini_path_.empty()) return;
  const settings::StartupSettings stored =
      settings::ResolveStartupSettings([this](std::string_view key) {
        return settings::ReadIniValue(settings::kIniSection, key, ini_path_);
      });
  port_.SetPort(stored.port);
  port_.SetLineSettings(stored.line_settings.Text());
  resolutions_ = {stored.acc_resolution, stored.gyro_resolution};
  if (const std::string problem = settings::IniReadProblem(ini_path_, settings::kIniSection);
      !problem.empty())
    log_.Post(QString::fromStdString(problem));
  for (const std::string& line : stored.ignored)
    log_.Post(QString::fromStdString(line));
  // Checks at start-up whether the file can be written, so the user learns before making the first
  // change.
  if (const std::error_code why = settings::IniWriteProblem(ini_path_)) TellNotSaved(why);
}

void BoardSettings::TellNotSaved(std::error_code why) {
  // The flag is never cleared, so only the first failure's reason reaches the log in a run.
  if (not_saved_told_) return;
  not_saved_told_ = true;
  log_.Post(QString::fromStdString(settings::NotSavedLine(ini_path_, why)));
}

void BoardSettings::Store(std::string_view key, const std::string& value) {
  // With no file, stores are skipped silently and never count as failures.
  if (ini_path_.empty()) return;
  std::error_code why;
  if (!settings::WriteIniValue(settings::kIniSection, key, value, ini_path_, &why))
    TellNotSaved(why);
}

QString BoardSettings::Bracket() const {
  const serial::PortName& port = port_.port();
  // Numbered ports show as "Com3" here, unlike DisplayName's "COM3"; paths and SIM use
  // DisplayName.
  const QString name = port.is_number() ? QStringLiteral("Com%1").arg(port.number())
                                        : QString::fromStdString(port.DisplayName());
  return QStringLiteral(" [ ") + name + QStringLiteral(" ") + port_.SettingsText() +
         QStringLiteral(" ]");
}

QString BoardSettings::SetPort(const std::optional<serial::PortName>& port,
                               std::string_view line_text) {
  // The port cannot move while it is open; what is in force is stored and shown either way.
  if (port && !port_.IsOpen()) port_.SetPort(*port);
  // Stores the port in force, not the one asked for: asking for 5 while port 3 is open stores "3".
  Store("Port", port_.port().Text());
  port_.SetLineSettings(line_text);  // refused: the line in force stays
  // Likewise, the stored line text is the one the port kept, whether it took the new text or
  // refused it.
  Store("Settings", port_.line_settings().Text());
  return QStringLiteral("当前端口设置:") + Bracket();
}

bool BoardSettings::SetResolutions(const std::string& gyro_text, const std::string& acc_text) {
  // Both texts are checked before anything is stored or applied, so a refusal leaves the file and
  // the record as they were.
  if (!format::IsNumber(gyro_text) || !format::IsNumber(acc_text)) {
    log_.Post(QStringLiteral("无效的字符，请输入数字。"));
    return false;
  }
  // The read-outs divide the raw counts by these, and the next start drops a stored value that
  // fails the same rule.
  const double gyro = format::ParseLeadingNumber(gyro_text);
  const double acc = format::ParseLeadingNumber(acc_text);
  if (!settings::IsUsableResolution(gyro) || !settings::IsUsableResolution(acc)) {
    const std::string_view why = settings::kResolutionRangeMessage;
    log_.Post(QString::fromUtf8(why.data(), static_cast<qsizetype>(why.size())));
    return false;
  }
  // The texts are stored as typed, while the record gets the parsed numbers.
  Store("GYRO_Resolution", gyro_text);
  Store("ACC_Resolution", acc_text);
  resolutions_.ACC_Resolution = acc;
  resolutions_.GYRO_Resolution = gyro;
  return true;
}

}  // namespace tarvel::session
