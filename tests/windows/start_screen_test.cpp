// The splash's fade on a real X server (CTest runs this program under xvfb-run, with the
// compositor xcompmgr when it is installed): every opacity step reaches the server while its
// tick is being handled, not when the next X event happens to come.

#include <gtest/gtest.h>

#include <poll.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "windows/start.h"

namespace tarvel::windows {
namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
      &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A second client of the X server: what it sees has reached the server.
class Watcher {
 public:
  Watcher() : c_(xcb_connect(nullptr, nullptr)) { opacity_ = Atom(c_, "_NET_WM_WINDOW_OPACITY"); }
  ~Watcher() { xcb_disconnect(c_); }
  bool ok() const { return !xcb_connection_has_error(c_); }

  bool CompositorRuns() {
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, Atom(c_, "_NET_WM_CM_S0")),
                                      nullptr),
        &std::free);
    return reply && reply->owner != XCB_WINDOW_NONE;
  }
  void Watch(xcb_window_t window) {
    window_ = window;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
    Sync();
  }
  // Waits (at most `limit_ms`, the bound of a failure) for the opacity to change; its new
  // value as a level 0..255, or -1 when no change came.
  int NextOpacityLevel(int limit_ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limit_ms) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        const bool ours = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                          reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == opacity_;
        std::free(event);
        if (ours) return Level();
      }
      pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
      poll(&fd, 1, 10);
    }
    return -1;
  }

 private:
  void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
  int Level() {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window_, opacity_, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) return -1;
    const auto value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return static_cast<int>(std::lround(value / 4294967295.0 * 255));
  }

  xcb_connection_t* c_;
  xcb_atom_t opacity_ = XCB_ATOM_NONE;
  xcb_window_t window_ = XCB_WINDOW_NONE;
};

TEST(StartScreenTest, EveryOpacityStepReachesTheServerInItsTick) {
  Watcher watcher;
  ASSERT_TRUE(watcher.ok()) << "no X server";
  QProcess compositor;
  if (const QString xcompmgr = QStandardPaths::findExecutable("xcompmgr"); !xcompmgr.isEmpty()) {
    compositor.start(xcompmgr, {});
    QElapsedTimer clock;
    clock.start();
    while (!watcher.CompositorRuns() && clock.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(watcher.CompositorRuns());
  }

  bool handed_over = false;
  Start splash([&] { handed_over = true; });
  watcher.Watch(static_cast<xcb_window_t>(splash.winId()));
  struct Step {
    int set, seen;
  };
  std::vector<Step> steps;
  // After the splash's own handler: the step just taken must already be at the server.
  QObject::connect(&splash.Timer1, &platform::Timer::tick, [&] {
    const int set = static_cast<int>(std::lround(splash.windowOpacity() * 255));
    const bool missed = !steps.empty() && steps.back().seen != steps.back().set;
    steps.push_back({set, missed ? -1 : watcher.NextOpacityLevel(500)});
  });
  splash.show();
  QElapsedTimer clock;
  clock.start();
  while (!handed_over && clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  ASSERT_TRUE(handed_over);
  ASSERT_EQ(steps.size(), 22u);
  for (std::size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(steps[i].seen, steps[i].set) << "step " << i + 1;
  if (compositor.state() != QProcess::NotRunning) {
    compositor.terminate();
    compositor.waitForFinished(2000);
  }
}

}  // namespace
}  // namespace tarvel::windows
