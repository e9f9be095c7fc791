// The console's tuning: reads and verified writes of the loops' gains, one by one and all at
// once, the marks of boxes that differ from the board, gain sets saved and loaded without
// losing what the user typed, and the step response of the tracked loop with the tuning log.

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
#include "support/scripted_confirm_box.h"
#include "tuning/gain_set.h"
#include "widgets/wave_plot.h"

namespace tarvel::console {
namespace {

Bytes ReadCommand(int loop) {
  const auto c = link::ReadPidCommand(static_cast<std::uint8_t>(loop));
  return Bytes(c.begin(), c.end());
}

Bytes WriteCommand(int loop, float p, float i, float d) {
  const auto c = link::WritePidCommand(static_cast<std::uint8_t>(loop), p, i, d);
  return Bytes(c.begin(), c.end());
}

// A tuning round on the simulated board: every loop read in turn, changed, written and verified, in
// the board's own time (the port delivers every kTickMs); and a board that stores its gains
// to 0.01, so that what it answers differs from what was written.
TEST(FlyPidSimTest, AVerifiedWriteOfAllFiveLoopsTakesWellUnderThreeSeconds) {
  for (const double resolution : {0.0, 0.01}) {
    SCOPED_TRACE(resolution);
    sim::BoardOptions board;
    board.gain_resolution = resolution;
    platform::SimSerialPort port([] { return std::int64_t{0}; }, board);
    station::Station station(port);
    test_support::ScriptedConfirmBox confirm;
    FlyPID w(station, nullptr, {}, {.confirm = &confirm, .note = {}});
    QObject::connect(&station.session, &station::LinkSession::pidFrame,
                     [&](const link::PidReport& r) { w.Decode_PID(r); });
    QStringList log;
    QObject::connect(&station.log, &station::MessageLog::posted,
                     [&](const QString& s) { log << s; });
    const GainLink& gains = *test_support::Control<GainLink>(w, "gains");
    const auto run = [&] {
      int ms = 0;
      for (; gains.busy() && ms < 10000; ms += platform::SimSerialPort::kTickMs)
        port.Advance(platform::SimSerialPort::kTickMs);
      return ms;
    };
    std::vector<Bytes> sent;
    QObject::connect(&station.sender, &station::CommandSender::wrote,
                     [&](const QByteArray& b) { sent.emplace_back(b.begin(), b.end()); });
    port.Open();
    w.EnsureLoaded();
    sent.clear();
    test_support::Control<QPushButton>(w, "Command13")->click();  // the five loops in order
    run();
    EXPECT_EQ(sent, (std::vector<Bytes>{ReadCommand(1), ReadCommand(2), ReadCommand(3),
                                        ReadCommand(4), ReadCommand(5)}));
    EXPECT_EQ(log,
              QStringList{"全部读取完成: 横滚PID、俯仰PID、航向PID、高度PID、角度平衡PID 已读取"});
    const char* const p_boxes[] = {"Text1", "Text6", "Text9", "Text12", "Text13"};
    QStringList outcomes;
    for (int loop = 1; loop <= 5; ++loop) {
      QLineEdit* box = test_support::Control<QLineEdit>(w, p_boxes[loop - 1]);
      const float p = 1.25f * static_cast<float>(loop) + 0.125f;  // none of the board's gains
      box->setText(QString::number(p));
      emit box->textEdited(box->text());
      outcomes << LoopName(loop) +
                      (resolution == 0
                           ? QString(" 已写入并核对")
                           : QString(" 写入后核对不符: 飞控未接受 Pk（写入 %1，飞控为 %2）")
                                 .arg(p)
                                 .arg(std::round(p * 100) / 100));
    }
    log.clear();
    test_support::Control<QPushButton>(w, "Command14")->click();
    const int ms = run();
    EXPECT_LE(ms, 3000);
    ::testing::Test::RecordProperty("round_ms", ms);
    if (resolution == 0)
      outcomes = QStringList{"横滚PID、俯仰PID、航向PID、高度PID、角度平衡PID 已写入并核对"};
    EXPECT_EQ(log, QStringList{"全部写入: " + outcomes.join("; ")});
    for (int loop = 1; loop <= 5; ++loop) {
      // The board's gains are what it answered; a box it did not take stays marked.
      const float p = 1.25f * static_cast<float>(loop) + 0.125f;
      EXPECT_EQ(*gains.book().board(loop, 0),
                resolution == 0 ? p : static_cast<float>(std::round(p * 100) / 100));
      EXPECT_EQ(gains.book().Marked(loop, 0), resolution != 0);
    }
  }
}

TEST_F(FlyPidTest, ReadAllReportsALoopThatDoesNotAnswerAndGoesOnWithTheNext) {
  OpenAndLoad();
  C<QPushButton>("Command13")->click();
  w().Decode_PID({1, 1, 1, 1});
  w().Decode_PID({2, 1, 1, 1});
  C<QPushButton>("Command13")->click();  // while a round runs: ignored
  EXPECT_TRUE(C<platform::Timer>("Timer2")->Running());
  test_support::Tick(w(), "Timer2");  // yaw is silent for 500 ms
  w().Decode_PID({4, 1, 1, 1});
  w().Decode_PID({5, 1, 1, 1});
  EXPECT_EQ(port_.written, (std::vector<Bytes>{ReadCommand(1), ReadCommand(2), ReadCommand(3),
                                               ReadCommand(4), ReadCommand(5)}));
  EXPECT_FALSE(C<platform::Timer>("Timer2")->Enabled());
  EXPECT_EQ(log_, QStringList{"全部读取完成: 横滚PID、俯仰PID、高度PID、角度平衡PID 已读取; "
                              "航向PID 无应答"});
}

// A write is verified by reading the loop back; only what the board answered becomes its
// gains, and the log says whether it took them.
TEST_F(FlyPidTest, AWriteIsReadBackAndComparedBitForBit) {
  struct Case {
    const char* what;
    std::optional<link::PidReport> answer;  // none: the board stays silent
    const char* line;
    bool p_marked;  // after the round
    bool i_marked;
    float board_i;  // the board's I in the model afterwards
    int log_rows;   // rows the tuning log got
  };
  const Case cases[] = {
      {"taken", link::PidReport{1, 2, 0.25f, 0.5f}, "横滚PID 已写入并核对", false, false, 0.25f, 1},
      {"another I", link::PidReport{1, 2, 0.2f, 0.5f},
       "横滚PID 写入后核对不符: 飞控未接受 Ik（写入 0.25，飞控为 0.2）", false, true, 0.2f, 1},
      {"silent", std::nullopt, "横滚PID 已写入，读回无应答，未核对", true, true, 0.1f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeWindow();
    OpenAndLoad();
    log_.clear();
    w().Decode_PID({1, 1, 0.1f, 0.5f});
    TypeInto("Text1", "2");
    TypeInto("Text2", "0.25");
    C<QPushButton>("Command2")->click();
    EXPECT_EQ(port_.written, (std::vector<Bytes>{WriteCommand(1, 2, 0.25f, 0.5f), ReadCommand(1)}));
    if (c.answer)
      w().Decode_PID(*c.answer);
    else
      test_support::Tick(w(), "Timer2");
    EXPECT_EQ(log_, QStringList{c.line});
    EXPECT_EQ(book().Marked(1, 0), c.p_marked);
    EXPECT_EQ(book().Marked(1, 1), c.i_marked);
    EXPECT_EQ(book().board(1, 1), c.board_i);
    EXPECT_EQ(C<QLineEdit>("Text2")->text(), "0.25");  // the box keeps what the user wanted
    EXPECT_EQ(C<QTableWidget>("Grid1")->rowCount(), c.log_rows);
    EXPECT_EQ(C<widgets::WavePlot>("iPlotX1")->layers().mark_count(), c.log_rows);
    if (c.log_rows == 0) continue;
    // The write's row: what it changed, and the gains the board answered.
    EXPECT_TRUE(C<QTableWidget>("Grid1")->item(0, 1)->text().startsWith("写入 Pk 1→2、Ik 0.1→"));
    EXPECT_EQ(C<QTableWidget>("Grid1")->item(0, 7)->text(), "2");
  }
}

TEST_F(FlyPidTest, WriteAllWritesOnlyTheLoopsThatDifferFromTheBoard) {
  OpenAndLoad();
  for (int loop = 1; loop <= 3; ++loop)
    w().Decode_PID({loop, 1.5f, 0.0004f, 0.25f});
  C<QLineEdit>("Text5")->clear();
  QTest::keyClicks(C<QLineEdit>("Text5"), "0.02");  // pitch I
  C<QPushButton>("Command14")->click();
  EXPECT_EQ(port_.written,
            (std::vector<Bytes>{WriteCommand(2, 1.5f, 0.02f, 0.25f), ReadCommand(2)}));
  w().Decode_PID({2, 1.5f, 0.02f, 0.25f});
  EXPECT_EQ(log_, QStringList{"全部写入: 横滚PID、航向PID 未改动，未写入; "
                              "高度PID、角度平衡PID 未读取过，未写入; 俯仰PID 已写入并核对"});
  // Written and verified, nothing is marked; the same set loaded again marks nothing either.
  for (int gain = 0; gain < 3; ++gain)
    EXPECT_FALSE(book().Marked(2, gain)) << gain;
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
      {"-1e39", "横滚PID 参数超出范围,未发送"},  // beyond single precision
  };
  OpenAndLoad();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    w().Decode_PID({1, 1.5f, 0.02f, 0.3f});
    w().Decode_PID({2, 1.5f, 0.02f, 0.3f});
    TypeInto("Text1", c.text);
    port_.written.clear();
    log_.clear();
    C<QPushButton>("Command2")->click();
    EXPECT_TRUE(port_.written.empty());
    EXPECT_EQ(log_, QStringList{c.refusal});

    TypeInto("Text6", "2");  // pitch P: written by "全部写入" beside the refused roll
    log_.clear();
    C<QPushButton>("Command14")->click();
    EXPECT_EQ(port_.written, (std::vector<Bytes>{WriteCommand(2, 2, 0.02f, 0.3f), ReadCommand(2)}));
    w().Decode_PID({2, 2, 0.02f, 0.3f});
    EXPECT_EQ(log_, (QStringList{c.refusal,
                                 "全部写入: 航向PID、高度PID、角度平衡PID 未读取过，未写入; "
                                 "横滚PID 未发送; 俯仰PID 已写入并核对"}));

    C<QPushButton>("Command15")->click();
    EXPECT_EQ(log_.last(), "保存参数失败: 横滚PID 的 Pk 不是可保存的数，未保存");
    EXPECT_TRUE(files_.asked.empty());
  }
}

// Nothing the user typed or loaded is lost or saved as the board's without a question, and a
// set loaded before the board was read can be written.
TEST_F(FlyPidTest, TypedAndLoadedGainsAreNeverLostSilently) {
  test_support::ScratchDir dir("console_gains_");
  const QString file = QString::fromStdU16String((dir.path() / "gains.ini").u16string());
  OpenAndLoad();
  // Saving before any read asks ("否" the default: nothing saved, no dialog).
  C<QPushButton>("Command15")->click();
  ASSERT_EQ(confirm_.asked.size(), 1);
  EXPECT_TRUE(confirm_.asked[0].startsWith("横滚PID、俯仰PID、航向PID、高度PID、角度平衡PID 尚未"));
  EXPECT_TRUE(files_.asked.empty());
  confirm_.answers = {true};
  files_.answers = {file};
  C<QPushButton>("Command15")->click();
  EXPECT_TRUE(log_.last().startsWith("已保存参数: ")) << log_.last().toStdString();

  // A set loaded before any read stays in the boxes; its write reads the board first.
  tuning::GainSet set;
  set.loops[0] = {2.5f, 0.125f, 0.0625f};
  std::ofstream(dir.path() / "gains.ini", std::ios::binary) << tuning::GainSetText(set);
  files_.answers = {file};
  C<QPushButton>("Command16")->click();
  EXPECT_EQ(C<QLineEdit>("Text1")->text(), "2.5");
  EXPECT_TRUE(C<QPushButton>("Command2")->isEnabled());
  port_.written.clear();
  C<QPushButton>("Command2")->click();
  EXPECT_EQ(port_.written, std::vector<Bytes>{ReadCommand(1)});
  w().Decode_PID({1, 1, 1, 1});  // the board's gains before the write
  EXPECT_EQ(C<QLineEdit>("Text1")->text(), "2.5");
  EXPECT_EQ(
      port_.written,
      (std::vector<Bytes>{ReadCommand(1), WriteCommand(1, 2.5f, 0.125f, 0.0625f), ReadCommand(1)}));
  w().Decode_PID({1, 2.5f, 0.125f, 0.0625f});
  EXPECT_EQ(log_.last(), "横滚PID 已写入并核对");
  EXPECT_EQ(C<QTableWidget>("Grid1")->item(0, 1)->text(), "写入 Pk 1→2.5、Ik 1→0.125、Dk 1→0.0625");

  // "全部读取" over typed boxes asks; "否" reads and keeps them, "是" replaces them.
  for (const bool replace : {false, true}) {
    TypeInto("Text6", "7");
    confirm_.asked.clear();
    confirm_.answers = {replace};
    C<QPushButton>("Command13")->click();
    for (int loop = 1; loop <= 5; ++loop)
      w().Decode_PID({loop, 3, 3, 3});
    EXPECT_EQ(confirm_.asked.size(), 1);
    EXPECT_EQ(C<QLineEdit>("Text6")->text(), replace ? "3.000" : "7") << replace;
    EXPECT_EQ(book().Marked(2, 0), !replace);
    EXPECT_EQ(book().board(2, 0), 3.0f);
  }
}

TEST_F(FlyPidTest, GainSetRoundTripIsExactSendsNothingOnLoadAndMarksWhatDiffers) {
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
  note_ = "试飞";
  files_.answers = {file, file, file};
  C<QPushButton>("Command15")->click();
  EXPECT_EQ(log_.last(), "已保存参数: " + QDir::toNativeSeparators(file));
  const auto stored = tuning::ReadGainSet(dir.path() / "gains.ini", nullptr);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->note, "试飞");

  // The board now holds other gains for roll; the file is loaded over them.
  w().Decode_PID({1, 9, 0.0004f, 1e-7f});
  port_.written.clear();
  C<QPushButton>("Command16")->click();
  EXPECT_TRUE(port_.written.empty());
  EXPECT_TRUE(book().Marked(1, 0));
  EXPECT_FALSE(book().Marked(1, 1));
  EXPECT_NE(C<QLineEdit>("Text1")->palette().color(QPalette::Base),
            C<QLineEdit>("Text2")->palette().color(QPalette::Base));
  EXPECT_FALSE(C<QLineEdit>("Text1")->toolTip().isEmpty());  // says what the mark means
  // Only roll differs from the board: it is written with the file's exact gains.
  C<QPushButton>("Command14")->click();
  EXPECT_EQ(port_.written,
            (std::vector<Bytes>{WriteCommand(1, 2.5f, 0.0004f, 1e-7f), ReadCommand(1)}));
  w().Decode_PID({1, 2.5f, 0.0004f, 1e-7f});
  // Loading the set just written marks nothing.
  C<QPushButton>("Command16")->click();
  for (int loop = 1; loop <= 5; ++loop) {
    for (int gain = 0; gain < 3; ++gain)
      EXPECT_FALSE(book().Marked(loop, gain)) << loop << gain;
  }
  // Typed away from the board's value and back, the box is marked and then not.
  TypeInto("Text1", "9");
  EXPECT_TRUE(book().Marked(1, 0));
  TypeInto("Text1", "2.5");
  EXPECT_FALSE(book().Marked(1, 0));
}

TEST_F(FlyPidTest, RefusedGainSetsAreLoggedWithTheirReason) {
  test_support::ScratchDir dir("console_gains_");
  const auto bad = dir.path() / "bad.ini";
  std::ofstream(bad) << "[gain-set]\nformat = tarvel-gains\nversion = 2\n";
  std::string reason;
  ASSERT_FALSE(tuning::ReadGainSet(bad, &reason));
  OpenAndLoad();
  files_.answers = {QString::fromStdU16String(bad.u16string())};
  C<QPushButton>("Command16")->click();
  EXPECT_EQ(log_.last(), "载入参数失败: " +
                             QDir::toNativeSeparators(QString::fromStdU16String(bad.u16string())) +
                             " 原因: " + QString::fromStdString(reason));
  EXPECT_EQ(C<QLineEdit>("Text1")->text(), "0");

  TypeInto("Text14", "abc");  // angle balance I
  files_.asked.clear();
  C<QPushButton>("Command15")->click();
  EXPECT_EQ(log_.last(), "保存参数失败: 角度平衡PID 的 Ik 不是可保存的数，未保存");
  EXPECT_TRUE(files_.asked.empty());  // refused before any dialog
}

// The console goes by the gain sets' one rule of notes (its cases: tests/tuning): a NUL is
// refused on save and dropped from a file written by hand.
TEST_F(FlyPidTest, NotesWithControlCharactersAreRefusedOnSaveAndDroppedOnLoad) {
  const QString note = QString::fromUtf8("试飞\0风大", 13);
  test_support::ScratchDir dir("console_gains_");
  const QString file = QString::fromStdU16String((dir.path() / "gains.ini").u16string());
  OpenAndLoad();
  for (int loop = 1; loop <= 5; ++loop)
    w().Decode_PID({loop, 1, 1, 1});
  note_ = note;
  files_.answers = {file, file};
  C<QPushButton>("Command15")->click();
  EXPECT_EQ(log_.last(), "保存参数失败: 备注中有控制字符（换行等，只可有制表符），未保存");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gains.ini"));

  tuning::GainSet set;
  set.note = note.toStdString();
  std::ofstream(dir.path() / "gains.ini", std::ios::binary) << tuning::GainSetText(set);
  C<QPushButton>("Command16")->click();
  EXPECT_TRUE(log_.last().endsWith(" 备注: 试飞风大")) << log_.last().toStdString();
}

TEST_F(FlyPidTest, StepsShowTheirFiguresGoIntoTheTuningLogAndAreExported) {
  test_support::ScratchDir dir("console_tuning_");
  OpenAndLoad();
  w().Decode_PID({1, 1.5f, 0.25f, 0.125f});  // the roll gains in force
  // A first-order response (time constant 0.1 s) to a step from 0 to 10, then back.
  for (int k = 0; k < 200; ++k) {
    now_ += 0.02;
    const double t = k * 0.02 - 1;
    const float target = t >= 0 && t < 2 ? 10.0f : 0.0f;
    const float current = t >= 0 ? static_cast<float>(10 * (1 - std::exp(-t / 0.1))) : 0.0f;
    w().Decode_Track({target, current, 0});
  }
  EXPECT_EQ(C<widgets::WavePlot>("iPlotX1")->layers().mark_count(), 1);
  EXPECT_EQ(C<QLabel>("Label65")->text(),
            "上升时间: 0.220 s");  // ln 9 x 0.1 s at 50 samples a second
  EXPECT_EQ(C<QLabel>("Label67")->text().left(6), "调节时间: ");
  EXPECT_NE(C<QLabel>("Label67")->text(), "调节时间: 未稳定");
  QTableWidget* log = C<QTableWidget>("Grid1");
  ASSERT_EQ(log->rowCount(), 1);
  EXPECT_EQ(log->item(0, 1)->text(), "阶跃 0→10");
  EXPECT_EQ(log->item(0, 7)->text(), "1.5");
  // A replay moved back: what comes is measured afresh.
  station_->session.Rewind();
  EXPECT_EQ(C<QLabel>("Label65")->text(), "上升时间: --");
  // Another loop is another signal: the analysis starts afresh, once the old loop's samples
  // still on the line have passed; the log keeps what it has.
  C<QComboBox>("Combo1")->setCurrentIndex(2);
  emit C<QComboBox>("Combo1")->activated(2);
  EXPECT_EQ(C<QLabel>("Label65")->text(), "上升时间: --");
  for (int k = 0; k < 200; ++k) {
    now_ += 0.02;
    const float level = k == 0 ? 0.0f : k >= 100 && k < 150 ? 110.0f : 90.0f;
    w().Decode_Track({level, level, 0});
  }
  EXPECT_EQ(C<widgets::WavePlot>("iPlotX1")->layers().mark_count(), 2);
  ASSERT_EQ(log->rowCount(), 2);
  EXPECT_EQ(log->item(0, 6)->text(), "航向PID");
  EXPECT_EQ(log->item(0, 1)->text(), "阶跃 90→110");
  EXPECT_EQ(log->item(0, 7)->text(), "—");  // yaw was never read

  const auto csv = dir.path() / "tuning.csv";
  files_.answers = {QString::fromStdU16String(csv.u16string())};
  C<QPushButton>("Command17")->click();
  EXPECT_TRUE(log_.last().startsWith("已导出调参记录: ")) << log_.last().toStdString();
  std::ifstream in(csv, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(",1,阶跃,,,,1.5,0.25,0.125,0,10,0.2197"), std::string::npos) << text;
  EXPECT_NE(text.find(",3,阶跃,,,,,,,90,110,"), std::string::npos) << text;
}

}  // namespace
}  // namespace tarvel::console
