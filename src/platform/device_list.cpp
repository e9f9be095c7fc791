#include "platform/device_list.h"

#include <QSerialPortInfo>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <time.h>
#endif

namespace tarvel::platform {

std::vector<SerialDevice> SystemDeviceList::Devices() const {
#ifdef Q_OS_LINUX
  // Serial devices come and go as nodes of /dev, which changes the folder's time.
  struct stat dev {};
  timespec now{};
  if (stat("/dev", &dev) == 0 && clock_gettime(CLOCK_REALTIME, &now) == 0) {
    const std::int64_t changed =
        std::int64_t{dev.st_mtim.tv_sec} * 1'000'000'000 + dev.st_mtim.tv_nsec;
    const std::int64_t now_ns = std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    if (reuse_.Reusable(changed, now_ns)) return last_;
    last_ = Read();
    reuse_.Stored(changed);
    return last_;
  }
#endif
  return Read();
}

std::vector<SerialDevice> SystemDeviceList::Read() const {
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
