// The optical-flow window: samples add up on the cross, the return to zero one second after
// the last one (and at once with "坐标清零"), the raw-value labels, and the screen pointer that
// only moves while the user has ticked the box.

#include "windows/optical_flow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "support/recording_pointer.h"
#include "support/window_texts.h"
#include "widgets/led_bar.h"

namespace tarvel::windows {
namespace {

// The window is built with pointer_, so pointer_ must be declared first: members are constructed
// in declaration order.
class OpticalFlowTest : public ::testing::Test {
 protected:
  // Bars as (left, right, up, down).
  std::array<double, 4> Bars() const {
    return {window_.iLedBarX2->Position(), window_.iLedBarX1->Position(),
            window_.iLedBarX3->Position(), window_.iLedBarX4->Position()};
  }

  test_support::RecordingPointer pointer_;
  Optical_Flow window_{pointer_};
};

TEST_F(OpticalFlowTest, SamplesAddUpOnTheCrossAndLabels) {
  // Samples add up: (3,-2) then (4,-1) gives (7,-3). A positive x fills the left bar by 7 and a
  // negative y fills the up bar by 3. Adding (-10,8) then makes (-3,5), which shows as right 3 and
  // down 5.
  window_.Decode_Flow({3, -2});
  window_.Decode_Flow({4, -1});
  EXPECT_EQ(window_.flow_x, 7);
  EXPECT_EQ(window_.flow_y, -3);
  EXPECT_EQ(Bars(), (std::array<double, 4>{7, 0, 3, 0}));
  EXPECT_EQ(window_.Label3->text(), "X坐标 : 7");
  EXPECT_EQ(window_.Label4->text(), "Y坐标 : -3");
  // The Motion labels show only the last raw sample (4,-1), while the coordinate labels show the
  // running sum.
  EXPECT_EQ(window_.Label1->text(), "Motion X :4");
  EXPECT_EQ(window_.Label2->text(), "Motion Y :-1");
  window_.Decode_Flow({-10, 8});
  EXPECT_EQ(Bars(), (std::array<double, 4>{0, 3, 0, 5}));
  // Every sample arms Timer1 for 1000 ms, so the cross returns to zero one second after the last
  // sample.
  EXPECT_TRUE(window_.Timer1.Enabled());
  EXPECT_EQ(window_.Timer1.Interval(), 1000);
}

TEST_F(OpticalFlowTest, ReturnToZeroEmptiesBarsButKeepsLabels) {
  window_.Decode_Flow({3, -2});
  window_.Decode_Flow({4, -1});
  // Calling the tick handler directly runs the return to zero without waiting a second.
  window_.Timer1_Tick();
  EXPECT_EQ(window_.flow_x, 0);
  EXPECT_EQ(window_.flow_y, 0);
  EXPECT_EQ(Bars(), (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(window_.Timer1.Enabled());
  // The return to zero keeps the coordinate labels at their last sums. The next sample starts
  // again from 0, so (1,1) shows 1 and 1.
  EXPECT_EQ(window_.Label3->text(), "X坐标 : 7");
  window_.Decode_Flow({1, 1});
  EXPECT_EQ(window_.Label3->text(), "X坐标 : 1");
  EXPECT_EQ(window_.Label4->text(), "Y坐标 : 1");
}

TEST_F(OpticalFlowTest, ZeroSampleRestartsTheCountdownOnly) {
  window_.Decode_Flow({5, 5});
  // Starts() counts timer starts. A (0,0) sample must raise it while the sum stays at 5.
  const int starts = window_.Timer1.Starts();
  window_.Decode_Flow({0, 0});
  EXPECT_GT(window_.Timer1.Starts(), starts);
  EXPECT_EQ(window_.flow_x, 5);
}

TEST_F(OpticalFlowTest, ClearButtonReturnsToZeroAtOnce) {
  window_.Decode_Flow({20, 30});
  // The button sets the interval to 1 ms, and qWaitFor spins the event loop for up to 2 s until
  // that tick has run.
  window_.Command1->click();
  EXPECT_EQ(window_.Timer1.Interval(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window_.Timer1.Enabled(); }, 2000));
  EXPECT_EQ(Bars(), (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_EQ(window_.Label3->text(), "X坐标 : 20");
}

TEST_F(OpticalFlowTest, RealTimeReturnAfterOneSecond) {
  // Here the real 1 s countdown runs, with up to 3 s allowed.
  window_.Decode_Flow({9, 9});
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_.flow_x == 0; }, 3000));
}

TEST_F(OpticalFlowTest, PointerMovesOnlyWhileTheBoxIsTicked) {
  EXPECT_FALSE(window_.Check1->isChecked());
  window_.Decode_Flow({3, -2});
  EXPECT_TRUE(pointer_.placed.empty());
  window_.Check1->setChecked(true);
  // Only this sample is placed, and at its own value (640,480), not at the running sum (643,478).
  window_.Decode_Flow({640, 480});
  window_.Check1->setChecked(false);
  window_.Decode_Flow({10, 10});
  ASSERT_EQ(pointer_.placed.size(), 1u);
  EXPECT_EQ(pointer_.placed[0], QPoint(640, 480));
}

TEST(OpticalFlowTexts, CaptionFrameButtonAndBox) {
  test_support::RecordingPointer pointer;
  Optical_Flow window(pointer);
  // The texts are joined with newlines so that one contains() check finds each caption, frame,
  // button and box text.
  const QString texts = test_support::WindowTexts(window).join('\n');
  for (const char* text : {"Optical_Flow", "模拟坐标", "坐标清零", "光流控制鼠标指针"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
}

TEST(ScreenPointerClip, PositionsOutsideTheScreenMoveToItsEdge) {
  // On a 1920x1080 screen, coordinates clamp to 0..1919 and 0..1079, the last pixels inside. For
  // example, -5 becomes 0 and 2000 becomes 1079, while a point already inside stays as it is.
  const QRect screen(0, 0, 1920, 1080);
  struct Case {
    QPoint in, out;
  } cases[] = {{{3, -2}, {3, 0}},
               {{-5, 2000}, {0, 1079}},
               {{5000, 500}, {1919, 500}},
               {{100, 100}, {100, 100}}};
  for (const Case& c : cases)
    EXPECT_EQ(platform::ClipToScreen(c.in, screen), c.out);
}

}  // namespace
}  // namespace tarvel::windows
