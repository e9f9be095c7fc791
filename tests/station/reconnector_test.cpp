// The automatic reconnect on the test-double port and a scripted device list, with the time
// driven by the test: the poll timer's interval says when the next look is due.

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "station/link_session.h"
#include "station/reconnector.h"
#include "support/fake_serial_port.h"
#include "support/scripted_device_list.h"

namespace tarvel::station {
namespace {

using platform::SerialDevice;

// Every device built here is marked USB with the same description. An empty `serial` means the
// adapter reports no serial number.
SerialDevice Usb(const char* path, quint16 vid, quint16 pid, const char* serial = "") {
  return {QString::fromLatin1(path),  QStringLiteral("USB 串口"), true, vid, pid,
          QString::fromLatin1(serial)};
}

const SerialDevice kBoard = Usb("/dev/ttyUSB0", 0x0403, 0x6001, "FT4XK2");
// Both sit on ttyUSB0, but only kBoard carries a serial number, so kPlainAdapter can be found
// again only on that path.
const SerialDevice kPlainAdapter = Usb("/dev/ttyUSB0", 0x1a86, 0x7523);

// Each Reconnector signal is appended to events_ as text, so a test checks the whole order of what
// was reported. Time is now_ in nanoseconds, moved only by Run.
class ReconnectorTest : public ::testing::Test {
 protected:
  ReconnectorTest() {
    QObject::connect(&reconnect_, &Reconnector::waitingStarted, [this] { events_ << "waiting"; });
    QObject::connect(&reconnect_, &Reconnector::reconnected,
                     [this](const QString& path) { events_ << "reconnected " + path; });
    QObject::connect(&reconnect_, &Reconnector::ambiguousDevices, [this](const QStringList& paths) {
      events_ << "ambiguous " + paths.join(' ');
    });
    QObject::connect(&reconnect_, &Reconnector::waitingStopped, [this] { events_ << "stopped"; });
  }

  // The user opens `device` with the switch.
  void Connect(const SerialDevice& device, const char* settings = "115200,n,8,1") {
    // The device must be in the list before RememberDevice, which reads the list once to record
    // its identity.
    list_.devices = {device};
    port_.SetPort(serial::PortName::Path(device.path.toStdString()));
    ASSERT_TRUE(port_.SetLineSettings(settings));
    port_.Open();
    // The reconnect clears this flag on a loss and sets it again after reopening, as the first
    // test checks.
    session_.port_open_requested = true;
    // Called after the open, so it records the identity of the port just opened.
    reconnect_.RememberDevice();
  }
  void Lose() {
    // The list is emptied before the port reports the loss, so the wait that starts then sees
    // nothing present.
    list_.devices.clear();
    port_.LoseDevice();
  }
  // Lets `ms` pass, running each look when the poll timer has it due. A (re)start of the timer
  // counts from the time it happened, as with the real timer.
  void Run(std::int64_t ms) {
    const Nanos end = now_ + ms * 1'000'000;
    // Picks up a timer start made outside Run, such as the one on a loss, so that tick is due one
    // interval after it.
    NoteRestart();
    // Ticks are run only while the timer runs, and a tick due exactly at `end` still runs.
    while (reconnect_.poll_timer.Running() && due_ <= end) {
      // The clock jumps to the tick, so Poll and the session read the tick's time.
      now_ = due_;
      reconnect_.Poll();
      NoteRestart();
    }
    // The clock reaches `end` even when the timer stopped before it.
    now_ = end;
  }
  // The timer's start count changes on each (re)start. Only then is the next tick set to now plus
  // the interval, converting milliseconds to nanoseconds.
  void NoteRestart() {
    if (reconnect_.poll_timer.Starts() == starts_) return;
    starts_ = reconnect_.poll_timer.Starts();
    due_ = now_ + Nanos{reconnect_.poll_timer.Interval()} * 1'000'000;
  }
  // Truncates to whole milliseconds.
  std::int64_t NowMs() const { return now_ / 1'000'000; }

  Nanos now_ = 1'000'000'000;
  Nanos due_ = 0;   // when the running poll timer ticks
  int starts_ = 0;  // the timer's starts seen so far
  test_support::FakeSerialPort port_;
  test_support::ScriptedDeviceList list_;
  LinkHealth health_;
  LinkSession session_{port_, health_, [this] { return now_; }};
  std::set<std::string> existing_paths_;
  // The path check answers from existing_paths_. Tests use it for a port whose path the list never
  // reports.
  Reconnector reconnect_{session_, &list_,
                         [this](const std::string& p) { return existing_paths_.contains(p); }};
  QStringList events_;
};

TEST_F(ReconnectorTest, TheSameDeviceUnderANewPathIsReopenedWithTheSameSettings) {
  Connect(kBoard, "9600,e,7,2");
  const int reads_while_connected = list_.reads;
  Lose();
  // The loss alone starts the wait and drops the open request before any time passes.
  EXPECT_TRUE(reconnect_.waiting());
  EXPECT_FALSE(session_.port_open_requested);
  Run(2000);
  EXPECT_FALSE(port_.IsOpen());
  // The board returns under a new path with the same ids and serial number, next to an unrelated
  // port.
  list_.devices = {Usb("/dev/ttyS0", 0, 0), Usb("/dev/ttyUSB1", 0x0403, 0x6001, "FT4XK2")};
  Run(1000);
  ASSERT_TRUE(port_.IsOpen());
  EXPECT_EQ(port_.port().Text(), "/dev/ttyUSB1");
  EXPECT_EQ(port_.line_settings().Text(), "9600,e,7,2");
  EXPECT_TRUE(session_.port_open_requested);
  EXPECT_EQ(events_, QStringList({"waiting", "reconnected /dev/ttyUSB1"}));
  // The list was read again during the wait, so the new path came from polling.
  EXPECT_GT(list_.reads, reads_while_connected);
  // One open by the user, one by the reconnect: nothing tried before the device had settled.
  EXPECT_EQ(port_.open_calls, 2);
}

TEST_F(ReconnectorTest, DevicesThatAreNotTheLostOneAreNeverOpened) {
  struct Case {
    const char* what;
    SerialDevice lost;
    std::vector<SerialDevice> present;
    QStringList events;
  };
  const Case cases[] = {
      {"another vendor on the old path",
       kBoard,
       {Usb("/dev/ttyUSB0", 0x10c4, 0x6001, "FT4XK2")},
       {"waiting"}},
      {"another product on the old path",
       kPlainAdapter,
       {Usb("/dev/ttyUSB0", 0x1a86, 0x5523)},
       {"waiting"}},
      {"another serial number on the old path",
       kBoard,
       {Usb("/dev/ttyUSB0", 0x0403, 0x6001, "X")},
       {"waiting"}},
      {"an adapter without serial number on another path",
       kPlainAdapter,
       {Usb("/dev/ttyUSB1", 0x1a86, 0x7523)},
       {"waiting"}},
      {"two identical adapters without serial number",
       kPlainAdapter,
       {Usb("/dev/ttyUSB0", 0x1a86, 0x7523), Usb("/dev/ttyUSB1", 0x1a86, 0x7523)},
       {"waiting", "ambiguous /dev/ttyUSB0 /dev/ttyUSB1"}},
  };
  // Each case loses its device for 500 ms, then shows a device that must not be taken. It runs 10
  // s, far beyond any settle or poll, to show no open ever happens.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events_.clear();
    Connect(c.lost);
    const int opens = port_.open_calls;
    Lose();
    Run(500);
    list_.devices = c.present;
    Run(10'000);
    EXPECT_EQ(port_.open_calls, opens);
    EXPECT_TRUE(reconnect_.waiting());
    EXPECT_EQ(events_, c.events);
    // True because the wait was still running. Ending it here lets the next case start from a
    // fresh Connect.
    EXPECT_TRUE(reconnect_.StopWaiting());
  }
}

TEST_F(ReconnectorTest, AmbiguityClearedByUnpluggingTheOtherAdapterReconnects) {
  Connect(kPlainAdapter);
  Lose();
  // The second identical adapter without a serial number makes the lost one ambiguous, so nothing
  // opens while both are present.
  list_.devices = {kPlainAdapter, Usb("/dev/ttyUSB1", 0x1a86, 0x7523)};
  Run(3000);
  EXPECT_FALSE(port_.IsOpen());
  // With one adapter left on the old path, it is the lost one again and opens within the next
  // second.
  list_.devices = {kPlainAdapter};
  Run(1000);
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_EQ(events_, QStringList({"waiting", "ambiguous /dev/ttyUSB0 /dev/ttyUSB1",
                                  "reconnected /dev/ttyUSB0"}));
}

TEST_F(ReconnectorTest, StoppingTheWaitLeavesAReturningDeviceAlone) {
  Connect(kBoard);
  Lose();
  Run(750);
  EXPECT_TRUE(reconnect_.StopWaiting());
  EXPECT_FALSE(reconnect_.waiting());
  // The timer is disabled as well as the wait cleared, so no further tick is scheduled.
  EXPECT_FALSE(reconnect_.poll_timer.Enabled());
  EXPECT_FALSE(reconnect_.StopWaiting());  // said once
  list_.devices = {kBoard};
  const int reads = list_.reads;
  // Poll is called directly, as a tick queued before the stop would be. It must neither read the
  // list nor open the port.
  reconnect_.Poll();  // a tick already queued does nothing
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(list_.reads, reads);
  EXPECT_EQ(events_, QStringList({"waiting", "stopped"}));
}

TEST_F(ReconnectorTest, ClosingOrChangingThePortOnPurposeEndsTheWait) {
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"closed through the session", [this] { session_.ClosePort(); }},
      {"another port chosen", [this] { port_.SetPort(serial::PortName::Path("/dev/ttyACM0")); }},
      {"other line settings", [this] { port_.SetLineSettings("57600,n,8,1"); }},
  };
  // Each deliberate change made during the wait reports "stopped". The board returning afterwards
  // is left closed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events_.clear();
    Connect(kBoard);
    Lose();
    Run(300);
    c.act();
    list_.devices = {kBoard};
    Run(2000);
    EXPECT_FALSE(port_.IsOpen());
    EXPECT_FALSE(reconnect_.waiting());
    EXPECT_EQ(events_, QStringList({"waiting", "stopped"}));
  }
}

TEST_F(ReconnectorTest, FailedOpensBackOffAndTheUsersPortStaysUntilOneWorks) {
  Connect(kBoard);
  Lose();
  // Every open now fails, while the board is present again under ttyUSB3.
  port_.fail_open = true;
  list_.devices = {Usb("/dev/ttyUSB3", 0x0403, 0x6001, "FT4XK2")};
  std::vector<std::int64_t> open_times;
  // Runs in 10 ms steps so each open is timed to 10 ms. The 3000 steps allow 30 s, more than the
  // 17.5 s of gaps plus the first settle.
  for (int i = 0; i < 3000 && open_times.size() < 7; ++i) {
    const int before = port_.open_calls;
    Run(10);
    if (port_.open_calls != before) open_times.push_back(NowMs());
  }
  ASSERT_EQ(open_times.size(), 7u);
  std::vector<std::int64_t> gaps;
  for (std::size_t i = 1; i < open_times.size(); ++i)
    gaps.push_back(open_times[i] - open_times[i - 1]);
  // The gaps between attempts match ReconnectPlan's back-off, doubling from 500 ms and held at
  // 5000.
  EXPECT_EQ(gaps, (std::vector<std::int64_t>{500, 1000, 2000, 4000, 5000, 5000}));
  // After failed attempts the port still names the user's old path.
  EXPECT_EQ(port_.port().Text(), "/dev/ttyUSB0");
  port_.fail_open = false;
  // Five seconds covers the longest back-off, so the next attempt succeeds and the port takes the
  // new path.
  Run(5000);
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_EQ(port_.port().Text(), "/dev/ttyUSB3");
}

TEST_F(ReconnectorTest, NothingIsPolledWhileConnectedOrClosedOnPurpose) {
  Connect(kBoard);
  EXPECT_FALSE(reconnect_.poll_timer.Enabled());
  // The only read so far is the one RememberDevice made.
  EXPECT_EQ(list_.reads, 1);  // the one look that remembered the device
  Lose();
  list_.devices = {kBoard};
  Run(1000);
  ASSERT_TRUE(port_.IsOpen());
  // After the reconnect, the timer is neither enabled nor running, and 60 s of time brings no list
  // reads.
  EXPECT_FALSE(reconnect_.poll_timer.Enabled());
  EXPECT_FALSE(reconnect_.poll_timer.Running());
  const int reads = list_.reads;
  Run(60'000);
  EXPECT_EQ(list_.reads, reads);
  session_.ClosePort();  // the switch
  // A deliberate close does not start polling.
  EXPECT_FALSE(reconnect_.poll_timer.Running());
  EXPECT_EQ(events_, QStringList({"waiting", "reconnected /dev/ttyUSB0"}));
}

TEST_F(ReconnectorTest, APathTheListDoesNotReportIsReopenedOnceItExistsAgain) {
  // The port is opened on a path the list never reports, so it is remembered as unlisted.
  existing_paths_ = {"/tmp/tarvel/board"};
  port_.SetPort(serial::PortName::Path("/tmp/tarvel/board"));
  port_.Open();
  reconnect_.RememberDevice();
  existing_paths_.clear();
  port_.LoseDevice();
  Run(2000);
  EXPECT_FALSE(port_.IsOpen());
  // Still one read after 2 s: during the wait, the unlisted path is checked through the path
  // check, not the list.
  EXPECT_EQ(list_.reads, 1);  // an unlisted path is looked at directly
  existing_paths_ = {"/tmp/tarvel/board"};
  // 600 ms covers one poll of at most 250 ms plus the 300 ms settle.
  Run(600);
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_EQ(events_, QStringList({"waiting", "reconnected /tmp/tarvel/board"}));
}

TEST_F(ReconnectorTest, WithoutADeviceListALostDeviceStaysLost) {
  // This Reconnector has no device list.
  Reconnector without{session_, nullptr};
  Connect(kBoard);
  without.RememberDevice();
  reconnect_.StopWaiting();
  Lose();
  EXPECT_FALSE(without.waiting());
  EXPECT_FALSE(without.poll_timer.Enabled());
}

// Reconnect time from the device's return to the open, for every phase of the return against
// the looks: the worst case is the figure docs/performance.md records.
TEST_F(ReconnectorTest, ReconnectsWithinASecondOfTheDeviceReturning) {
  std::int64_t worst = 0;
  // The return is shifted in 5 ms steps across one whole poll interval, so the worst offset
  // between the return and the next look is measured.
  for (std::int64_t phase = 0; phase < ReconnectPlan::kPollMs; phase += 5) {
    SCOPED_TRACE(phase);
    Connect(kBoard);
    Lose();
    Run(1000 + phase);
    list_.devices = {Usb("/dev/ttyUSB1", 0x0403, 0x6001, "FT4XK2")};
    const std::int64_t back_at = NowMs();
    // One-millisecond steps time the open exactly. The 5 s cap keeps a failing phase from running
    // forever.
    while (!port_.IsOpen() && NowMs() - back_at < 5000)
      Run(1);
    ASSERT_TRUE(port_.IsOpen());
    worst = std::max(worst, NowMs() - back_at);
    // Closing on purpose ends the wait, so the next phase starts from a new Connect.
    session_.ClosePort();
  }
  EXPECT_LE(worst, 1000);
  // The worst case is a return just after a look: up to one poll until the device is seen, then
  // the full settle.
  EXPECT_LE(worst, ReconnectPlan::kPollMs + ReconnectPlan::kSettleMs);
  // Stores the worst case as a property in the test's result output.
  RecordProperty("worst_reconnect_ms", static_cast<int>(worst));
  std::cout << "worst reconnect after the device's return: " << worst << " ms\n";
}

#ifdef _WIN32
TEST_F(ReconnectorTest, AWindowsAdapterBackUnderAnotherComNumberIsReopenedThere) {
  struct Case {
    const char* back_as;  // the COM name the adapter returns under
    const char* stored;   // the port's text for OSC.ini afterwards
  };
  // The reopened port's system name is always the COM name it returned under. Its stored text is
  // "12" for COM12 but "COM23" for COM23.
  for (const Case& c : {Case{"COM12", "12"}, Case{"COM23", "COM23"}}) {
    SCOPED_TRACE(c.back_as);
    events_.clear();
    list_.devices = {Usb("COM7", 0x0403, 0x6001, "FT4XK2")};
    port_.SetPort(*serial::PortName::FromText("COM7"));
    port_.Open();
    session_.port_open_requested = true;
    reconnect_.RememberDevice();
    Lose();
    // COM3 has the same vendor and product but another serial number, so only the returning
    // adapter matches.
    list_.devices = {Usb("COM3", 0x0403, 0x6001, "OTHER"),
                     Usb(c.back_as, 0x0403, 0x6001, "FT4XK2")};
    Run(1000);
    ASSERT_TRUE(port_.IsOpen());
    EXPECT_EQ(port_.port().Text(), c.stored);
    EXPECT_EQ(port_.port().SystemName(), c.back_as);
    EXPECT_EQ(events_, QStringList({"waiting", QStringLiteral("reconnected ") + c.back_as}));
    // Closing lets the next case open COM7 afresh.
    port_.Close();
  }
}
#endif

}  // namespace
}  // namespace tarvel::station
