// The calibration window and its confirmation on a station fed through a fake port: the
// extremes as the board reports them, saving (once, hiding, asking first when little of the
// sphere was covered), the session's samples and their file, every text seen whole in every
// state, and the fixed texts.

#include "calib/hmc5883_calib.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>

#include "calib/coverage_view.h"
#include "calib/dialog1.h"
#include "link/codec.h"
#include "link/frame.h"
#include "link/frame_types.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "support/scripted_confirm_box.h"
#include "support/scripted_file_chooser.h"
#include "support/window_texts.h"
#ifndef _WIN32
#include "support/room_left.h"
#endif

namespace tarvel::calib {
namespace {

using Bytes = std::vector<std::uint8_t>;
const Bytes kSave = {0xA5, 0x5A, 0x04, 0xE1, 0xE5, 0xAA};

class CalibWindowTest : public ::testing::Test {
 protected:
  CalibWindowTest() { port_.Open(); }

  void DeliverExtremes(std::array<int, 6> fields) {
    Bytes payload(12);
    for (std::size_t i = 0; i < 6; ++i)
      link::PutSm16(payload.data() + 2 * i, fields[i]);
    port_.Deliver(link::BuildFrame(link::kTypeMagRange, payload));
  }
  // Sensor frames whose magnetometer readings point evenly over the part of the sphere with
  // z below `z_max`, around an offset.
  void DeliverTurning(int count, double z_max) {
    for (int i = 0; i < count; ++i) {
      const double z = -1 + (z_max + 1) * (i + 0.5) / count;
      const double lon = i * 2.399963;  // the golden angle spreads them evenly
      const double r = std::sqrt(1 - z * z);
      Bytes payload(18);
      const int mag[3] = {static_cast<int>(std::lround(120 + 500 * r * std::cos(lon))),
                          static_cast<int>(std::lround(-80 + 450 * r * std::sin(lon))),
                          static_cast<int>(std::lround(30 + 520 * z))};
      link::PutSm16(payload.data() + 4, 16384);
      for (int k = 0; k < 3; ++k)
        link::PutSm16(payload.data() + 12 + 2 * k, mag[k]);
      port_.Deliver(link::BuildFrame(link::kTypeMotion, payload));
    }
  }
  // Sensor frames of a guided turn, `turns` times round, the field dipping below the horizon:
  // level about Z, or upright (X up) about X. `offset` is the hard iron.
  void DeliverTurn(bool upright, double turns, int count,
                   std::array<int, 3> offset = {120, -80, 30}) {
    for (int i = 0; i < count; ++i) {
      const double a = 2 * std::numbers::pi * turns * i / count;
      const int c = static_cast<int>(std::lround(370 * std::cos(a)));
      const int s = static_cast<int>(std::lround(370 * std::sin(a)));
      const std::array<int, 3> field = upright ? std::array{-400, c, s} : std::array{c, s, -400};
      Bytes payload(18);
      link::PutSm16(payload.data() + (upright ? 0 : 4), 16384);  // the accelerometer: up
      for (std::size_t k = 0; k < 3; ++k)
        link::PutSm16(payload.data() + 12 + 2 * k, offset[k] + field[k]);
      port_.Deliver(link::BuildFrame(link::kTypeMotion, payload));
    }
  }
  int SavesSent() const {
    return static_cast<int>(std::count(port_.written.begin(), port_.written.end(), kSave));
  }
  QStringList Extremes() const {
    return {window_.Label4->text(), window_.Label5->text(), window_.Label6->text(),
            window_.Label7->text(), window_.Label8->text(), window_.Label9->text()};
  }

  test_support::FakeSerialPort port_;
  test_support::ScriptedFileChooser files_;
  station::Station station_{port_, {}, [this] {
                              station::StationServices s;
                              s.files = &files_;
                              return s;
                            }()};
  test_support::ScriptedConfirmBox confirm_;
  hmc5883_calib window_{station_, confirm_};
};

TEST_F(CalibWindowTest, FirstShowingDiscardsEarlierExtremesAndShowsZeros) {
  DeliverExtremes({300, 200, 100, -300, -200, -100});
  EXPECT_FALSE(window_.loaded());
  EXPECT_EQ(station_.mag_extremes.max_hx, 300) << "stored before the window ever showed";
  window_.show();
  EXPECT_TRUE(window_.Timer1.Enabled());
  EXPECT_EQ(window_.Timer1.Interval(), 50);
  window_.Timer1_Tick();
  EXPECT_EQ(Extremes(),
            QStringList({"min_hx:0", "min_hy:0", "min_hz:0", "max_hx:0", "max_hy:0", "max_hz:0"}));
}

TEST_F(CalibWindowTest, ExtremesFrameShowsMaximaFirstInPayloadOrder) {
  window_.show();
  DeliverExtremes({300, 200, 100, -300, -200, -100});
  window_.Timer1_Tick();
  EXPECT_EQ(Extremes(), QStringList({"min_hx:-300", "min_hy:-200", "min_hz:-100", "max_hx:300",
                                     "max_hy:200", "max_hz:100"}));
}

TEST_F(CalibWindowTest, TimerShowsTheExtremesWithTheRealEventLoop) {
  window_.show();
  DeliverExtremes({500, 200, -100, -500, -200, 100});
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_.Label7->text() == "max_hx:500"; }, 2000));
  EXPECT_EQ(window_.Label6->text(), "min_hz:100");
}

TEST_F(CalibWindowTest, SaveWithGoodCoverageSendsOnceHidesAndKeepsRunning) {
  window_.show();
  DeliverTurning(2000, 1.0);
  window_.Command1_Click();
  EXPECT_EQ(SavesSent(), 1);
  EXPECT_TRUE(confirm_.asked.isEmpty());
  EXPECT_FALSE(window_.isVisible());
  EXPECT_TRUE(window_.Timer1.Enabled()) << "hidden, not unloaded";
  EXPECT_GT(window_.analysis().coverage.percent(), 90);
}

TEST_F(CalibWindowTest, SaveUnderSixtyPercentAsksAndSendsOnlyOnYes) {
  window_.show();
  DeliverTurning(1500, -0.2);  // only the lower part of the sphere
  confirm_.answers = {false, true};
  window_.Command1_Click();
  EXPECT_EQ(SavesSent(), 0);
  EXPECT_TRUE(window_.isVisible());
  ASSERT_EQ(confirm_.asked.size(), 1);
  EXPECT_TRUE(confirm_.asked[0].contains("60%")) << confirm_.asked[0].toStdString();
  window_.Command1_Click();
  EXPECT_EQ(SavesSent(), 1);
  EXPECT_FALSE(window_.isVisible());
}

TEST_F(CalibWindowTest, SaveWithThePortClosedSaysSoAndStaysOpen) {
  window_.show();
  DeliverTurning(2000, 1.0);
  QStringList log;
  QObject::connect(&station_.log, &station::MessageLog::posted,
                   [&](const QString& line) { log << line; });
  port_.Close();
  window_.Command1_Click();
  EXPECT_TRUE(window_.isVisible());
  EXPECT_EQ(log, QStringList{"串口没有打开，磁力计标定没有保存"});
}

TEST_F(CalibWindowTest, SamplesAreCollectedOnlyWhileShownAndPerSession) {
  DeliverTurning(10, 1.0);
  EXPECT_TRUE(window_.samples().empty());
  window_.show();
  DeliverTurning(30, 1.0);
  EXPECT_EQ(window_.samples().size(), 30u);
  window_.Analysis_Tick();
  EXPECT_TRUE(window_.analysis().fit.has_value());
  EXPECT_FALSE(window_.stage_label->text().isEmpty());
  window_.StartSession();
  EXPECT_TRUE(window_.samples().empty());
  EXPECT_FALSE(window_.analysis().fit.has_value());
}

TEST_F(CalibWindowTest, QualityPanelNamesStageReasonAndBoardError) {
  window_.show();
  DeliverTurning(1500, -0.2);
  DeliverExtremes({620, 370, 30, -380, -530, -490});
  window_.Analysis_Tick();
  EXPECT_TRUE(window_.stage_label->text().contains("半球"))
      << window_.stage_label->text().toStdString();
  EXPECT_TRUE(window_.next_step_label->text().startsWith("下一步："));
  EXPECT_TRUE(window_.board_label->text().contains("水平航向最大误差"));
  DeliverTurning(2000, 1.0);
  window_.Analysis_Tick();
  EXPECT_TRUE(window_.stage_label->text().contains("完整矩阵"))
      << window_.stage_label->text().toStdString();
}

TEST_F(CalibWindowTest, OneLevelTurnClaimsNoCellsAndNoDip) {
  // The circle of one turn says nothing of how far the field dips out of its plane.
  window_.show();
  DeliverTurn(false, 1.0, 400);
  DeliverExtremes({490, 290, -368, -250, -450, -372});
  window_.Analysis_Tick();
  EXPECT_EQ(window_.coverage_view->coverage().filled, 0);
  EXPECT_TRUE(window_.coverage_label->text().contains("只绕一个轴转过"))
      << window_.coverage_label->text().toStdString();
  EXPECT_TRUE(window_.next_step_label->text().contains("第二步"));
  EXPECT_TRUE(window_.board_label->text().contains("磁倾角未知"))
      << window_.board_label->text().toStdString();
  confirm_.answers = {false};
  window_.Command1_Click();
  ASSERT_EQ(confirm_.asked.size(), 1);
  EXPECT_TRUE(confirm_.asked[0].contains("只绕一个轴转过")) << confirm_.asked[0].toStdString();
  EXPECT_EQ(SavesSent(), 0);
}

TEST_F(CalibWindowTest, NextStepWaitsUntilTheGuidedTurnHasGoneRound) {
  struct Case {
    double level, upright;  // turns made
    const char* step;
  };
  const Case cases[] = {
      {1.0 / 3, 0, "第一步：模块水平放置，绕Z轴旋转"},
      {1.1, 0, "第二步：X轴朝上竖直放置，绕X轴旋转"},
      {1.1, 0.5, "第二步：X轴朝上竖直放置，绕X轴旋转"},
  };
  window_.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level + c.upright);
    window_.StartSession();
    DeliverTurn(false, c.level, static_cast<int>(400 * c.level));
    DeliverTurn(true, c.upright, static_cast<int>(400 * c.upright));
    window_.Analysis_Tick();
    EXPECT_TRUE(window_.next_step_label->text().startsWith(QStringLiteral("下一步：") + c.step))
        << window_.next_step_label->text().toStdString();
    // Half the turn about X reaches above the equator: both discs show filled cells, so the
    // samples' one side is not "half the sphere" as the discs draw it.
    if (c.upright > 0) {
      EXPECT_TRUE(magfit::FilledOnBothHemispheres(window_.coverage_view->coverage()));
      EXPECT_FALSE(window_.stage_label->text().contains("样本只覆盖半球"))
          << window_.stage_label->text().toStdString();
    }
  }
}

TEST_F(CalibWindowTest, BoardAndErrorLinesFitTheirLabelWithFourDigitOffsets) {
  window_.show();
  // The widest: every offset negative, with a half count.
  const std::array offset{-1234, -2345, -1234};
  DeliverTurn(false, 1.1, 440, offset);
  DeliverTurn(true, 1.1, 440, offset);
  DeliverExtremes({-864, -1975, -834, -1605, -2716, -1635});
  window_.Analysis_Tick();
  const QLabel& label = *window_.board_label;
  ASSERT_TRUE(label.text().contains("X -1234.5  Y -2345.5  Z -1234.5"))
      << label.text().toStdString();
  const QFontMetrics metrics(label.font());
  const QStringList lines = label.text().split('\n');
  ASSERT_EQ(lines.size(), 2);
  for (const QString& line : lines)
    EXPECT_LE(metrics.horizontalAdvance(line), label.contentsRect().width()) << line.toStdString();
  EXPECT_LE(lines.size() * metrics.lineSpacing(), label.contentsRect().height());
}

// The dark pixels a widget draws over a white ground: its text's ink.
int Ink(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ink += qGray(image.pixel(x, y)) < 128;
  return ink;
}

// Every text of the window is seen whole, whatever the calibration's state and the screen's
// scale (CTest runs this at QT_SCALE_FACTOR 1.5 and 2 too): a wrapped label is as tall as its
// text at its width, a one-line label as wide as each of its lines, a button or a frame's
// caption as wide as its text, and nothing reaches past what holds it.
TEST_F(CalibWindowTest, EveryTextShowsWholeInEveryState) {
  struct Case {
    const char* state;
    std::function<void()> drive;
  };
  const std::array<int, 3> far_offset{-1234, -2345, -1234};
  const Case cases[] = {
      {"no samples", [] {}},
      {"one level turn", [&] { DeliverTurn(false, 1.0, 400); }},
      {"half a level turn, extremes of a turn about one axis",
       [&] {
         DeliverTurn(false, 0.5, 200);
         DeliverExtremes({490, 290, -368, -250, -450, -372});
       }},
      {"lower part of the sphere", [&] { DeliverTurning(1500, -0.2); }},
      {"both guided turns, far offsets, the board's answer",
       [&] {
         DeliverTurn(false, 1.1, 440, far_offset);
         DeliverTurn(true, 1.1, 440, far_offset);
         DeliverExtremes({-864, -1975, -834, -1605, -2716, -1635});
       }},
      {"every cell, the widest extremes",
       [&] {
         DeliverTurning(2000, 1.0);
         DeliverExtremes({-32768, -32768, -32768, -32768, -32768, -32768});
       }},
  };
  window_.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    window_.StartSession();
    c.drive();
    window_.Timer1_Tick();
    window_.Analysis_Tick();
    QCoreApplication::processEvents();  // the posted layout requests
    for (QLabel* label : window_.findChildren<QLabel*>()) {
      SCOPED_TRACE(label->text().toStdString());
      ASSERT_FALSE(label->text().isEmpty());
      EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry()));
      // Every glyph is drawn: as much ink as the text drawn on one line with room to spare
      // (a line cut at the label's edge loses a good part of it).
      QLabel whole(label->text());
      whole.setFont(label->font());
      whole.setTextFormat(Qt::PlainText);
      whole.adjustSize();
      EXPECT_GE(Ink(*label), 0.95 * Ink(whole));
      if (label->wordWrap()) {
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        continue;
      }
      const QFontMetrics metrics(label->font());
      const QStringList lines = label->text().split('\n');
      for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width());
      EXPECT_LE(lines.size() * metrics.height(), label->contentsRect().height());
    }
    for (const QPushButton* button : window_.findChildren<QPushButton*>()) {
      EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
      EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry()));
    }
    for (const QGroupBox* frame : window_.findChildren<QGroupBox*>()) {
      EXPECT_GE(frame->width(), frame->minimumSizeHint().width()) << frame->title().toStdString();
      EXPECT_GE(frame->height(), frame->minimumSizeHint().height()) << frame->title().toStdString();
      EXPECT_TRUE(frame->parentWidget()->rect().contains(frame->geometry()));
    }
    // The window stays on its screen; what does not fit scrolls.
    EXPECT_LE(window_.frameGeometry().height(), window_.screen()->availableGeometry().height());
  }
}

TEST_F(CalibWindowTest, SaveSamplesWritesTheSessionAsCsv) {
  test_support::ScratchDir dir("tarvel_calib_");
  const QString path = QString::fromStdString((dir.path() / "s.csv").string());
  window_.show();
  DeliverTurning(3, 1.0);
  files_.answers = {path};
  window_.Command2_Click();
  // Where the station's other file dialogs start: here, the test program's folder.
  EXPECT_EQ(files_.asked[0].directory, QCoreApplication::applicationDirPath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "mx,my,mz");
  EXPECT_EQ(lines[1].count(','), 2);
  files_.answers.clear();
  window_.Command2_Click();  // cancelled: nothing happens
  EXPECT_EQ(files_.asked.size(), 2u);
}

#ifndef _WIN32
// Samples saved over an earlier file on a disk without room for them: the earlier file stays
// whole and the log says why, in Chinese.
TEST_F(CalibWindowTest, SamplesThatCannotBeSavedKeepTheOldFileAndSayWhy) {
  test_support::ScratchDir dir("tarvel_calib_");
  const auto file = dir.path() / "s.csv";
  std::ofstream(file, std::ios::binary) << "mx,my,mz\n1,2,3\n";
  window_.show();
  DeliverTurning(300, 1.0);
  QStringList log;
  QObject::connect(&station_.log, &station::MessageLog::posted,
                   [&](const QString& line) { log << line; });
  const QString shown = QString::fromStdString(file.string());
  files_.answers = {shown};
  {
    test_support::RoomLeft room(64);
    window_.Command2_Click();
  }
  ASSERT_EQ(log.size(), 1);
  const QString prefix = QStringLiteral("保存磁力计样本失败: %1 原因: ").arg(shown);
  EXPECT_TRUE(log[0].startsWith(prefix)) << log[0].toStdString();
  EXPECT_FALSE(log[0].mid(prefix.size()).contains(QRegularExpression("[A-Za-z]")))
      << log[0].toStdString();
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mx,my,mz\n1,2,3\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}
#endif

TEST(Dialog1Test, StartRunsTheActionAndHidesCancelOnlyHides) {
  int started = 0;
  Dialog1 dialog([&] { ++started; });
  dialog.show();
  dialog.CancelButton->click();
  EXPECT_EQ(started, 0);
  EXPECT_FALSE(dialog.isVisible());
  dialog.show();
  dialog.OKButton->click();
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(CalibTextsTest, FixedTextsOfBothWindows) {
  Dialog1 dialog({});
  const QStringList dialog_texts = test_support::WindowTexts(dialog);
  for (const char* text :
       {"开始磁力计标定", "你将要开始 Tarvel IMU 的磁力计标定，请务必按照程序的提示进行",
        "特别说明",
        "磁标定功能是半自动化的。一旦启动，TarvelIMU会在每个位置自动收集磁力计数据。完成这项工作之"
        "后，"
        "模块将计算修正因子以补偿邻近磁场异常，并将修正值储存在永久性存储器Flash中。",
        "开始", "取消"})
    EXPECT_TRUE(dialog_texts.join('\n').contains(QString::fromUtf8(text))) << text;

  test_support::FakeSerialPort port;
  station::Station station(port);
  test_support::ScriptedConfirmBox confirm;
  hmc5883_calib window(station, confirm);
  const QString texts = test_support::WindowTexts(window).join('\n');
  for (const char* text :
       {"HMC5883L 磁力计标定过程", "第一步", "这一步将采集 磁力计X轴和Y轴的最大值和最小值",
        "将模块水平放置，手动使模块绕Z轴 旋转360度，尽量多转几圈",
        "旋转期间仍要保持模块水平放置，也就是Z轴与水平面垂直", "第二步",
        "这一步将采集 磁力计Z轴的最大值和最小值",
        "将模块的X轴与水平面垂直放置，手动使模块绕X轴 旋转360度，尽量多转几圈",
        "完成第一二步后，将模块以任意角度旋转。直到，以上所有值在旋转中不再改变时，点击下面的 "
        "保存标定",
        "当前值", "保存标定", "保存样本"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
}

}  // namespace
}  // namespace tarvel::calib
