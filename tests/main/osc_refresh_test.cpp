// The 40 ms instrument refresh: horizon, compass, plot, angle and scaled read-outs, 3D fields.

#include <qcustomplot.h>
#include <QPushButton>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "format/number_text.h"
#include "link/codec.h"
#include "link/frame_types.h"
#include "osc_test_fixture.h"
#include "views/attitude_indicator.h"
#include "views/attitude_indicator_view.h"
#include "widgets/compass.h"
#include "widgets/diamond_led.h"
#include "widgets/label_instrument.h"
#include "widgets/readout_label.h"
#include "widgets/rect_led.h"
#include "widgets/wave_canvas.h"
#include "widgets/wave_plot.h"

namespace tarvel::main_window {
namespace {

// A payload of sign-magnitude fields holding the given raw values.
std::vector<std::uint8_t> Sm16Payload(std::initializer_list<int> values) {
  std::vector<std::uint8_t> p(values.size() * 2);
  std::size_t i = 0;
  for (int v : values)
    link::PutSm16(&p[2 * i++], v);
  return p;
}

// Attitude frame: yaw, pitch, roll in tenths of a degree, altitude 50 m.
std::vector<std::uint8_t> Imu(int yaw10, int pitch10, int roll10) {
  return Sm16Payload({yaw10, pitch10, roll10, 500, 250, 10132, 50});
}

class OscRefreshTest : public OscTest {
 protected:
  void SetUp() override {
    OscTest::SetUp();
    StartUp();
  }
  int Points(int channel) const {
    return Control<widgets::WavePlot>("iPlotX1")->point_count(channel);
  }
  double LastValue(int channel) const {
    auto data = Control<widgets::WavePlot>("iPlotX1")->plot()->graph(channel)->data();
    return (data->constEnd() - 1)->value;
  }
};

TEST_F(OscRefreshTest, StartUpSelectsTheAttenuationsAndDrawsALevelHorizon) {
  EXPECT_EQ(Control<QComboBox>("Combo1")->currentText(), "1");
  EXPECT_EQ(Control<QComboBox>("Combo2")->currentText(), "1/100");
  EXPECT_EQ(Control<QComboBox>("Combo3")->currentText(), "1/100");
  EXPECT_EQ(Control<QComboBox>("Combo4")->currentText(), "1/5");
  EXPECT_EQ(Control<views::AttitudeIndicatorView>("Piczitai")->Image(),
            views::DrawAttitudeIndicator("0", "0"));
}

TEST_F(OscRefreshTest, TwoAttitudeFramesInOneTickShowOnlyTheSecond) {
  DeliverFrame(link::kTypeImu, Imu(100, 50, 20));
  DeliverFrame(link::kTypeImu, Imu(1234, -45, 100));
  Tick("display_time");
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(Points(c), 1) << c;
  for (int c = 3; c < 12; ++c)
    EXPECT_EQ(Points(c), 0) << c;
  EXPECT_DOUBLE_EQ(LastValue(0), 123.4f);
  EXPECT_DOUBLE_EQ(LastValue(1), 10.0f);
  EXPECT_DOUBLE_EQ(LastValue(2), -4.5f);
  EXPECT_EQ(Control<QLabel>("Label19")->text(), "航向:123.4");
  EXPECT_EQ(Control<QLabel>("Label20")->text(), "俯仰:-4.5");
  EXPECT_EQ(Control<QLabel>("Label21")->text(), "横滚:10.0");
  EXPECT_DOUBLE_EQ(Control<widgets::Compass>("iCompassX1")->Heading(), 123.4f);
  EXPECT_FALSE(station().telemetry.imu_new);
  // The next tick without a new frame changes nothing.
  Tick("display_time");
  EXPECT_EQ(Points(0), 1);
}

TEST_F(OscRefreshTest, RollIsInvertedForTheHorizonAndThe3DModelButNotForTheTexts) {
  DeliverFrame(link::kTypeImu, Imu(0, 0, 100));
  Tick("display_time");
  EXPECT_EQ(Control<views::AttitudeIndicatorView>("Piczitai")->Image(),
            views::DrawAttitudeIndicator("-10", "0"));
  EXPECT_FLOAT_EQ(station().big3D.Roll, -10.0f);
  EXPECT_EQ(station().big3D.str_roll, "10.0");
  EXPECT_EQ(station().big3D.str_pitch, "0.0");
}

TEST_F(OscRefreshTest, SensorFrameAloneLeavesTheAttitudeDisplaysAlone) {
  const QImage horizon = Control<views::AttitudeIndicatorView>("Piczitai")->Image();
  DeliverFrame(link::kTypeMotion, Sm16Payload({16384, 800, -16384, -328, 0, 3280, -210, 87, -400}));
  Tick("display_time");
  EXPECT_EQ(Points(0), 0);
  EXPECT_EQ(Control<QLabel>("Label19")->text(), "航向:0.0");
  EXPECT_EQ(Control<views::AttitudeIndicatorView>("Piczitai")->Image(), horizon);
  for (int c = 3; c < 12; ++c)
    EXPECT_EQ(Points(c), 1) << c;
  // Held as received; the attenuations only scale the drawing.
  EXPECT_EQ(LastValue(4), 800);
  EXPECT_EQ(LastValue(6), -328);
  EXPECT_EQ(LastValue(9), -210);
  EXPECT_DOUBLE_EQ(Control<widgets::WavePlot>("iPlotX1")->channel_scale(4), 0.01);  // "1/100"
  EXPECT_DOUBLE_EQ(Control<widgets::WavePlot>("iPlotX1")->channel_scale(9), 0.2);   // "1/5"
  EXPECT_EQ(Control<QLabel>("Label29")->text(), "AX: 1.000 g");
  EXPECT_EQ(Control<QLabel>("Label31")->text(), "AZ: -1.000 g");
  EXPECT_EQ(Control<QLabel>("Label32")->text(), "GX: -10.000 dps");
  EXPECT_EQ(Control<QLabel>("Label34")->text(), "GZ: 100.000 dps");
  EXPECT_EQ(station().big3D.str_Xjiasudu, "16384");
  EXPECT_EQ(station().big3D.str_Zcichang, "-400");
}

// New values repaint their read-outs and lay nothing out again, however long they are: a layout
// of the whole window at every refresh would cost more than the read-outs themselves.
TEST_F(OscRefreshTest, TheWidestValuesLayNothingOutAgain) {
  osc_->show();
  struct LayoutRequests : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      count += event->type() == QEvent::LayoutRequest;
      return false;
    }
  } requests;
  qApp->installEventFilter(&requests);
  // Shown and laid out: no more requests come.
  for (int settle = 0; settle < 10 && (settle == 0 || requests.count != 0); ++settle) {
    requests.count = 0;
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(requests.count, 0);
  DeliverFrame(link::kTypeImu, Sm16Payload({-1799, -899, -1799, -9999, -400, 11000, 1000}));
  DeliverFrame(link::kTypeMotion, Sm16Payload({-32767, -32767, -32767, -32767, -32767, -32767,
                                               -32767, -32767, -32767}));
  Tick("display_time");
  Tick("Timer1");
  QCoreApplication::processEvents();
  qApp->removeEventFilter(&requests);
  EXPECT_EQ(Control<QLabel>("Label19")->text(), "航向:-179.9");
  EXPECT_EQ(requests.count, 0);
}

// Each group of curves a refresh appends shares one time stamp, so an export of the plot has one
// row per refresh and group.
TEST_F(OscRefreshTest, ARefreshStampsEachGroupOfCurvesWithOneTime) {
  DeliverFrame(link::kTypeImu, Imu(100, 200, 300));
  DeliverFrame(link::kTypeMotion, Sm16Payload({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  Tick("display_time");
  const auto stamp = [this](int channel) {
    return Control<widgets::WavePlot>("iPlotX1")->plot()->graph(channel)->data()->at(0)->key;
  };
  for (const auto& [first, last] : {std::pair{0, 2}, std::pair{3, 11}}) {
    for (int c = first + 1; c <= last; ++c)
      EXPECT_EQ(stamp(c), stamp(first)) << c;
  }
}

// The attenuation scales the drawing of the whole curve, the points before a change too; the
// plot keeps, and the export writes, the frames' values at any attenuation, with their units.
TEST_F(OscRefreshTest, ExportHoldsTheFramesValuesWhateverTheAttenuation) {
  osc_->show();  // a hidden plot is not drawn, and its view does not move
  auto* plot = Control<widgets::WavePlot>("iPlotX1");
  struct Step {
    int attitude_index;  // Combo1
    int sensor_index;    // Combo2..Combo4
    double attitude_scale;
    double sensor_scale;
  };
  // Yaw 61.1 degrees travels as 611 tenths and is held as the float 61.1f, whose double would
  // read 61.099998474121094.
  for (const Step& step : {Step{1, 6, 0.5, 0.01}, Step{0, 3, 1, 0.1}}) {
    Control<QComboBox>("Combo1")->setCurrentIndex(step.attitude_index);
    for (const char* combo : {"Combo2", "Combo3", "Combo4"})
      Control<QComboBox>(combo)->setCurrentIndex(step.sensor_index);
    DeliverFrame(link::kTypeImu, Imu(611, -125, 1800));
    DeliverFrame(link::kTypeMotion, Sm16Payload({21232, -16384, 7, 328, -3280, 0, -210, 87, -400}));
    Tick("display_time");
    for (int c = 0; c < 12; ++c) {
      EXPECT_DOUBLE_EQ(plot->channel_scale(c), c < 3 ? step.attitude_scale : step.sensor_scale)
          << c;
    }
  }
  plot->RedrawNow();
  // The fit is that of the points drawn at the scale now in force, old ones included.
  const QCPRange values = plot->canvas().value_range();
  EXPECT_LE(values.lower, -1638.4);
  EXPECT_GE(values.upper, 2123.2);
  EXPECT_LT(values.upper, 2123.2 * 1.5);

  const std::string csv = plot->tools().CsvInView();
  const std::string expected_titles =
      "\xEF\xBB\xBF时间 (s),YAW (°),Roll (°),Pitch (°),Ax (LSB),Ay (LSB),Az (LSB),Gx (LSB),"
      "Gy (LSB),Gz (LSB),hx (LSB),hy (LSB),hz (LSB)\r\n";
  ASSERT_EQ(csv.substr(0, expected_titles.size()), expected_titles);
  std::vector<std::string> rows;
  for (std::size_t at = expected_titles.size(); at < csv.size();) {
    const std::size_t end = csv.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    rows.push_back(csv.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(rows.size(), 4u);  // one per refresh and group
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(
        rows[r].substr(rows[r].find(',')),
        r % 2 == 0 ? ",61.1,180,-12.5,,,,,,,,," : ",,,,21232,-16384,7,328,-3280,0,-210,87,-400")
        << rows[r];
  }
}

TEST_F(OscRefreshTest, ZeroResolutionShowsDashesAndTheRefreshGoesOn) {
  station().resolutions.ACC_Resolution = 0;
  DeliverFrame(link::kTypeMotion, Sm16Payload({100, 0, 0, 328, 0, 0, 0, 0, 0}));
  Tick("display_time");
  EXPECT_EQ(Control<QLabel>("Label29")->text(), "AX: -- g");
  EXPECT_EQ(Control<QLabel>("Label32")->text(), "GX: 10.000 dps");
  EXPECT_EQ(Points(3), 1);
}

TEST_F(OscRefreshTest, GroupCheckBoxHidesOnlyItsCurvesWhichKeepCollecting) {
  Control<QCheckBox>("Check2")->click();
  for (int c = 0; c < 12; ++c) {
    EXPECT_EQ(Control<widgets::WavePlot>("iPlotX1")->channel_visible(c), c < 3 || c > 5) << c;
  }
  DeliverFrame(link::kTypeMotion, Sm16Payload({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  Tick("display_time");
  EXPECT_EQ(Points(3), 1);
  Control<QCheckBox>("Check2")->click();
  EXPECT_TRUE(Control<widgets::WavePlot>("iPlotX1")->channel_visible(4));
}

TEST_F(OscRefreshTest, FollowNewestResumesAfterAPan) {
  Control<widgets::WavePlot>("iPlotX1")->canvas().PanTime(-5);
  EXPECT_FALSE(Control<widgets::WavePlot>("iPlotX1")->view().following());
  Control<QPushButton>("Command6")->click();
  EXPECT_TRUE(Control<widgets::WavePlot>("iPlotX1")->view().following());
}

// The station's clock moved by hand, so the link health sees the times a board would give.
class OscGapTest : public OscRefreshTest {
 protected:
  OscGapTest() {
    station_clock_ = [this] { return now_; };
  }
  // Attitude and sensor frames `ms` after the last ones, then the refresh.
  void FramesAfter(int ms) {
    now_ += ms * station::Nanos{1'000'000};
    DeliverFrame(link::kTypeImu, Imu(100, 50, 20));
    DeliverFrame(link::kTypeMotion, Sm16Payload({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Tick("display_time");
  }
  station::Nanos now_ = 0;
};

TEST_F(OscGapTest, CurvesBreakWhereTheStreamWentQuietOrThePortClosed) {
  for (int i = 0; i < 20; ++i)
    FramesAfter(40);
  FramesAfter(110);  // under three periods: the same stream
  FramesAfter(130);
  station().session.ClosePort();
  port_.Open();
  FramesAfter(20);
  for (int c = 0; c < 12; ++c) {
    std::vector<bool> breaks;
    for (const QCPGraphData& d : *Control<widgets::WavePlot>("iPlotX1")->plot()->graph(c)->data())
      breaks.push_back(std::isnan(d.value));
    std::vector<bool> expected(25, false);
    expected[21] = expected[23] = true;
    EXPECT_EQ(breaks, expected) << c;
  }
}

// Each group of read-outs greys on the once-a-second tick after its TYPE went quiet, and is
// drawn normally again by the refresh that shows its next frame.
TEST_F(OscGapTest, ReadOutsGreyWhileTheirFramesStopAndRecoverWithTheNextOne) {
  const auto stale = [](QLabel* l) { return static_cast<widgets::ReadoutLabel*>(l)->stale(); };
  // The attitude frame's instruments grey with its labels: the temperature, horizon, heading.
  const auto instruments_stale = [&] {
    return std::vector<bool>{Control<widgets::LabelInstrument>("iLabelX1")->stale(),
                             Control<views::AttitudeIndicatorView>("Piczitai")->stale(),
                             Control<widgets::Compass>("iCompassX1")->stale()};
  };
  station().port_control.Open();
  for (int i = 0; i < 20; ++i)
    FramesAfter(20);
  HealthTick();
  EXPECT_FALSE(stale(Control<QLabel>("Label19")) || stale(Control<QLabel>("Label7")));
  EXPECT_EQ(instruments_stale(), std::vector<bool>(3, false));
  for (int i = 0; i < 6; ++i) {  // the attitude frames stop, the sensor frames go on
    now_ += 20 * station::Nanos{1'000'000};
    DeliverFrame(link::kTypeMotion, Sm16Payload({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Tick("display_time");
  }
  HealthTick();
  for (QLabel* l : {Control<QLabel>("Label19"), Control<QLabel>("Label16"),
                    Control<QLabel>("Label24"), Control<QLabel>("Label5")})
    EXPECT_TRUE(stale(l)) << l->text().toStdString();
  for (QLabel* l : {Control<QLabel>("Label7"), Control<QLabel>("Label15"),
                    Control<QLabel>("Label29"), Control<QLabel>("Label34")})
    EXPECT_FALSE(stale(l)) << l->text().toStdString();
  EXPECT_EQ(instruments_stale(), std::vector<bool>(3, true));
  FramesAfter(20);
  EXPECT_FALSE(stale(Control<QLabel>("Label19")) || stale(Control<QLabel>("Label16")));
  EXPECT_EQ(instruments_stale(), std::vector<bool>(3, false));
}

}  // namespace
}  // namespace tarvel::main_window

namespace tarvel::main_window {
namespace {

// The timers themselves, with the real event loop: nothing is ticked by hand here, so a timer
// that is not connected to its handler (or never started) fails this test.
TEST_F(OscTest, TimersDoTheirWorkWhenTheEventLoopRuns) {
  using namespace std::chrono_literals;
  // Start-up runs by itself 200 ms after creation.
  ASSERT_TRUE(QTest::qWaitFor([&] { return LogLines().size() == 6; }, 2000));
  Switch();
  // The status report follows the switch by itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return LogLines().last() == ">  端口打开成功 ..."; }, 2000));

  DeliverFrame(link::kTypeImu, Sm16Payload({1234, -45, 100, 500, 250, 10132, 50}));
  EXPECT_TRUE(Control<widgets::RectLed>("iLedRectangleX1")->IsActive());
  // The refresh shows the frame, the RXD lamp goes out, the watchdog stops the refresh, and
  // the once-a-second read-out shows the frame count.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Control<QLabel>("Label19")->text() == "航向:123.4"; }, 2000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !Control<widgets::RectLed>("iLedRectangleX1")->IsActive(); }, 2000));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !Control<platform::Timer>("display_time")->Enabled(); }, 2000));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Control<QLabel>("Label22")->text() == "1 帧每秒"; }, 3000));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !Control<widgets::DiamondLed>("Msg_Led")->IsActive(); }, 2000));
}

}  // namespace
}  // namespace tarvel::main_window
