// The console's tuning helpers: all loops read or written at once, gain sets saved and loaded,
// and the step response of the tracked loop.

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <fstream>

#include "fly_pid_test_fixture.h"
#include "link/commands.h"
#include "platform/sim_serial_port.h"
#include "support/scratch_dir.h"
#include "tuning/gain_set.h"
#include "widgets/wave_plot.h"

namespace tarvel::console {
namespace {

Bytes ReadCommand(int loop) {
  const auto c = link::ReadPidCommand(static_cast<std::uint8_t>(loop));
  return Bytes(c.begin(), c.end());
}

TEST(FlyPidSimTest, ReadAllReadsTheFiveLoopsInOrderFromTheSimulatedBoard) {
  platform::SimSerialPort port([] { return std::int64_t{0}; });
  station::Station station(port);
  FlyPID w(station);
  QObject::connect(&station.session, &station::LinkSession::pidFrame,
                   [&](const link::PidReport& r) { w.Decode_PID(r); });
  std::vector<Bytes> sent;
  QObject::connect(&station.sender, &station::CommandSender::wrote,
                   [&](const QByteArray& b) { sent.emplace_back(b.begin(), b.end()); });
  QStringList log;
  QObject::connect(&station.log, &station::MessageLog::posted, [&](const QString& s) { log << s; });
  port.Open();
  w.EnsureLoaded();
  sent.clear();
  w.Command13->click();
  for (int tick = 0; tick < 10 && w.reading_all(); ++tick)
    port.Advance(10);  // the board's answers arrive
  EXPECT_EQ(sent, (std::vector<Bytes>{ReadCommand(1), ReadCommand(2), ReadCommand(3),
                                      ReadCommand(4), ReadCommand(5)}));
  EXPECT_EQ(log,
            QStringList{"全部读取完成: 横滚PID、俯仰PID、航向PID、高度PID、角度平衡PID 已读取"});
  for (QPushButton* write : {w.Command2, w.Command3, w.Command5, w.Command8, w.Command11})
    EXPECT_TRUE(write->isEnabled());
}

TEST_F(FlyPidTest, ReadAllReportsALoopThatDoesNotAnswerAndGoesOnWithTheNext) {
  OpenAndLoad();
  w().Command13->click();
  w().Decode_PID({1, 1, 1, 1});
  w().Decode_PID({2, 1, 1, 1});
  w().Command13->click();  // while a round runs: ignored
  EXPECT_TRUE(w().Timer2.Running());
  w().Timer2_Tick();  // yaw is silent for 500 ms
  w().Decode_PID({4, 1, 1, 1});
  w().Decode_PID({5, 1, 1, 1});
  EXPECT_EQ(port_.written, (std::vector<Bytes>{ReadCommand(1), ReadCommand(2), ReadCommand(3),
                                               ReadCommand(4), ReadCommand(5)}));
  EXPECT_FALSE(w().Timer2.Enabled());
  EXPECT_EQ(log_, QStringList{"全部读取完成: 横滚PID、俯仰PID、高度PID、角度平衡PID 已读取; "
                              "航向PID 无应答"});
}

TEST_F(FlyPidTest, WriteAllWritesOnlyTheLoopsChangedSinceTheirRead) {
  OpenAndLoad();
  for (int loop = 1; loop <= 3; ++loop)
    w().Decode_PID({loop, 1.5f, 0.0004f, 0.25f});
  w().Text5->clear();
  QTest::keyClicks(w().Text5, "0.02");  // pitch I
  w().Command14->click();
  const auto pitch = link::WritePidCommand(2, 1.5f, 0.02f, 0.25f);
  EXPECT_EQ(port_.written, std::vector<Bytes>{Bytes(pitch.begin(), pitch.end())});
  EXPECT_EQ(log_, QStringList{"全部写入: 俯仰PID 已写入; 横滚PID、航向PID 未改动，未写入; "
                              "高度PID、角度平衡PID 未读取过，未写入"});
}

// Read leniently, "o.5", an empty box or "1.5abc" would go to the flying controller as a gain
// of 0 or 1.5: a box that is no number, or none within single precision, refuses its loop in
// the loop's own write and in "全部写入", and refuses the save.
TEST_F(FlyPidTest, ABoxThatHoldsNoUsableGainIsNeverSent) {
  struct Case {
    const char* text;
    const char* refusal;  // the write's log line
  };
  const Case cases[] = {
      {"o.5", "横滚PID 的 Pk “o.5” 不是数字，未发送"},
      {"", "横滚PID 的 Pk “” 不是数字，未发送"},
      {"abc", "横滚PID 的 Pk “abc” 不是数字，未发送"},
      {"1.5abc", "横滚PID 的 Pk “1.5abc” 不是数字，未发送"},
      {"1e999", "横滚PID 参数超出范围,未发送"},
  };
  OpenAndLoad();
  const auto pitch = link::WritePidCommand(2, 2.0f, 0.02f, 0.3f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    w().Decode_PID({1, 1.5f, 0.02f, 0.3f});
    w().Decode_PID({2, 1.5f, 0.02f, 0.3f});
    w().Text1->clear();
    QTest::keyClicks(w().Text1, c.text);
    port_.written.clear();
    log_.clear();
    w().Command2->click();
    EXPECT_TRUE(port_.written.empty());
    EXPECT_EQ(log_, QStringList{c.refusal});

    w().Text6->setText("2");  // pitch P: written by "全部写入" beside the refused roll
    log_.clear();
    w().Command14->click();
    EXPECT_EQ(port_.written, std::vector<Bytes>{Bytes(pitch.begin(), pitch.end())});
    EXPECT_EQ(log_, (QStringList{c.refusal,
                                 "全部写入: 俯仰PID 已写入; 横滚PID 未发送; "
                                 "航向PID、高度PID、角度平衡PID 未读取过，未写入"}));

    w().Command15->click();
    EXPECT_EQ(log_.last(), QStringLiteral("保存参数失败: 横滚PID 的 Pk “%1” 不是可保存的数")
                               .arg(QString::fromUtf8(c.text)));
    EXPECT_TRUE(files_.asked.empty());
  }
}

TEST_F(FlyPidTest, GainSetRoundTripIsExactSendsNothingOnLoadAndColoursWhatDiffers) {
  test_support::ScratchDir dir("console_gains_");
  const QString file = QString::fromStdU16String((dir.path() / "gains.ini").u16string());
  OpenAndLoad();
  const std::array<link::PidReport, 5> saved = {{{1, 2.5f, 0.0004f, 1e-7f},
                                                 {2, 1, 2, 3},
                                                 {3, 0.1f, 0.2f, 0.3f},
                                                 {4, -1, 0, 1},
                                                 {5, 4, 5, 6}}};
  for (const link::PidReport& r : saved)
    w().Decode_PID(r);
  w().ask_note = [](const QString&, const QString&) { return std::optional<QString>("试飞"); };
  files_.answers = {file, file};
  w().Command15->click();
  EXPECT_EQ(log_.last(), "已保存参数: " + QDir::toNativeSeparators(file));
  const auto stored = tuning::ReadGainSet(dir.path() / "gains.ini", nullptr);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->note, "试飞");

  // The board now holds other gains for roll; the file is loaded over them.
  w().Decode_PID({1, 9, 0.0004f, 1e-7f});
  port_.written.clear();
  w().Command16->click();
  EXPECT_TRUE(port_.written.empty());
  EXPECT_TRUE(w().gain_marked(1, 0));
  EXPECT_FALSE(w().gain_marked(1, 1));
  EXPECT_NE(w().Text1->palette().color(QPalette::Base), w().Text2->palette().color(QPalette::Base));
  // Only roll differs from what was read: it is written with the file's exact gains.
  w().Command14->click();
  const auto roll = link::WritePidCommand(1, 2.5f, 0.0004f, 1e-7f);
  EXPECT_EQ(port_.written, std::vector<Bytes>{Bytes(roll.begin(), roll.end())});
  // Typed back to the board's value, the box is no longer coloured.
  w().Text1->clear();
  QTest::keyClicks(w().Text1, "9");
  EXPECT_FALSE(w().gain_marked(1, 0));
}

TEST_F(FlyPidTest, RefusedGainSetsAreLoggedWithTheirReason) {
  test_support::ScratchDir dir("console_gains_");
  const auto bad = dir.path() / "bad.ini";
  std::ofstream(bad) << "[gain-set]\nformat = tarvel-gains\nversion = 2\n";
  std::string reason;
  ASSERT_FALSE(tuning::ReadGainSet(bad, &reason));
  OpenAndLoad();
  w().LoadGainSet(QString::fromStdU16String(bad.u16string()));
  EXPECT_EQ(log_.last(), "载入参数失败: " +
                             QDir::toNativeSeparators(QString::fromStdU16String(bad.u16string())) +
                             " 原因: " + QString::fromStdString(reason));
  EXPECT_EQ(w().Text1->text(), "0");

  w().Text14->setText("abc");  // angle balance I
  w().Command15->click();
  EXPECT_EQ(log_.last(), "保存参数失败: 角度平衡PID 的 Ik “abc” 不是可保存的数");
  EXPECT_TRUE(files_.asked.empty());  // refused before any dialog
}

// A note with a NUL or a line break is refused when saved and never reaches the log from a
// file: a NUL there cuts what is copied from the log.
// The console goes by the gain sets' one rule of notes (its cases: tests/tuning): a NUL is
// refused on save and dropped from a file written by hand.
TEST_F(FlyPidTest, NotesWithControlCharactersAreRefusedOnSaveAndDroppedOnLoad) {
  const QString note = QString::fromUtf8("试飞\0风大", 13);
  test_support::ScratchDir dir("console_gains_");
  const QString file = QString::fromStdU16String((dir.path() / "gains.ini").u16string());
  OpenAndLoad();
  for (int loop = 1; loop <= 5; ++loop)
    w().Decode_PID({loop, 1, 1, 1});
  w().ask_note = [&](const QString&, const QString&) { return std::optional<QString>(note); };
  files_.answers = {file};
  w().Command15->click();
  EXPECT_EQ(log_.last(), "保存参数失败: 备注中有控制字符（换行等，只可有制表符），未保存");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gains.ini"));

  tuning::GainSet set;
  set.note = note.toStdString();
  std::ofstream(dir.path() / "gains.ini", std::ios::binary) << tuning::GainSetText(set);
  w().LoadGainSet(file);
  EXPECT_TRUE(log_.last().endsWith(" 备注: 试飞风大")) << log_.last().toStdString();
}

TEST_F(FlyPidTest, StepInTheTrackingSamplesShowsItsFiguresAndAMark) {
  OpenAndLoad();  // loaded, hidden: the figures wait for the window to be shown
  // A first-order response (time constant 0.1 s) to a step from 0 to 10, then back.
  for (int k = 0; k < 200; ++k) {
    now_ += 0.02;
    const double t = k * 0.02 - 1;
    const float target = t >= 0 && t < 2 ? 10.0f : 0.0f;
    const float current = t >= 0 ? static_cast<float>(10 * (1 - std::exp(-t / 0.1))) : 0.0f;
    w().Decode_Track({target, current, 0});
  }
  EXPECT_EQ(w().iPlotX1->layers().mark_count(), 1);
  EXPECT_EQ(w().Label65->text(), "上升时间: --");
  w().show();
  EXPECT_EQ(w().Label65->text(), "上升时间: 0.220 s");  // ln 9 x 0.1 s at 50 samples a second
  EXPECT_EQ(w().Label67->text().left(6), "调节时间: ");
  EXPECT_NE(w().Label67->text(), "调节时间: 未稳定");
  EXPECT_EQ(w().Grid1->rowCount(), 1);
  // Another loop is another signal: the analysis starts afresh, once the old loop's samples
  // still on the line have passed.
  w().Combo1->setCurrentIndex(2);
  w().Combo1_Click();
  EXPECT_EQ(w().Grid1->rowCount(), 0);
  EXPECT_EQ(w().Label65->text(), "上升时间: --");
  for (int k = 0; k < 200; ++k) {
    now_ += 0.02;
    const float level = k == 0 ? 0.0f : k >= 100 && k < 150 ? 110.0f : 90.0f;
    w().Decode_Track({level, level, 0});
  }
  EXPECT_EQ(w().iPlotX1->layers().mark_count(), 2);
  ASSERT_EQ(w().Grid1->rowCount(), 1);
  EXPECT_EQ(w().Grid1->item(0, 0)->text(), "90→110");
}

}  // namespace
}  // namespace tarvel::console
