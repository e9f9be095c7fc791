// The console's load step and its commands to the board: select, read and write of the loop
// gains, the servo neutral and its confirmation, and silence while the port is closed.

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "console/servo_mid_dialog.h"
#include "fly_pid_test_fixture.h"
#include "link/commands.h"
#include "widgets/led_bar.h"

namespace tarvel::console {
namespace {

const Bytes kSelectRoll = {0xA5, 0x5A, 0x04, 0xD6, 0xDA, 0xAA};

TEST_F(FlyPidTest, CreatingTheWindowDoesNotLoadIt) {
  port_.Open();
  EXPECT_FALSE(w().loaded());
  EXPECT_FALSE(C<platform::Timer>("Timer1")->Enabled());
  EXPECT_TRUE(port_.written.empty());
  EXPECT_EQ(C<QComboBox>("Combo1")->currentText(), "PID");
}

TEST_F(FlyPidTest, FirstShowWithOpenPortSelectsRollOnceAndStartsTimer1) {
  port_.Open();
  w().show();
  w().hide();
  w().show();
  w().EnsureLoaded();
  ASSERT_EQ(port_.written.size(), 1u);
  EXPECT_EQ(port_.written[0], kSelectRoll);
  EXPECT_EQ(led_flashes_, 1);
  EXPECT_TRUE(log_.isEmpty());
  EXPECT_TRUE(C<platform::Timer>("Timer1")->Enabled());
  EXPECT_EQ(C<platform::Timer>("Timer1")->Interval(), 20);
  EXPECT_EQ(C<QComboBox>("Combo1")->currentText(), "横滚PID");
}

TEST_F(FlyPidTest, LoadWithClosedPortSendsNothingButStillLoads) {
  QSignalSpy not_sent(&station_->sender, &station::CommandSender::notSent);
  w().show();
  EXPECT_EQ(not_sent.count(), 0);  // loading is no command of the user's
  EXPECT_TRUE(port_.written.empty());
  EXPECT_EQ(led_flashes_, 0);
  EXPECT_TRUE(C<platform::Timer>("Timer1")->Enabled());
  // Opening the port later does not replay the load step.
  port_.Open();
  w().hide();
  w().show();
  EXPECT_TRUE(port_.written.empty());
}

TEST_F(FlyPidTest, LoadSetsEveryChannelTo1500EvenAfterEarlierPwmFrames) {
  StorePwmIn({{1000, 1100, 1200, 1300, 1400, 1600}});
  StorePwmOut({{1000, 1100, 1200, 1300, 1400, 1600, 1700, 1800}});
  EXPECT_FALSE(w().loaded());
  w().EnsureLoaded();
  w().show();  // the bars as they stand now
  for (float v : channels().inch)
    EXPECT_EQ(v, 1500.0f);
  for (float v : channels().outch)
    EXPECT_EQ(v, 1500.0f);
  EXPECT_EQ(C<widgets::LedBar>("iLedBarX4")->Position(), 1500);
  EXPECT_EQ(C<widgets::LedBar>("iLedBarX12")->Position(), 1500);
  EXPECT_EQ(C<QLabel>("Label12")->text(), "1500");
}

// Types `text` as key presses (QTest's key helpers only know ASCII).
void Type(QLineEdit* edit, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(edit, &press);
    QApplication::sendEvent(edit, &release);
  }
}

// What the user does with the loop selector, and the select frames that go out (loop number
// of each frame; 0 for none).
struct SelectorCase {
  const char* what;
  std::function<void(QComboBox*)> act;
  std::vector<int> loops_sent;
};

class FlyPidSelectorTest : public FlyPidTest, public ::testing::WithParamInterface<SelectorCase> {};

TEST_P(FlyPidSelectorTest, SendsOnlyWhatTheUserSelected) {
  OpenAndLoad();
  w().show();
  QComboBox* combo = C<QComboBox>("Combo1");
  combo->setFocus();
  GetParam().act(combo);
  std::vector<int> loops;
  for (const Bytes& frame : port_.written) {
    ASSERT_EQ(frame.size(), 6u);
    loops.push_back(frame[3] - 0xD5);
  }
  EXPECT_EQ(loops, GetParam().loops_sent) << GetParam().what;
  EXPECT_EQ(led_flashes_, static_cast<int>(loops.size()));
  EXPECT_EQ(combo->count(), 4);  // typing never adds items
}

INSTANTIATE_TEST_SUITE_P(
    All, FlyPidSelectorTest,
    ::testing::Values(
        SelectorCase{"typing", [](QComboBox* c) { QTest::keyClicks(c->lineEdit(), "x"); }, {}},
        SelectorCase{"typing a name without Enter",
                     [](QComboBox* c) {
                       c->lineEdit()->clear();
                       Type(c->lineEdit(), QStringLiteral("高度PID"));
                     },
                     {}},
        SelectorCase{"a name and Enter",
                     [](QComboBox* c) {
                       c->lineEdit()->clear();
                       Type(c->lineEdit(), QStringLiteral("高度PID"));
                       QTest::keyClick(c->lineEdit(), Qt::Key_Return);
                     },
                     {4}},
        SelectorCase{"part of a name and Enter",
                     [](QComboBox* c) {
                       c->lineEdit()->clear();
                       Type(c->lineEdit(), QStringLiteral("高度"));
                       QTest::keyClick(c->lineEdit(), Qt::Key_Return);
                     },
                     {}},
        SelectorCase{"picking items with the arrow keys",
                     [](QComboBox* c) {
                       QTest::keyClick(c, Qt::Key_Down);
                       QTest::keyClick(c, Qt::Key_Down);
                     },
                     {2, 3}},
        SelectorCase{"picking the same item again after typing",
                     [](QComboBox* c) {
                       QTest::keyClick(c, Qt::Key_Down);
                       QTest::keyClicks(c->lineEdit(), "x");
                       QTest::keyClick(c, Qt::Key_Up);
                       QTest::keyClick(c, Qt::Key_Down);
                     },
                     {2, 1, 2}}));

// Reads go out one at a time: the next once the board answered the one before.
TEST_F(FlyPidTest, ReadButtonsAskForTheirOwnLoop) {
  OpenAndLoad();
  for (const char* read : {"Command1", "Command4", "Command6", "Command9", "Command10"})
    C<QPushButton>(read)->click();
  EXPECT_EQ(port_.written.size(), 1u);
  for (int loop = 1; loop <= 5; ++loop)
    w().Decode_PID({loop, 1, 1, 1});
  ASSERT_EQ(port_.written.size(), 5u);
  for (int n = 1; n <= 5; ++n) {
    const auto code = static_cast<std::uint8_t>(0xD0 + n);
    EXPECT_EQ(port_.written[n - 1], (Bytes{0xA5, 0x5A, 0x04, code, std::uint8_t(code + 4), 0xAA}))
        << "loop " << n;
  }
  EXPECT_EQ(led_flashes_, 5);
  EXPECT_TRUE(log_.isEmpty());
}

TEST_F(FlyPidTest, WriteSendsTheGainsReadBackIntoTheBoxes) {
  OpenAndLoad();
  w().Decode_PID({1, 1.5f, 0.02f, 0.3f});
  C<QPushButton>("Command2")->click();
  // The write, then the read-back it is verified by.
  ASSERT_EQ(port_.written.size(), 2u);
  EXPECT_EQ(port_.written[0], (Bytes{0xA5, 0x5A, 0x10, 0xDA, 0x00, 0x00, 0xC0, 0x3F, 0x0A, 0xD7,
                                     0xA3, 0x3C, 0x9A, 0x99, 0x99, 0x3E, 0xB3, 0xAA}));
  EXPECT_EQ(port_.written[1], (Bytes{0xA5, 0x5A, 0x04, 0xD1, 0xD5, 0xAA}));
  EXPECT_EQ(led_flashes_, 2);
  EXPECT_TRUE(log_.isEmpty());
}

// Blanks around a typed gain are no part of it; anything else that is not a number refuses the
// loop (fly_pid_tuning_test.cpp).
TEST_F(FlyPidTest, WriteTakesTypedNumbersWithBlanksAroundThem) {
  OpenAndLoad();
  w().Decode_PID({2, 0, 0, 0});
  TypeInto("Text6", " 1.5");
  TypeInto("Text5", "0\t");
  TypeInto("Text4", " -2e-1 ");
  C<QPushButton>("Command3")->click();
  ASSERT_EQ(port_.written.size(), 2u);
  const auto expected = link::WritePidCommand(2, 1.5f, 0.0f, -0.2f);
  EXPECT_EQ(port_.written[0], Bytes(expected.begin(), expected.end()));
  EXPECT_TRUE(log_.isEmpty());
}

TEST_F(FlyPidTest, UneditedBoxesWriteTheExactGainsReadEditedOnesWhatTheyShow) {
  OpenAndLoad();
  w().Decode_PID({1, 1.25f, 0.0004f, 0.0001f});
  EXPECT_EQ(C<QLineEdit>("Text2")->text(), "0.000");
  C<QPushButton>("Command2")->click();
  w().Decode_PID({1, 1.25f, 0.0004f, 0.0001f});  // the read-back
  // The user retypes D as the same text: it is edited, so it writes what it shows.
  C<QLineEdit>("Text3")->clear();
  QTest::keyClicks(C<QLineEdit>("Text3"), "0.000");
  C<QPushButton>("Command2")->click();
  ASSERT_EQ(port_.written.size(), 4u);  // each write with its read-back
  const auto exact = link::WritePidCommand(1, 1.25f, 0.0004f, 0.0001f);
  const auto typed_d = link::WritePidCommand(1, 1.25f, 0.0004f, 0.0f);
  EXPECT_EQ(port_.written[0], Bytes(exact.begin(), exact.end()));
  EXPECT_EQ(port_.written[2], Bytes(typed_d.begin(), typed_d.end()));
}

TEST_F(FlyPidTest, ServoNeutralIsSentOnlyAfterConfirmation) {
  OpenAndLoad();
  C<QPushButton>("Command12")->click();
  servomid* dialog = w().findChild<servomid*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(port_.written.empty());
  dialog->Command2->click();  // "取消"
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(port_.written.empty());

  C<QPushButton>("Command12")->click();
  EXPECT_EQ(w().findChildren<servomid*>(), QList<servomid*>{dialog});  // one, reused
  dialog->Command1->click();                                           // "记录"
  EXPECT_FALSE(dialog->isVisible());
  ASSERT_EQ(port_.written.size(), 1u);
  EXPECT_EQ(port_.written[0], (Bytes{0xA5, 0x5A, 0x04, 0xF5, 0xF9, 0xAA}));
  EXPECT_EQ(log_,
            (QStringList{"记录舵机中立位 命令已经发送！", "命令格式(HEX): A5 5A 04 F5 F9 AA"}));
  EXPECT_EQ(led_flashes_, 1);
}

TEST_F(FlyPidTest, EveryCommandIsSilentWhileThePortIsClosed) {
  w().EnsureLoaded();
  w().Decode_PID({1, 1, 1, 1});
  w().Decode_PID({3, 1, 1, 1});
  TypeInto("Text9", "1e39");  // not even the refusal is logged
  const std::function<void()> commands[] = {
      [&] { C<QPushButton>("Command1")->click(); },
      [&] { emit C<QComboBox>("Combo1")->activated(1); },
      [&] { C<QPushButton>("Command2")->click(); },
      [&] { C<QPushButton>("Command5")->click(); },
      [&] { C<QComboBox>("Combo1")->setCurrentIndex(2); },
      [&] { C<QPushButton>("Command13")->click(); },  // 全部读取
      [&] { C<QPushButton>("Command14")->click(); },  // 全部写入
      [&] {
        C<QPushButton>("Command12")->click();
        w().findChild<servomid*>()->Command1->click();
      }};
  // Each command is told to the main window, which says so in its status bar (not in the log);
  // a selection the program makes is no command.
  QSignalSpy not_sent(&station_->sender, &station::CommandSender::notSent);
  for (const auto& command : commands)
    command();
  EXPECT_EQ(not_sent.count(), std::size(commands) - 1);
  EXPECT_TRUE(port_.written.empty());
  EXPECT_EQ(led_flashes_, 0);
  EXPECT_TRUE(log_.isEmpty());
  EXPECT_FALSE(w().findChild<servomid*>()->isVisible());
  // The console says so itself too: the main window's status bar may be under it.
  EXPECT_EQ(C<QLabel>("note")->text(), "串口未打开，命令未发送");
}

}  // namespace
}  // namespace tarvel::console
