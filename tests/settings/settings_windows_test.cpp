// The port settings and sensor resolution windows.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "settings/comm_set.h"
#include "settings/dataview_set.h"
#include "settings/ini_file.h"
#include "station/station.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "support/scripted_device_list.h"
#include "support/window_texts.h"

namespace tarvel::settings {
namespace {

// Each test gets a station on a FakeSerialPort that keeps its settings in OSC.ini inside a fresh
// scratch folder. log_ collects every line the station's message log posts.
class SettingsWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeStation(); }
  // A station keeping its settings in `ini_`.
  void MakeStation() {
    station::StationServices services;
    services.ini_path = ini_;
    // Replacing station_ destroys the previous station, and Qt drops that station's log connection
    // with it. A test can therefore call MakeStation again after changing ini_ and still collect
    // only the new station's lines.
    station_ = std::make_unique<station::Station>(port_, station::LinkSession::Clock{},
                                                  std::move(services));
    QObject::connect(&station_->log, &station::MessageLog::posted,
                     [this](const QString& line) { log_ << line; });
  }
  // Reads a key from the [COM] section. An empty result means nothing was stored, since the
  // fixture starts with no file.
  std::string Stored(const char* key) const { return ReadIniValue("COM", key, ini_); }

  // scratch_ must stay declared before ini_, whose initializer uses it. Members are built in
  // declaration order.
  test_support::ScratchDir scratch_{"tarvel_settings_windows_"};
  std::filesystem::path ini_ = scratch_.path() / "OSC.ini";
  test_support::FakeSerialPort port_;
  // Declared after port_, so the station is destroyed before the port it was given.
  std::unique_ptr<station::Station> station_;
  test_support::ScriptedDeviceList devices_;
  QStringList log_;
};

class CommSetTest : public SettingsWindowsTest {
 protected:
  // Every call builds a new window and destroys the previous one, so a reference returned earlier
  // must not be used after the next call. warn is replaced so that warnings are collected rather
  // than shown.
  CommSet& Open() {
    window_ = std::make_unique<CommSet>(*station_, devices_);
    window_->warn = [this](const QString& title, const QString& text) {
      warnings_ << title + ": " + text;
    };
    window_->show();
    return *window_;
  }
  std::unique_ptr<CommSet> window_;
  QStringList warnings_;
};

TEST_F(CommSetTest, ShowsItsTextsAndListsWithTheSettingsInForce) {
  // The caption names the port as Com3 with the line settings in force, and the port list starts
  // on that port.
  port_.SetPort(serial::PortName::Number(3));
  port_.SetLineSettings("57600,e,7,2");
  CommSet& w = Open();
  EXPECT_EQ(
      test_support::WindowTexts(w),
      QStringList({"caption: Current Setting [ Com3 57600,e,7,2 ]",
                   "panel: 端口设置",
                   "label: 串口号",
                   "list: Com 3 [Com 1|Com 2|Com 3|Com 4|Com 5|Com 6|Com 7|"
                   "Com 8|Com 9|Com 10|Com 11|Com 12|Com 13|Com 14|Com 15|Com 16|SIM (模拟板)]",
                   "button: 刷新",
                   "label: 波特率",
                   "list: 57600 [600|1200|2400|4800|9600|14400|19200|38400|56000|57600|115200]",
                   "label: 数据位数",
                   "list: 7 bits [5 bits|6 bits|7 bits|8 bits]",
                   "label: 停止位",
                   "list: 2 bits [1 bit|1.5 bits|2 bits]",
                   "label:   请选择Tarvel AHRS 对应的串口号。否则将不能进行正常的数据接收,"
                   "请选择低于16号的端口。或者从任务管理器中强制改变端口号",
                   "button: 确定",
                   "button: 取消",
                   "button: 默认值",
                   "button: 发送遥测(UDP)",
                   "label: 地址",
                   "box: 127.0.0.1",
                   "label: 端口",
                   "box: 9870"}));
  // Confirming untouched keeps every setting, the parity included.
  w.Com_set_O->click();
  // Parity has no list in this window, so confirming must carry over the e already in force rather
  // than reset it.
  EXPECT_EQ(port_.line_settings().Text(), "57600,e,7,2");
  EXPECT_EQ(Stored("Port"), "3");
  EXPECT_EQ(Stored("Settings"), "57600,e,7,2");
  EXPECT_EQ(log_, QStringList({"当前端口设置: [ Com3 57600,e,7,2 ]"}));
  EXPECT_EQ(w.windowTitle(), "当前端口设置: [ Com3 57600,e,7,2 ]");
  EXPECT_FALSE(w.isVisible());
}

TEST_F(CommSetTest, ChosenSettingsAreAppliedStoredAndReported) {
  CommSet& w = Open();
  // With no system devices the list begins at "Com 1", so index 4 is port 5. Index 2 of the data
  // list is 7 bits and of the stop list is 2 bits. Parity is left at the n of the default
  // settings.
  w.Combo1->setCurrentIndex(4);
  w.Combo2->setCurrentText("9600");
  w.Combo3->setCurrentIndex(2);
  w.Combo4->setCurrentIndex(2);
  w.Com_set_O_Click();
  EXPECT_EQ(port_.port(), serial::PortName::Number(5));
  EXPECT_EQ(port_.line_settings().Text(), "9600,n,7,2");
  EXPECT_EQ(Stored("Port"), "5");
  EXPECT_EQ(Stored("Settings"), "9600,n,7,2");
  EXPECT_EQ(log_.last(), "当前端口设置: [ Com5 9600,n,7,2 ]");
}

// Settings that cannot be stored are still put in force; the log says once that they are not
// saved, and why.
TEST_F(CommSetTest, ALogLineSaysOnceThatChangesAreNotSaved) {
  // A folder that does not exist makes every write of OSC.ini fail. A new station is needed
  // because the path goes in with its services.
  ini_ = scratch_.path() / "missing" / "OSC.ini";
  MakeStation();
  Open().Com_set_O_Click();
  // The second failed save must not repeat the line.
  Open().Com_set_O_Click();
  EXPECT_EQ(log_.filter(QStringLiteral("设置的更改不会保存")).size(), 1)
      << log_.join('\n').toStdString();
}

TEST_F(CommSetTest, DefaultsThenCancelChangeNothing) {
  port_.SetPort(serial::PortName::Number(3));
  port_.SetLineSettings("9600,n,7,2");
  CommSet& w = Open();
  // The defaults button only fills the lists; cancelling afterwards applies nothing, stores
  // nothing and logs nothing.
  w.Command1->click();
  EXPECT_EQ(QStringList({w.Combo1->currentText(), w.Combo2->currentText(), w.Combo3->currentText(),
                         w.Combo4->currentText()}),
            QStringList({"Com 1", "115200", "8 bits", "1 bit"}));
  w.Comm_set_C->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(port_.port(), serial::PortName::Number(3));
  EXPECT_EQ(port_.line_settings().Text(), "9600,n,7,2");
  EXPECT_EQ(Stored("Settings"), "");
  EXPECT_TRUE(log_.isEmpty());
}

// The telemetry's choice is put in force by "确定" only, shown again at the next opening and
// reset to off and 127.0.0.1:9870 by "默认值".
TEST_F(CommSetTest, TheTelemetryChoiceIsPutInForceByOk) {
  struct Case {
    bool send;
    const char* address;
    const char* port;
    bool sending;
    const char* line;
  };
  // The third case is refused, so nothing is sent, yet the next opening shows "65536" as it was
  // typed. In the last case the address is shown trimmed.
  const std::vector<Case> cases = {
      {true, "127.0.0.1", "9871", true, "遥测(UDP)发送到 127.0.0.1:9871"},
      {false, "127.0.0.1", "9870", false, "遥测(UDP)已关闭"},
      {true, "127.0.0.1", "65536", false, "遥测(UDP)未发送: 端口“65536”不在1到65535之间"},
      {true, " ::1 ", "9872", true, "遥测(UDP)发送到 ::1:9872"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + ":" + c.port);
    const station::TelemetryChoice before = station_->telemetry_out.choice();
    CommSet& w = Open();
    w.Check1->setChecked(c.send);
    w.Text1->setText(c.address);
    w.Text2->setText(c.port);
    // Cancelling must leave the telemetry choice exactly as it was before the window opened.
    w.Comm_set_C->click();
    EXPECT_EQ(station_->telemetry_out.choice(), before);
    // Cleared so that log_.last() is the line written by this confirmation.
    log_.clear();
    CommSet& again = Open();
    again.Check1->setChecked(c.send);
    again.Text1->setText(c.address);
    again.Text2->setText(c.port);
    again.Com_set_O->click();
    EXPECT_EQ(station_->telemetry_out.sending(), c.sending);
    EXPECT_EQ(log_.last(), QString::fromUtf8(c.line));
    CommSet& shown = Open();
    EXPECT_EQ(QStringList({shown.Check1->isChecked() ? "on" : "off", shown.Text1->text(),
                           shown.Text2->text()}),
              QStringList({c.send ? "on" : "off", QString::fromUtf8(c.address).trimmed(),
                           QString::fromUtf8(c.port)}));
  }
  // The defaults button resets the telemetry fields only in the window; nothing here checks what
  // is in force.
  CommSet& w = Open();
  w.Command1->click();
  EXPECT_EQ(QStringList({w.Check1->isChecked() ? "on" : "off", w.Text1->text(), w.Text2->text()}),
            QStringList({"off", "127.0.0.1", "9870"}));
}

TEST_F(CommSetTest, TypedTextIsUsedOnlyWhenItIsAValidChoice) {
  struct Case {
    const char* baud;
    const char* expected;  // line settings in force afterwards
  };
  // A typed baud that parses is used even when it is not in the list, as 921600 is. Text that does
  // not parse leaves the baud that was in force.
  for (const Case& c :
       {Case{"921600", "921600,n,8,1"}, Case{"fast", "115200,n,8,1"}, Case{"-5", "115200,n,8,1"}}) {
    SCOPED_TRACE(c.baud);
    port_.SetLineSettings("115200,n,8,1");
    CommSet& w = Open();
    w.Combo2->setEditText(c.baud);
    w.Com_set_O_Click();
    EXPECT_EQ(port_.line_settings().Text(), c.expected);
  }
  CommSet& w = Open();
  // The warning comes as soon as the text is edited, before any confirmation. Its words differ
  // between Windows and other systems.
  w.Combo1->setEditText("Com 20");
#ifdef _WIN32
  EXPECT_EQ(warnings_, QStringList({"不可以: 系统中没有 COM20。请插上设备后点击“刷新”，再从列表中"
                                    "选择它。"}));
#else
  EXPECT_EQ(warnings_, QStringList({"不可以: 你选择的端口大于16 Mscomm控件不支持！请选择低于16号的"
                                    "端口。或者从任务管理器中强制改变端口号"}));
#endif
  w.Com_set_O_Click();  // no entry chosen: the port stays
  EXPECT_EQ(port_.port(), serial::PortName::Number(1));
}

TEST_F(CommSetTest, ListsTheSystemsDevicesAndTheSimulatedBoard) {
  // One device plus ports 1 to 16 plus SIM gives 18 entries. A device's entry shows its path, its
  // description and, where it has them, the ids and serial number in brackets.
  devices_.devices = {{"/dev/ttyUSB0", "CP2102 USB to UART", true, 0x10c4, 0xea60, "0001"}};
  CommSet& w = Open();
  ASSERT_EQ(w.Combo1->count(), 18);
  EXPECT_EQ(w.Combo1->itemText(0), "/dev/ttyUSB0 — CP2102 USB to UART [10c4:ea60 0001]");
  EXPECT_EQ(w.Combo1->itemText(17), "SIM (模拟板)");
  w.Combo1->setCurrentIndex(0);
  w.Com_set_O_Click();
  EXPECT_EQ(Stored("Port"), "/dev/ttyUSB0");
  EXPECT_EQ(log_.last(), "当前端口设置: [ /dev/ttyUSB0 115200,n,8,1 ]");

  // "刷新" reads the list again and keeps the choice where it still exists.
  devices_.devices.push_back({"/dev/ttyACM0", "", false, 0, 0, ""});
  const int reads = devices_.reads;
  // Refreshing reads the device list once more. The new device has no description or ids, so it
  // appears as its bare path, and the list grows to 19.
  w.Command2->click();
  EXPECT_EQ(devices_.reads, reads + 1);
  EXPECT_EQ(w.Combo1->count(), 19);
  EXPECT_EQ(w.Combo1->currentText(), "/dev/ttyUSB0 — CP2102 USB to UART [10c4:ea60 0001]");
  // Index 18 is the last entry, the simulated board.
  w.Combo1->setCurrentIndex(18);
  w.Com_set_O_Click();
  EXPECT_EQ(Stored("Port"), "SIM");
  EXPECT_TRUE(port_.port().is_sim());
}

// A numbered port the system reports (COM7 on Windows, /dev/ttyS6 elsewhere) is listed once,
// as the device; whatever entry is chosen, OSC.ini gets the port, never the entry's text.
TEST_F(CommSetTest, ListsEachPortOnceTheSystemsDevicesFirst) {
  const auto system_name = [](int n) {
    return QString::fromStdString(serial::PortName::Number(n).SystemName());
  };
  // The device's own name as OSC.ini keeps it ("/dev/ttyS6"; Windows keeps "COM7" as 7).
  const auto kept_as_name = [&](int n) {
    return serial::PortName::FromText(system_name(n).toStdString())->Text();
  };
  // The port 7 device is listed twice by the system but should appear once. Its numbered entry
  // disappears, and so does port 2's, since port 2 is a device too.
  devices_.devices = {{system_name(7), "USB-SERIAL CH340", true, 0x1a86, 0x7523, ""},
                      {"/dev/ttyUSB0", "CP2102 USB to UART", false, 0, 0, ""},
                      {system_name(2), "", false, 0, 0, ""},
                      {system_name(7), "USB-SERIAL CH340", true, 0x1a86, 0x7523, ""}};
  const QString ch340 = system_name(7) + " — USB-SERIAL CH340 [1a86:7523]";
  // Three device entries come first, then "Com 1", then "Com 3" to "Com 16" without 7, then SIM.
  // Port 2 has no numbered entry, which is why the loop starts at 3.
  QStringList expected = {ch340, "/dev/ttyUSB0 — CP2102 USB to UART", system_name(2), "Com 1"};
  for (int n = 3; n <= 16; ++n) {
    if (n != 7) expected << QStringLiteral("Com %1").arg(n);
  }
  expected << "SIM (模拟板)";
  EXPECT_EQ(test_support::WindowTexts(Open()).filter("list: ").value(0),
            "list: Com 1 [" + expected.join('|') + "]");

  struct Case {
    serial::PortName in_force;
    QString chosen;  // an entry's text; empty: confirmed untouched, the device shown
    std::string stored;
  };
  const std::vector<Case> cases = {
      {serial::PortName::Number(1), ch340, "7"},
      {serial::PortName::Number(1), system_name(2), "2"},
      {serial::PortName::Number(1), "/dev/ttyUSB0 — CP2102 USB to UART", "/dev/ttyUSB0"},
      {serial::PortName::Number(1), "Com 16", "16"},
      {serial::PortName::Number(1), "SIM (模拟板)", "SIM"},
      {serial::PortName::Number(7), "", "7"},
      // Kept as the device's own name: shown as the device, and kept in that form.
      {serial::PortName::Path(system_name(7).toStdString()), "", kept_as_name(7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_force.Text() + " " + c.chosen.toStdString());
    port_.SetPort(c.in_force);
    CommSet& w = Open();
    if (c.chosen.isEmpty()) {
      // With port 7 in force, the window opens on the device's entry rather than on a numbered
      // entry.
      EXPECT_EQ(w.Combo1->currentText(), ch340);
      EXPECT_EQ(w.Combo1->count(), expected.size());
    } else {
      w.Combo1->setCurrentIndex(w.Combo1->findText(c.chosen));
    }
    w.Com_set_O_Click();
    // The stored value is the port in its own form, never the entry's text. Choosing the port 7
    // device stores "7".
    EXPECT_EQ(Stored("Port"), c.stored);
  }
  // "刷新" keeps the port in force in its form, and "默认值" chooses port 1 as a number.
  const std::string first = kept_as_name(1);
  devices_.devices.push_back({system_name(1), "", false, 0, 0, ""});
  // Port 1 is in force under the device's own name, and refreshing must not turn it into the
  // number.
  port_.SetPort(serial::PortName::Path(system_name(1).toStdString()));
  CommSet& w = Open();
  w.Command2->click();
  EXPECT_EQ(w.Combo1->currentText(), system_name(1));
  w.Com_set_O_Click();
  EXPECT_EQ(Stored("Port"), first);
  // The defaults button picks port 1, which shows as its device entry, yet confirming then stores
  // the bare number "1".
  Open().Command1->click();
  EXPECT_EQ(window_->Combo1->currentText(), system_name(1));
  window_->Com_set_O_Click();
  EXPECT_EQ(Stored("Port"), "1");
}

#ifdef _WIN32
TEST_F(CommSetTest, WindowsComPortsOfTheListAreStoredAsNumbersUpToSixteen) {
  devices_.devices = {{"COM7", "USB-SERIAL CH340", true, 0x1a86, 0x7523, ""},
                      {"COM23", "USB Serial Port", true, 0x0403, 0x6001, "FT4XK2"}};
  struct Case {
    const char* chosen;  // an entry's text, or typed
    const char* stored;
  };
  for (const Case& c :
       {Case{"COM7 — USB-SERIAL CH340 [1a86:7523]", "7"}, Case{"com 23", "COM23"}}) {
    SCOPED_TRACE(c.chosen);
    CommSet& w = Open();
    w.Combo1->setEditText(QString::fromUtf8(c.chosen));
    w.Com_set_O_Click();
    EXPECT_EQ(Stored("Port"), c.stored);
    EXPECT_EQ(QString::fromStdString(port_.port().Text()), c.stored);
  }
  EXPECT_TRUE(warnings_.isEmpty());
}
#endif

class DataviewSetTest : public SettingsWindowsTest {
 protected:
  void SetUp() override {
    SettingsWindowsTest::SetUp();
    window_ = std::make_unique<dataview_set>(*station_);
  }
  std::unique_ptr<dataview_set> window_;
};

TEST_F(DataviewSetTest, ShowsItsTexts) {
  // Fills the gyroscope box and then the accelerometer box from text, as shown in that order.
  window_->view_set_init("32.8", "16384");
  window_->show();
  EXPECT_EQ(test_support::WindowTexts(*window_),
            QStringList({"caption: 可视化配置",
                         "label: 为了更直观地显示数据，请正确填写加速度计和陀螺仪的分辨率，"
                         "关于分辨率的值可以从芯片的数据手册中查到。需要你提供:",
                         "label: 1.陀螺仪的灵敏度，度每秒对应的ADC值，LBS/dps\n"
                         "2.加速度每个重力对应的ADC值，LBS/g",
                         "box: 32.8", "label: LBS/dps   Gyroscope", "box: 16384",
                         "label: LBS/g  Accelerometer", "button: 确定"}));
}

TEST_F(DataviewSetTest, AcceptsNumbersAndRefusesTheRest) {
  // Both ends of the range are accepted, as the last two cases show.
  const char* const kNotUsable = "分辨率必须是 0.001 到 1000000 之间的数字，请重新输入。";
  struct Case {
    const char* gyro;
    const char* acc;
    const char* message;    // nullptr: accepted
    double gyro_value = 0;  // in force when accepted
  };
  const Case cases[] = {
      {"65.5", "8192", nullptr, 65.5},
      {"abc", "8192", "无效的字符，请输入数字。"},
      {"65.5", "", "无效的字符，请输入数字。"},
      // What the next start would refuse (settings::IsUsableResolution).
      {"-65.5", "8192", kNotUsable},
      {"1e400", "8192", kNotUsable},  // beyond the range of a number
      {"65.5", "-1e999", kNotUsable},
      {"0", "8192", kNotUsable},
      {"65.5", " 0.0 ", kNotUsable},
      {"1e-300", "8192", kNotUsable},  // read-outs of 300 digits
      {"0.0009", "8192", kNotUsable},
      {"65.5", "1000001", kNotUsable},
      {"0.001", "8192", nullptr, 0.001},  // the ends of the range
      {"1000000", "8192", nullptr, 1e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gyro) + " / " + c.acc);
    // The aggregate order puts ACC_Resolution first and GYRO_Resolution second, so the gyroscope
    // value in force starts at 32.8.
    station_->resolutions = {16384, 32.8};
    // With no file, an empty Stored value shows that a refused entry wrote nothing.
    std::filesystem::remove(ini_);
    log_.clear();
    window_->show();
    window_->view_set_init(c.gyro, c.acc);
    window_->Command1->click();
    if (c.message == nullptr) {
      EXPECT_DOUBLE_EQ(station_->resolutions.GYRO_Resolution, c.gyro_value);
      EXPECT_DOUBLE_EQ(station_->resolutions.ACC_Resolution, 8192);
      // The accepted text is stored exactly as typed, not as the number it parses to.
      EXPECT_EQ(Stored("GYRO_Resolution"), c.gyro);
      EXPECT_EQ(Stored("ACC_Resolution"), c.acc);
      EXPECT_FALSE(window_->isVisible());
      EXPECT_TRUE(log_.isEmpty());
    } else {
      EXPECT_EQ(log_, QStringList({c.message}));
      EXPECT_DOUBLE_EQ(station_->resolutions.GYRO_Resolution, 32.8);
      EXPECT_EQ(Stored("GYRO_Resolution"), "");
      // A refusal keeps the window open for another try.
      EXPECT_TRUE(window_->isVisible());
    }
  }
}

}  // namespace
}  // namespace tarvel::settings
