#include "platform/qt_serial_port.h"

#include "format/system_error.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tarvel::platform {
namespace {

// When the system's error was met: opening (or setting up) the port, or reading from a port
// whose device went away.
enum class Stage { kOpening, kOpen };

// The system's error behind QSerialPort's last error. It keeps only its own kind of error and
// the system's text, which is qt_error_string() of the system's code, so the code is found again
// by that text.
std::error_code PortSystemError(const QSerialPort& port, Stage stage) {
  const QString text = port.errorString();
#ifdef Q_OS_WIN
  for (const DWORD code :
       {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_INVALID_NAME, ERROR_ACCESS_DENIED,
        ERROR_SHARING_VIOLATION, ERROR_BUSY, ERROR_NOT_READY, ERROR_GEN_FAILURE,
        ERROR_DEV_NOT_EXIST, ERROR_DEVICE_NOT_CONNECTED, ERROR_DEVICE_REMOVED, ERROR_INVALID_HANDLE,
        ERROR_BAD_COMMAND, ERROR_OPERATION_ABORTED, ERROR_SEM_TIMEOUT, ERROR_INVALID_PARAMETER}) {
    if (text != qt_error_string(static_cast<int>(code))) continue;
    // Windows opens a COM port for one program at a time and refuses the next one as
    // "access denied": the port is busy, not forbidden. A USB adapter pulled while open
    // answers "access denied" too: the device is gone.
    if (code == ERROR_ACCESS_DENIED)
      return std::make_error_code(stage == Stage::kOpening ? std::errc::device_or_resource_busy
                                                           : std::errc::no_such_device);
    return {static_cast<int>(code), std::system_category()};
  }
#else
  for (int code = 1; code < 256; ++code) {
    if (text == qt_error_string(code)) return {code, std::generic_category()};
  }
#endif
  // With no system text: while open, the device went away.
  if (stage == Stage::kOpen) return std::make_error_code(std::errc::no_such_device);
  switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    // With no system text: the lock file of another program that has the port open.
    case QSerialPort::PermissionError:
      return std::make_error_code(std::errc::device_or_resource_busy);
    default: return std::make_error_code(std::errc::io_error);
  }
}

QSerialPort::Parity ToQt(serial::LineSettings::Parity p) {
  switch (p) {
    case serial::LineSettings::Parity::kNone: return QSerialPort::NoParity;
    case serial::LineSettings::Parity::kEven: return QSerialPort::EvenParity;
    case serial::LineSettings::Parity::kOdd: return QSerialPort::OddParity;
    case serial::LineSettings::Parity::kMark: return QSerialPort::MarkParity;
    case serial::LineSettings::Parity::kSpace: return QSerialPort::SpaceParity;
  }
  return QSerialPort::NoParity;
}

QSerialPort::StopBits ToQt(serial::LineSettings::StopBits s) {
  switch (s) {
    case serial::LineSettings::StopBits::kOne: return QSerialPort::OneStop;
    case serial::LineSettings::StopBits::kOneAndHalf: return QSerialPort::OneAndHalfStop;
    case serial::LineSettings::StopBits::kTwo: return QSerialPort::TwoStop;
  }
  return QSerialPort::OneStop;
}

bool Configure(QSerialPort& port, const serial::LineSettings& s) {
  return port.setBaudRate(s.baud) && port.setParity(ToQt(s.parity)) &&
         port.setDataBits(static_cast<QSerialPort::DataBits>(s.data_bits)) &&
         port.setStopBits(ToQt(s.stop_bits)) && port.setFlowControl(QSerialPort::NoFlowControl);
}

}  // namespace

QtSerialPort::QtSerialPort(QObject* parent) : SerialPort(parent) {
  connect(&port_, &QSerialPort::readyRead, this, &QtSerialPort::OnReadyRead);
  connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialPort::OnError);
}

QtSerialPort::~QtSerialPort() {
  // Closing here, not in QSerialPort's destructor, keeps error signals from reaching a
  // half-destroyed object.
  port_.disconnect(this);
  port_.close();
}

void QtSerialPort::Open() {
  if (port_.isOpen()) return;
  open_error_.clear();
  port_.setPortName(QString::fromStdString(port().SystemName()));
  if (!port_.open(QIODevice::ReadWrite)) {
    open_error_ = PortSystemError(port_, Stage::kOpening);
    port_.clearError();
    return;
  }
  if (!Configure(port_, line_settings())) {
    open_error_ = PortSystemError(port_, Stage::kOpening);
    port_.close();
    port_.clearError();
    return;
  }
  port_.clear(QSerialPort::AllDirections);
}

void QtSerialPort::Close() {
  closing_ = true;
  if (port_.isOpen()) port_.close();
  closing_ = false;
  port_.clearError();
}

bool QtSerialPort::Write(std::span<const std::uint8_t> bytes) {
  if (!port_.isOpen()) return false;
  const auto size = static_cast<qint64>(bytes.size());
  return port_.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
}

void QtSerialPort::DiscardBuffers() {
  if (port_.isOpen()) port_.clear(QSerialPort::AllDirections);
}

bool QtSerialPort::ApplyLineSettings(const serial::LineSettings& settings) {
  return Configure(port_, settings);
}

void QtSerialPort::OnReadyRead() {
  if (port_.bytesAvailable() > kMaxBacklog) {
    port_.clear(QSerialPort::AllDirections);
    port_.readAll();  // what QSerialPort had already buffered
    emit overflow();
    return;
  }
  const QByteArray bytes = port_.readAll();
  if (!bytes.isEmpty()) emit bytesReceived(bytes);
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error) {
  // Failures to open are reported through IsOpen(); closing a vanished device reports errors of
  // its own, which say nothing new.
  if (!port_.isOpen() || closing_) return;
  switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
    case QSerialPort::WriteError:  // Write() reports it to its caller
      break;
    case QSerialPort::ResourceError:
    case QSerialPort::PermissionError:
    case QSerialPort::DeviceNotFoundError: {
      // The system's own text may be in any language (and is English here).
      const QString reason =
          QString::fromStdString(format::SystemErrorText(PortSystemError(port_, Stage::kOpen)));
      closing_ = true;
      port_.close();
      closing_ = false;
      port_.clearError();
      emit deviceLost(reason);
      return;
    }
    default:  // a read or driver error: the bytes in flight are unreliable
      port_.clear(QSerialPort::AllDirections);
      // A vanished device fails the clear too; that was reported as the loss it is.
      if (!port_.isOpen()) return;
      emit overflow();
      break;
  }
  port_.clearError();
}

}  // namespace tarvel::platform
