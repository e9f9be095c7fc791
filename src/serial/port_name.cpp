/*
 * Parses and prints serial port names. FromText reads the settings file's text, and FromSystemName
 * maps a device-list name back to a port. Text, DisplayName and SystemName print a PortName for
 * the file, for people and for the system. Both read paths check a number against
 * kFirstNumber..kLastSystemNumber before calling Number(), so its assert holds for any input text.
 */
#include "serial/port_name.h"

#include <cassert>

#include "format/trim.h"

namespace tarvel::serial {
namespace {

using format::TrimBlanks;

// The match ignores case by hand and only for ASCII: "sim", "Sim" and "SIM" match, but "SIMS" does
// not.
bool IsSimWord(std::string_view s) {
  if (s.size() != 3) return false;
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return upper(s[0]) == 'S' && upper(s[1]) == 'I' && upper(s[2]) == 'M';
}

// The number written by 1 to `max_digits` digits, else 0.
int Digits(std::string_view s, std::size_t max_digits) {
  // 0 also means "no number", which no caller accepts because ports start at 1. With max 2, "007"
  // is refused by its length, not by its value.
  if (s.empty() || s.size() > max_digits) return 0;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

#ifdef _WIN32
// The number of "COM12" (any case) or "\\.\COM12", else 0.
int ComNumber(std::string_view s) {
  // "\\.\COM12" loses its four-character device prefix and is then read as "COM12".
  if (s.starts_with("\\\\.\\")) s.remove_prefix(4);
  if (s.size() < 4) return 0;
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  // Only three digits are read after COM, so COM1000 gives 0. COM999 passes here but fails the
  // caller's 256 limit.
  if (upper(s[0]) != 'C' || upper(s[1]) != 'O' || upper(s[2]) != 'M') return 0;
  // Windows names no port with a leading zero: "COM05" is no COM5.
  return s[3] == '0' ? 0 : Digits(s.substr(3), 3);
}
#endif

}  // namespace

PortName PortName::Number(int n) {
  assert(n >= kFirstNumber && n <= kLastSystemNumber);
  PortName p;
  p.number_ = n;
  return p;
}

PortName PortName::Path(std::string path) {
  PortName p;
  p.kind_ = Kind::kPath;
  p.path_ = std::move(path);
  return p;
}

PortName PortName::Sim() {
  PortName p;
  p.kind_ = Kind::kSim;
  return p;
}

std::optional<PortName> PortName::FromText(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  if (t.empty()) return std::nullopt;
  // SIM is tested first, so it never reaches the number or path checks.
  if (IsSimWord(t)) return Sim();
#ifdef _WIN32
  // This runs before the backslash test, so "\\.\COM12" becomes port 12, while other names
  // starting with a backslash stay paths.
  if (const int n = ComNumber(t); n >= kFirstNumber && n <= kLastSystemNumber) return Number(n);
  if (t.front() == '\\') return Path(std::string(t));
#endif
  if (t.front() == '/') return Path(std::string(t));
  // Two digits at most and only 1..16: "3" and "03" are port 3, while "17" and "0" are refused.
  const int n = Digits(t, 2);
  if (n < kFirstNumber || n > kLastNumber) return std::nullopt;
  return Number(n);
}

PortName PortName::FromSystemName(const std::string& name) {
#ifdef _WIN32
  if (const int n = ComNumber(name); n >= kFirstNumber && n <= kLastSystemNumber) return Number(n);
#else
  // Compares the name with each numbered port's device name: "/dev/ttyS2" matches n = 3, because
  // SystemName subtracts one.
  for (int n = kFirstNumber; n <= kLastSystemNumber; ++n) {
    if (Number(n).SystemName() == name) return Number(n);
  }
#endif
  // Any name that no numbered port produces, such as /dev/ttyUSB0, is kept as a path.
  return Path(name);
}

std::string PortName::Text() const {
  switch (kind_) {
    case Kind::kNumber:
      // Ports above 16 exist only on Windows and keep their COM form: 17 gives "COM17", which
      // FromText reads back as port 17.
      return number_ <= kLastNumber ? std::to_string(number_) : "COM" + std::to_string(number_);
    case Kind::kPath: return path_;
    case Kind::kSim: return "SIM";
  }
  return {};
}

std::string PortName::DisplayName() const {
  return is_number() ? "COM" + std::to_string(number_) : Text();
}

std::string PortName::SystemName() const {
  if (!is_number()) return Text();
#ifdef _WIN32
  return "COM" + std::to_string(number_);
#else
  // Numbers are one-based and ttyS devices zero-based, so port 1 opens /dev/ttyS0.
  return "/dev/ttyS" + std::to_string(number_ - 1);
#endif
}

}  // namespace tarvel::serial
