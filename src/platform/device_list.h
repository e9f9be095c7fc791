#pragma once
// The serial devices the system reports, behind an interface so tests can script devices
// appearing, vanishing and coming back under another name.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvel::platform {

struct SerialDevice {
  // What to open, as PortName::SystemName() gives it: "/dev/ttyUSB0", "COM3" (on Windows the
  // COM name, not the system's form "\\.\COM3", which QSerialPort makes of it).
  QString path;
  QString description;  // the system's description of the device, may be empty
  bool has_usb_ids = false;
  quint16 vendor_id = 0, product_id = 0;  // USB ids, when has_usb_ids
  QString serial_number;                  // may be empty
};

class DeviceList {
 public:
  virtual ~DeviceList() = default;
  // The devices present now, in the system's order.
  virtual std::vector<SerialDevice> Devices() const = 0;
};

// Whether a device path that no device list reports is there now: on Windows a COM name the
// system knows as a device (it is no file), elsewhere a file, followed through links.
bool DeviceExists(const std::string& path);

// Whether a device list read earlier still holds, judged by when the device folder last
// changed (its modification time, in nanoseconds of the wall clock). File times move in coarse
// steps, so a change in the same step as the read could go unseen: a folder that changed less
// than kSettledNs ago is always read again.
class ListReuse {
 public:
  static constexpr std::int64_t kSettledNs = 1'000'000'000;

  // Whether the stored list may be used at `now_ns` for a folder changed at `changed_ns`.
  bool Reusable(std::int64_t changed_ns, std::int64_t now_ns) const {
    return stored_ && changed_ns == stored_changed_ns_ && now_ns - changed_ns >= kSettledNs;
  }
  // A list has just been read while the folder's time was `changed_ns`.
  void Stored(std::int64_t changed_ns) {
    stored_ = true;
    stored_changed_ns_ = changed_ns;
  }

 private:
  bool stored_ = false;
  std::int64_t stored_changed_ns_ = 0;
};

// The devices QSerialPortInfo reports. Asking the system costs milliseconds (it walks every
// terminal device and its attributes), too much for a look four times a second; where the
// devices live in one folder (/dev on Linux), the last answer is kept until that folder
// changes.
class SystemDeviceList final : public DeviceList {
 public:
  std::vector<SerialDevice> Devices() const override;

 private:
  std::vector<SerialDevice> Read() const;

  mutable ListReuse reuse_;
  mutable std::vector<SerialDevice> last_;
};

}  // namespace tarvel::platform
