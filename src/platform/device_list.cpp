#include "platform/device_list.h"

#include <QSerialPortInfo>

namespace tarvel::platform {

std::vector<SerialDevice> SystemDeviceList::Devices() const {
  std::vector<SerialDevice> devices;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    SerialDevice d;
    d.path = info.systemLocation();
    d.description = info.description();
    d.has_usb_ids = info.hasVendorIdentifier() && info.hasProductIdentifier();
    d.vendor_id = info.vendorIdentifier();
    d.product_id = info.productIdentifier();
    d.serial_number = info.serialNumber();
    devices.push_back(std::move(d));
  }
  return devices;
}

}  // namespace tarvel::platform
