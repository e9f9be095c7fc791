// Where the main window and the other windows open when the user's settings hold a place that
// cannot be used: far off every screen, larger than the screen, or maximised over such a place.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <optional>

#include "app/window_memory.h"
#include "support/scratch_dir.h"

namespace tarvel::app {
namespace {

// What Qt stores for a window at `geometry`, maximised or not.
QByteArray StoredPlace(const QRect& geometry, bool maximised) {
  QMainWindow window;
  window.setGeometry(geometry);
  if (maximised) window.setWindowState(Qt::WindowMaximized);
  return window.saveGeometry();
}

class WindowMemoryTest : public ::testing::Test {
 protected:
  QSettings& Settings() { return settings_; }
  const QRect available_ = QGuiApplication::primaryScreen()->availableGeometry();

 private:
  test_support::ScratchDir dir_{"tarvel_window_memory_"};
  QSettings settings_{QString::fromStdU16String((dir_.path() / "user.ini").u16string()),
                      QSettings::IniFormat};
};

TEST_F(WindowMemoryTest, TheMainWindowUsesAStoredPlaceOnlyWhenItIsWhollyOnAScreen) {
  const QSize own(400, 300);  // the main window's size before any stored place
  const QSize screen = available_.size();
  struct Case {
    const char* what;
    QRect stored;
    bool maximised;
    std::optional<QRect> used;  // empty: the default place, centred at its own size
  };
  const Case cases[] = {
      {"far off every screen", {-100000, -100000, 200000, 200000}, false, {}},
      {"larger than the screen", {0, 0, screen.width() + 1080, screen.height() + 920}, false, {}},
      {"beyond the right edge", {available_.right() - 100, 100, 300, 200}, false, {}},
      {"maximised over a place off every screen", {-100000, -100000, 200000, 200000}, true, {}},
      {"maximised over a place larger than the screen", {0, 0, 3000, 2000}, true, {}},
      {"on the screen",
       {available_.left() + 40, available_.top() + 50, 300, 200},
       false,
       QRect(available_.left() + 40, available_.top() + 50, 300, 200)},
      {"maximised over a place on the screen",
       {available_.left() + 40, available_.top() + 50, 300, 200},
       true,
       QRect(available_.left() + 40, available_.top() + 50, 300, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings().setValue("windows/main", StoredPlace(c.stored, c.maximised));
    QMainWindow main;
    main.resize(own);
    WindowMemory memory(&Settings());
    memory.TrackMain(main);
    main.show();
    QCoreApplication::processEvents();
    if (c.used) {
      EXPECT_EQ(main.isMaximized(), c.maximised);
      EXPECT_EQ(main.normalGeometry(), *c.used);
    } else {
      EXPECT_FALSE(main.isMaximized());
      EXPECT_EQ(main.size(), own);
      // Centred with room for a title bar.
      EXPECT_LE((main.geometry().center() - available_.center()).manhattanLength(), 40);
    }
    EXPECT_TRUE(available_.contains(main.frameGeometry()));
  }
}

TEST_F(WindowMemoryTest, AnotherWindowWithAStoredPlaceLargerThanTheScreenOpensAtItsOwnSize) {
  QMainWindow main;
  main.resize(300, 200);
  WindowMemory memory(&Settings());
  memory.TrackMain(main);
  main.show();
  Settings().setValue("windows/about", StoredPlace({0, 0, 3000, 2000}, false));
  QWidget about;
  about.resize(200, 150);
  memory.Track(about, "about");
  about.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(about.size(), QSize(200, 150));
  EXPECT_TRUE(available_.contains(about.frameGeometry()));
}

}  // namespace
}  // namespace tarvel::app
