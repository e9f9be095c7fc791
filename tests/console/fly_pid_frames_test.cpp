// What the flight-controller frames do to the console: the PWM record and Timer1, the loop
// gains, GPS, target and status texts, the tracking plot, and loading the window on the way.

#include <qcustomplot.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <functional>

#include "fly_pid_test_fixture.h"
#include "link/decoders.h"
#include "link/frame.h"
#include "link/frame_types.h"
#include "widgets/led_bar.h"
#include "widgets/readout_label.h"
#include "widgets/wave_canvas.h"
#include "widgets/wave_plot.h"

namespace tarvel::console {
namespace {

// Storing a PWM frame before the console is loaded only fills the station's channel record: it
// neither loads the window nor sends anything.
TEST_F(FlyPidTest, PwmFramesOnlyFillTheRecordAndTimer1ShowsIt) {
  port_.Open();
  // The payload's six channel values are the ones expected in the record below.
  const Bytes payload = {0x05, 0xDC, 0x05, 0xDC, 0x03, 0xE8, 0x07, 0xD0, 0x05, 0xDC, 0x05, 0xDC};
  StorePwmIn(*link::DecodePwmIn(payload));
  EXPECT_FALSE(w().loaded());
  EXPECT_TRUE(port_.written.empty());
  EXPECT_EQ(channels().inch, (std::array<float, 6>{1500, 1500, 1000, 2000, 1500, 1500}));

  w().EnsureLoaded();  // resets the record to 1500
  // The frame is stored again because loading put every channel back to 1500.
  StorePwmIn(*link::DecodePwmIn(payload));
  StorePwmOut({{1100, 1200, 1300, 1400, 1600, 1700, 1800, 2500}});
  // Showing the window paints the bars and labels from the record at once, without waiting for
  // Timer1.
  w().show();  // the bars as they stand now
  EXPECT_EQ(C<widgets::LedBar>("iLedBarX1")->Position(), 1000);
  EXPECT_EQ(C<QLabel>("Label6")->text(), "1000");
  EXPECT_EQ(C<widgets::LedBar>("iLedBarX2")->Position(), 2000);
  EXPECT_EQ(C<QLabel>("Label8")->text(), "2000");
  EXPECT_EQ(C<widgets::LedBar>("iLedBarX5")->Position(), 1100);
  EXPECT_EQ(C<QLabel>("Label14")->text(), "1100");
  EXPECT_EQ(C<widgets::LedBar>("iLedBarX12")->Position(), 2100);  // the bar stops at its end
  EXPECT_EQ(C<QLabel>("Label28")->text(), "2500");                // the label tells the truth
}

TEST_F(FlyPidTest, EveryWidgetFrameLoadsTheHiddenWindowOnce) {
  port_.Open();
  const std::function<void()> updates[] = {
      [&] { w().Decode_Track({}); },  [&] { w().Decode_PID({4, 0, 0, 0}); },
      [&] { w().Decode_GPS({}); },    [&] { w().Decode_Target({}); },
      [&] { w().Decode_Status({}); }, [&] { w().ToggleGpsLed(); },
      [&] { w().ToggleTargetLed(); }, [&] { w().ToggleStatusLed(); }};
  for (const auto& update : updates) {
    // Each update gets a fresh, unloaded console on the same station, and clearing the port drops
    // the select frame the previous console's load step sent.
    MakeWindow();
    port_.written.clear();
    // Running each update twice checks that the second call does not repeat the load step.
    update();
    update();
    EXPECT_TRUE(w().loaded());
    EXPECT_FALSE(w().isVisible());
    EXPECT_EQ(port_.written.size(), 1u);  // the load step's loop select, once
  }
}

// The five write buttons, one per loop, start disabled until their loop's gains are read.
TEST_F(FlyPidTest, PidFrameFillsItsLoopsBoxesAndEnablesOnlyItsWriteButton) {
  QPushButton* writes[] = {C<QPushButton>("Command2"), C<QPushButton>("Command3"),
                           C<QPushButton>("Command5"), C<QPushButton>("Command8"),
                           C<QPushButton>("Command11")};
  for (QPushButton* b : writes)
    EXPECT_FALSE(b->isEnabled());
  // Loop 2 fills Text6, Text5 and Text4 with three decimals, so 1.23456 shows as 1.235 and -0.0004
  // as 0.000; Text1, a box of another loop, keeps its 0.
  w().Decode_PID({2, 1.23456f, -0.0004f, 12.5f});
  EXPECT_EQ(C<QLineEdit>("Text6")->text(), "1.235");
  EXPECT_EQ(C<QLineEdit>("Text5")->text(), "0.000");
  EXPECT_EQ(C<QLineEdit>("Text4")->text(), "12.500");
  EXPECT_EQ(C<QLineEdit>("Text1")->text(), "0");
  EXPECT_TRUE(C<QPushButton>("Command3")->isEnabled());
  for (QPushButton* b : {C<QPushButton>("Command2"), C<QPushButton>("Command5"),
                         C<QPushButton>("Command8"), C<QPushButton>("Command11")})
    EXPECT_FALSE(b->isEnabled());
  // Out-of-range loops change nothing.
  w().Decode_PID({6, 9, 9, 9});
  // Loop 0, like loop 6, is outside 1 to 5, so neither frame touches loop 5's Text13 or enables
  // Command11.
  w().Decode_PID({0, 9, 9, 9});
  EXPECT_EQ(C<QLineEdit>("Text13")->text(), "0");
  EXPECT_FALSE(C<QPushButton>("Command11")->isEnabled());
}

// Longitude and latitude show four decimals, altitude, course and speed one, satellites a whole
// count.
TEST_F(FlyPidTest, GpsFrameTexts) {
  const Bytes east = {0x00, 0x12, 0x4F, 0xFA, 0x00, 0x04, 0x9E, 0xE5,
                      0xFF, 0xF6, 0x09, 0x0D, 0x7A, 0x00, 0x2D};
  w().Decode_GPS(*link::DecodeGps(east));
  EXPECT_EQ(C<QLabel>("Label29")->text(), "经度:120.0122度");
  EXPECT_EQ(C<QLabel>("Label48")->text(), "纬度:30.2821度");
  EXPECT_EQ(C<QLabel>("Label49")->text(), "高度:-1.0米");
  EXPECT_EQ(C<QLabel>("Label52")->text(), "锁定卫星:9颗");
  EXPECT_EQ(C<QLabel>("Label50")->text(), "航向:345.0度");
  EXPECT_EQ(C<QLabel>("Label51")->text(), "速度:4.5m/s");
  Bytes west = east;
  // The west copy changes only the first four bytes, and only the longitude label is checked for
  // the flipped sign.
  west[0] = 0xFF, west[1] = 0xED, west[2] = 0xB0, west[3] = 0x06;
  w().Decode_GPS(*link::DecodeGps(west));
  EXPECT_EQ(C<QLabel>("Label29")->text(), "经度:-120.0122度");
}

TEST_F(FlyPidTest, TargetFrameTexts) {
  // Altitude rounds 15.25 to one decimal, giving 15.3, and the Y control value 0.04 shows as 0.0.
  w().Decode_Target({120.0122f, -30.5f, 15.25f, 123.4f, -2.5f, 0.04f});
  EXPECT_EQ(C<QLabel>("Label58")->text(), "经度:120.0122度");
  EXPECT_EQ(C<QLabel>("Label57")->text(), "纬度:-30.5度");
  EXPECT_EQ(C<QLabel>("Label56")->text(), "高度:15.3米");
  EXPECT_EQ(C<QLabel>("Label53")->text(), "距离:123.4米");
  EXPECT_EQ(C<QLabel>("Label55")->text(), "X控制量:-2.5度");
  EXPECT_EQ(C<QLabel>("Label54")->text(), "Y控制量:0.0度");
}

// Before any status frame the mode label shows its manual text.
TEST_F(FlyPidTest, StatusFrameTextsAndUnknownModeKeepsTheModeLabel) {
  EXPECT_EQ(C<QLabel>("Label59")->text(), "工作模式:手动");
  // Mode 2 replaces the whole label text, with no prefix.
  w().Decode_Status({2, 11.1f, 5.0f, 3, 17, 3600});
  EXPECT_EQ(C<QLabel>("Label59")->text(), "平衡模式");
  EXPECT_EQ(C<QLabel>("Label61")->text(), "电池电压:11.1V");
  EXPECT_EQ(C<QLabel>("Label60")->text(), "舵机电压:5.0V");
  EXPECT_EQ(C<QLabel>("Label62")->text(), "错误代码:3");
  EXPECT_EQ(C<QLabel>("Label64")->text(), "I2C错误次数:17次");
  EXPECT_EQ(C<QLabel>("Label63")->text(), "开机时间:3600秒");
  // Mode 7 is not a known mode, so the label keeps the previous mode while the other texts still
  // update.
  w().Decode_Status({7, 10.0f, 5.0f, 0, 0, 3601});
  EXPECT_EQ(C<QLabel>("Label59")->text(), "平衡模式");
  EXPECT_EQ(C<QLabel>("Label61")->text(), "电池电压:10.0V");
  EXPECT_EQ(C<QLabel>("Label63")->text(), "开机时间:3601秒");
}

// Each TYPE's read-outs grey when the main window's snapshot calls it stale, and its next frame
// draws them normally again.
TEST_F(FlyPidTest, ReadOutsGreyWhileTheirTypeIsQuietAndRecoverWithItsNextFrame) {
  // The labels checked here are read-out labels, so the cast reaches their stale flag.
  const auto stale = [](QLabel* l) { return static_cast<widgets::ReadoutLabel*>(l)->stale(); };
  station::LinkHealthSnapshot health;
  // GPS, target and status are stale in the snapshot; track is not.
  health.types = {{.type = link::kTypeTrack, .frames = 9, .stale = false},
                  {.type = link::kTypeGps, .frames = 5, .stale = true},
                  {.type = link::kTypeTarget, .frames = 5, .stale = true},
                  {.type = link::kTypeStatus, .frames = 5, .stale = true}};
  emit station_->ticker.checked(health);  // the once-a-second look at the link
  for (QLabel* l : {C<QLabel>("Label29"), C<QLabel>("Label52"), C<QLabel>("Label53"),
                    C<QLabel>("Label59"), C<QLabel>("Label64")})
    EXPECT_TRUE(stale(l)) << l->text().toStdString();
  // Label42 shows track values, and the track type is not stale.
  EXPECT_FALSE(stale(C<QLabel>("Label42")));
  // Even empty reports count as a new frame and clear the grey.
  w().Decode_GPS({});
  w().Decode_Target({});
  w().Decode_Status({});
  for (QLabel* l : {C<QLabel>("Label29"), C<QLabel>("Label52"), C<QLabel>("Label53"),
                    C<QLabel>("Label59"), C<QLabel>("Label64")})
    EXPECT_FALSE(stale(l)) << l->text().toStdString();
}

TEST_F(FlyPidTest, TrackFrameAddsOnePointPerChannelAndShowsTheValues) {
  w().Decode_Track({12.345f, -3.0f, 0.004f});
  // The plot clock advances 50 ms between the two samples, so they get different time stamps.
  now_ += 0.05;
  w().Decode_Track({12.5f, -2.5f, 1.0f});
  for (int ch = 0; ch < 3; ++ch) {
    EXPECT_EQ(C<widgets::WavePlot>("iPlotX1")->point_count(ch), 2) << ch;
    // One sample's three values share one time stamp.
    EXPECT_EQ(C<widgets::WavePlot>("iPlotX1")->plot()->graph(ch)->data()->at(1)->key,
              C<widgets::WavePlot>("iPlotX1")->plot()->graph(0)->data()->at(1)->key);
  }
  // The labels show the newest sample with two decimals.
  EXPECT_EQ(C<QLabel>("Label42")->text(), "目标值：12.50");
  EXPECT_EQ(C<QLabel>("Label43")->text(), "当前值：-2.50");
  EXPECT_EQ(C<QLabel>("Label44")->text(), "控制量：1.00");
}

TEST_F(FlyPidTest, TheTrackingPlotBreaksWhereThePortClosed) {
  // Frames delivered to the port reach the plot only through this connection to the session's
  // track signal.
  QObject::connect(&station_->session, &station::LinkSession::trackFrame, window_.get(),
                   [this](const link::TrackReport& r) { w().Decode_Track(r); });
  // A track frame with twelve zero payload bytes, delivered twice while the port is open and once
  // after closing it.
  const Bytes frame = link::BuildFrame(link::kTypeTrack, Bytes(12, 0));
  for (const bool close_first : {false, false, true}) {
    if (close_first) station_->session.ClosePort();
    port_.Deliver(frame);
  }
  for (int ch = 0; ch < 3; ++ch) {
    const auto data = C<widgets::WavePlot>("iPlotX1")->plot()->graph(ch)->data();
    // Two points from the open port, a NaN break where the port closed, then the third frame's
    // point.
    ASSERT_EQ(data->size(), 4) << ch;
    EXPECT_TRUE(std::isnan(data->at(2)->value) && !std::isnan(data->at(3)->value)) << ch;
  }
}

TEST_F(FlyPidTest, PlotControlsHideOnlyTheOutputTraceAndFollowTheNewest) {
  // Check2 hides channel 2, the output trace, and leaves channels 0 and 1 shown.
  C<QCheckBox>("Check2")->click();
  EXPECT_FALSE(C<widgets::WavePlot>("iPlotX1")->channel_visible(2));
  EXPECT_TRUE(C<widgets::WavePlot>("iPlotX1")->channel_visible(0));
  EXPECT_TRUE(C<widgets::WavePlot>("iPlotX1")->channel_visible(1));
  C<QCheckBox>("Check2")->click();
  EXPECT_TRUE(C<widgets::WavePlot>("iPlotX1")->channel_visible(2));

  w().Decode_Track({1, 2, 3});
  // Panning back in time stops the view from following the newest samples; Command7 turns
  // following back on.
  C<widgets::WavePlot>("iPlotX1")->canvas().PanTime(-5);
  EXPECT_FALSE(C<widgets::WavePlot>("iPlotX1")->view().following());
  C<QPushButton>("Command7")->click();
  EXPECT_TRUE(C<widgets::WavePlot>("iPlotX1")->view().following());
}

}  // namespace
}  // namespace tarvel::console

namespace tarvel::console {
namespace {

// Timer1 with the real event loop: the bars follow the channel record by themselves.
TEST_F(FlyPidTest, Timer1ShowsTheChannelsWhenTheEventLoopRuns) {
  w().show();
  StorePwmIn({{1234, 1500, 1500, 1500, 1500, 1500}});
  // Nothing calls the timer directly here, so the test waits up to two seconds for Timer1 to tick
  // in the event loop and copy the record into the label.
  EXPECT_TRUE(QTest::qWaitFor([&] { return C<QLabel>("Label2")->text() == "1234"; }, 2000));
  EXPECT_EQ(C<widgets::LedBar>("input1")->Position(), 1234);
}

}  // namespace
}  // namespace tarvel::console

namespace tarvel::console {
namespace {

// Hidden, the console's timer leaves its bars alone; showing it brings them up to date at once.
TEST_F(FlyPidTest, AHiddenConsoleCatchesUpWhenShown) {
  w().EnsureLoaded();
  StorePwmIn({{1234, 1500, 1500, 1500, 1500, 1500}});
  // A 60 ms wait spans several 20 ms Timer1 intervals, so an unchanged label shows that the hidden
  // console skipped its updates.
  QTest::qWait(60);
  EXPECT_NE(C<QLabel>("Label2")->text(), "1234");
  // Showing the console refreshes the bars at once, so the label is right without waiting for a
  // tick.
  w().show();
  EXPECT_EQ(C<QLabel>("Label2")->text(), "1234");
}

}  // namespace
}  // namespace tarvel::console
