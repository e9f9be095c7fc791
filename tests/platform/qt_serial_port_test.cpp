// The real serial port's failures on pseudo-terminals and files: the reasons it gives, for a
// port that does not open and for a device that goes away, are in the user's words. POSIX only.

#include "platform/qt_serial_port.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>

#include "format/system_error.h"
#include "support/scratch_dir.h"

namespace tarvel::platform {
namespace {

TEST(QtSerialPortTest, APathThatIsNoSerialDeviceDoesNotOpenAndSaysWhy) {
  struct Case {
    const char* what;
    const char* name;  // in the scratch folder
    int why;
  };
  const Case cases[] = {
      {"a file", "not-a-port", ENOTTY},
      {"nothing there", "no-such-port", ENOENT},
  };
  test_support::ScratchDir dir("tarvel_qt_port_");
  std::ofstream(dir.path() / "not-a-port") << "x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QtSerialPort port;
    port.SetPort(serial::PortName::Path((dir.path() / c.name).string()));
    port.Open();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.OpenError(), std::error_code(c.why, std::generic_category()));
    const std::string reason = format::SystemErrorText(port.OpenError());
    EXPECT_EQ(std::count_if(reason.begin(), reason.end(), [](char ch) { return std::isalpha(ch); }),
              0)
        << reason;
  }
}

// The other end of the line goes away while the port is open, as a pulled USB adapter does:
// reading then fails with an I/O error, which the port reports in Chinese, not as the system's
// "Input/output error".
TEST(QtSerialPortTest, ADeviceLostWhileOpenGivesItsReasonInTheUsersWords) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  ::close(slave);
  QtSerialPort port;
  port.SetPort(serial::PortName::Path(name));
  port.Open();
  ASSERT_TRUE(port.IsOpen()) << format::SystemErrorText(port.OpenError());
  QSignalSpy lost(&port, &SerialPort::deviceLost);
  ::close(master);
  QElapsedTimer waited;
  waited.start();
  while (lost.isEmpty() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(lost.count(), 1);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(lost.at(0).at(0).toString().toStdString(), format::SystemErrorText(EIO));
}

}  // namespace
}  // namespace tarvel::platform
