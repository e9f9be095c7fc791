// The splash window: its fade, its hand-over to the main window and the click that skips it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QtTest/QTest>
#include <cmath>

#include "support/window_texts.h"
#include "windows/start.h"

namespace tarvel::windows {
namespace {

// QPointer turns null if the window is destroyed elsewhere, so the destructor's delete then does
// nothing.
struct StartFixture {
  int handed_over = 0;
  // The hand-over callback counts its calls, so the tests can check it runs exactly once.
  QPointer<Start> window = new Start([this] { ++handed_over; });
  ~StartFixture() { delete window.data(); }
  // The window's opacity as the 0..255 level that set it.
  int Level() const { return static_cast<int>(std::lround(window->windowOpacity() * 255)); }
};

TEST(StartTest, ShowsItsTexts) {
  StartFixture f;
  EXPECT_EQ(test_support::WindowTexts(*f.window),
            QStringList({"caption: 启动中.....", "label: 当前版本：Flight V 2.8",
                         "label: Powered By www.tarvel.example.com"}));
  EXPECT_FALSE(f.window->SplashPic->pixmap().isNull());
}

TEST(StartTest, ComesUpInTheMiddleOfItsScreen) {
  StartFixture f;
  f.window->show();
  const QRect available = f.window->screen()->availableGeometry();
  // The frame's centre may be at most 1 pixel from the centre of the available area, which allows
  // for rounding with odd sizes.
  EXPECT_LE((f.window->frameGeometry().center() - available.center()).manhattanLength(), 1);
}

TEST(StartTest, FadesInHoldsFadesOutAndHandsOver) {
  StartFixture f;
  // Form_Activate arms the timer without showing the window; the first tick shows it.
  f.window->Form_Activate();
  EXPECT_TRUE(f.window->isHidden());
  struct Step {
    int interval_before;  // ms
    int level;
  };
  std::vector<Step> expected;
  // The steps are ten 20 ms rises of 25 up to 250, an 800 ms hold ending at 251, ten 15 ms falls
  // from 230 to 5, and a last 13 ms step to 4: 22 ticks in all.
  for (int i = 1; i <= 10; ++i)
    expected.push_back({20, 25 * i});
  expected.push_back({800, 251});
  for (int i = 0; i < 10; ++i)
    expected.push_back({15, 230 - 25 * i});
  expected.push_back({13, 4});
  for (std::size_t tick = 0; tick < expected.size(); ++tick) {
    SCOPED_TRACE(tick + 1);
    // Each step checks the interval the timer holds before its tick runs.
    EXPECT_EQ(f.window->Timer1.Interval(), expected[tick].interval_before);
    EXPECT_EQ(f.handed_over, 0);
    f.window->Timer1_Tick();
    if (tick == 0) {
      EXPECT_TRUE(f.window->isVisible());
    }
    EXPECT_EQ(f.Level(), expected[tick].level);
  }
  EXPECT_EQ(f.handed_over, 1);
  EXPECT_FALSE(f.window->Timer1.Enabled());
  EXPECT_FALSE(f.window->isVisible());
}

TEST(StartTest, AClickOnThePictureHandsOverAtOnce) {
  StartFixture f;
  f.window->Form_Activate();
  f.window->Timer1_Tick();
  f.window->Timer1_Tick();
  // After two ticks, a click on the picture hands over at once and stops the timer.
  QTest::mouseClick(f.window->SplashPic, Qt::LeftButton);
  EXPECT_EQ(f.handed_over, 1);
  EXPECT_FALSE(f.window->Timer1.Enabled());
  f.window->Timer1_Tick();  // a tick already due changes nothing
  EXPECT_EQ(f.handed_over, 1);
}

TEST(StartTest, ShowingItRunsTheWholeAnimationOnItsTimer) {
  StartFixture f;
  QElapsedTimer clock;
  clock.start();
  f.window->show();
  // WaitForMoreEvents lets the real timer drive the fade, with 5 s as the bound of a failure.
  while (f.handed_over == 0 && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  EXPECT_EQ(f.handed_over, 1);
  // The intervals add up to 200 + 800 + 150 + 13 = 1163 ms.
  EXPECT_GE(clock.elapsed(), 1000);  // about 1.2 s
}

}  // namespace
}  // namespace tarvel::windows
