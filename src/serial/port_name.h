#pragma once
// Which serial port the station talks to, as the settings file stores it: a number 1..16, a
// device path, or the word SIM for the built-in simulated board. On Windows also a COM name
// ("COM5", any case, COM1 to COM256): COM1..COM16 are the numbers 1..16 and are stored as
// such; from COM17 on the settings file keeps the name ("COM17").

#include <optional>
#include <string>
#include <string_view>

namespace tarvel::serial {

class PortName {
 public:
  static constexpr int kFirstNumber = 1;
  // The numbered ports the port list offers and the settings file keeps as a number.
  static constexpr int kLastNumber = 16;
  // The highest port number this system can name: COM256 on Windows, /dev/ttyS15 elsewhere.
#ifdef _WIN32
  static constexpr int kLastSystemNumber = 256;
#else
  static constexpr int kLastSystemNumber = kLastNumber;
#endif

  // Port 1, the default.
  PortName() = default;
  static PortName Number(int n);  // n must be within kFirstNumber..kLastSystemNumber
  static PortName Path(std::string path);
  static PortName Sim();

  // Parses a stored port text: blanks around it are ignored; "3" is port 3, a text starting
  // with "/" (or "\\" on Windows) is a device path, "SIM" in any case is the simulated board.
  // On Windows "COM12" in any case and its system form "\\.\COM12" are port 12.
  // Anything else (including numbers outside 1..16) is not a port.
  static std::optional<PortName> FromText(std::string_view text);

  // The port that the system name `name` opens, as a device list reports it: the numbered
  // port whose SystemName() it is ("COM12", "/dev/ttyS2"), else the path itself.
  static PortName FromSystemName(const std::string& name);

  bool is_number() const { return kind_ == Kind::kNumber; }
  bool is_sim() const { return kind_ == Kind::kSim; }
  int number() const { return number_; }

  // The text the settings file keeps: "3", "/dev/ttyUSB0", "SIM" (and "COM17" on Windows).
  std::string Text() const;
  // What messages and captions show: "COM3", "/dev/ttyUSB0", "SIM".
  std::string DisplayName() const;
  // The name the operating system opens: "COM3" on Windows and "/dev/ttyS2" elsewhere for a
  // number, the path itself for a path. (From COM10 on Windows needs "\\.\COM10"; QSerialPort
  // adds that prefix itself to any name that starts with "COM" in capitals.)
  std::string SystemName() const;

  friend bool operator==(const PortName&, const PortName&) = default;

 private:
  enum class Kind { kNumber, kPath, kSim };
  Kind kind_ = Kind::kNumber;
  int number_ = 1;
  std::string path_;
};

}  // namespace tarvel::serial
