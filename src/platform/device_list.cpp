/*
 * Finds the serial devices the system reports, and checks whether a device path exists.
 * DeviceExists asks Windows whether a numbered COM name is a known device, and otherwise checks
 * the file system. On Linux, Devices returns the stored list while the modification time of /dev
 * is unchanged and settled, as ListReuse judges; elsewhere, or when either time cannot be read, it
 * calls Read, which copies each QSerialPortInfo into a SerialDevice.
 */
#include "platform/device_list.h"

#include <QSerialPortInfo>
#include <QtGlobal>

#include <filesystem>

#include "serial/port_name.h"

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <time.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tarvel::platform {

bool DeviceExists(const std::string& path) {
#ifdef Q_OS_WIN
  const serial::PortName port = serial::PortName::FromSystemName(path);
  if (port.is_number()) {
    const std::wstring name = QString::fromStdString(port.SystemName()).toStdWString();
    wchar_t target[1024];
    // A nonzero result means the system maps the name to a device; the target text itself is
    // discarded.
    return QueryDosDeviceW(name.c_str(), target, static_cast<DWORD>(std::size(target))) != 0;
  }
  const std::filesystem::path file(QString::fromStdString(path).toStdWString());
#else
  const std::filesystem::path file(path);
#endif
  // An error such as permission denied makes exists return false rather than throw.
  std::error_code ignored;
  return std::filesystem::exists(file, ignored);
}

std::vector<SerialDevice> SystemDeviceList::Devices() const {
#ifdef Q_OS_LINUX
  // Serial devices come and go as nodes of /dev, which changes the folder's time.
  struct stat dev {};
  timespec now{};
  if (stat("/dev", &dev) == 0 && clock_gettime(CLOCK_REALTIME, &now) == 0) {
    // Both times are in nanoseconds so ListReuse can compare them; for example, 5 s and 250 ns
    // give 5000000250.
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
#ifdef Q_OS_WIN
    // "COM12", the name the station opens and shows, rather than "\\.\COM12".
    const auto port = serial::PortName::FromText(info.portName().toStdString());
    d.path = port && port->is_number() ? QString::fromStdString(port->SystemName())
                                       : info.systemLocation();
#else
    d.path = info.systemLocation();
#endif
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
