#pragma once
// The serial devices the system reports, behind an interface so tests can script devices
// appearing, vanishing and coming back under another name.

#include <QString>
#include <vector>

namespace tarvel::platform {

struct SerialDevice {
  QString path;         // what to open: "/dev/ttyUSB0", "COM3"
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

// The devices QSerialPortInfo reports.
class SystemDeviceList final : public DeviceList {
 public:
  std::vector<SerialDevice> Devices() const override;
};

}  // namespace tarvel::platform
