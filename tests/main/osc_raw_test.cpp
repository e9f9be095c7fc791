// The main window's raw data menu: "保存最近10分钟数据", "开始记录原始数据" and
// "停止记录原始数据" with the file chooser, what the log says, and the history fitted to the
// line the settings file gives.

#include <QAction>
#include <cerrno>
#include <fstream>

#include "capture/capture_file.h"
#include "osc_raw_fixture.h"
#include "support/read_capture.h"

namespace tarvel::main_window {
namespace {

using test_support::ReadCapture;

TEST_F(OscRawTest, SavingAndRecordingFromTheMenu) {
  Deliver(ImuFrame(1));
  const QString full = QStringLiteral("/dev/full");  // Wine maps it to the Linux one
#ifdef _WIN32
  const QString device = QStringLiteral("NUL");
#else
  const QString device = full;
#endif
  const QString missing = File("missing/x.tcap");
  struct Step {
    const char* name;
    bool record;  // "开始记录原始数据" / "停止记录原始数据", else "保存最近10分钟数据"
    QString answer;  // the file chosen; empty: cancelled, or no question expected
    bool asked;
    QString log;  // the line the log gains; empty: none
    bool recording_after;
  };
  const Step steps[] = {
      {"save, cancelled", false, {}, true, {}, false},
      {"save", false, File("last.tcap"), true, "已保存最近10分钟数据: " + Shown(File("last.tcap")),
       false},
      {"save into a missing folder", false, missing, true,
       "保存最近10分钟数据失败: " + Shown(missing) + " 原因: " + Reason(ENOENT), false},
      // A device is never written by a save (a full disk: tests/station).
      {"save onto a device", false, device, true,
       "保存最近10分钟数据失败: " + Shown(device) + " 原因: " +
           QString::fromStdString(format::SystemErrorText(format::NotARegularFileError())),
       false},
      {"record, cancelled", true, {}, true, {}, false},
      {"record into a missing folder", true, missing, true,
       "开始记录原始数据失败: " + Shown(missing) + " 原因: " + Reason(ENOENT), false},
      {"record onto a full disk", true, full, true,
       "开始记录原始数据失败: " + Shown(full) + " 原因: " + Reason(ENOSPC), false},
      // After a failed start the item still starts a recording: it asks for the file.
      {"record", true, File("rec.tcap"), true, "已开始记录原始数据: " + Shown(File("rec.tcap")),
       true},
      {"stop", true, {}, false, "已停止记录原始数据: " + Shown(File("rec.tcap")), false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const auto questions = files_.asked.size();
    const auto lines = LogLines().size();
    if (!step.answer.isEmpty()) files_.answers << step.answer;
    Control<QAction>(step.record ? "raw_record" : "raw_save")->trigger();
    files_.answers.clear();
    ASSERT_EQ(files_.asked.size(), questions + (step.asked ? 1 : 0));
    if (step.asked) {
      EXPECT_EQ(files_.asked.back().title, step.record ? "开始记录原始数据" : "保存最近10分钟数据");
      EXPECT_TRUE(files_.asked_to_save.back());
      EXPECT_EQ(files_.asked.back().default_suffix, "tcap");
    }
    if (step.log.isEmpty()) {
      EXPECT_EQ(LogLines().size(), lines);
    } else {
      EXPECT_EQ(LastLine(), ">  " + step.log) << LastLine().toStdString();
    }
    EXPECT_EQ(station().raw.recording(), step.recording_after);
    EXPECT_EQ(Control<QAction>("raw_record")->text(),
              step.recording_after ? "停止记录原始数据" : "开始记录原始数据");
    if (step.recording_after) Deliver(ImuFrame(2));
  }
  const auto last = ReadCapture(dir_ / "last.tcap");
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].bytes, ImuFrame(1));
  const auto recorded = ReadCapture(dir_ / "rec.tcap");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].bytes, ImuFrame(2));
}

TEST(OscRawHistoryTest, TheHistoryFitsTheLineFromTheSettingsFile) {
  test_support::ScratchDir scratch("tarvel_osc_raw_");
  std::ofstream(scratch.path() / "OSC.ini") << "[COM]\nPort=SIM\nSettings=921600,n,8,1\n";
  test_support::FakeSerialPort port;
  station::StationServices services;
  services.ini_path = scratch.path() / "OSC.ini";
  // Made before the window reads the settings, as at start.
  station::Station station(port, {}, std::move(services));
  OSC osc(station);
  test_support::Tick(osc, "Timer_Getdata");
  ASSERT_EQ(port.SettingsText(), "921600,n,8,1");
  port.Open();
  port.Deliver(ImuFrame(1));
  EXPECT_EQ(station.raw.history().capacity_bytes(),
            station::RawCapture::HistoryBound(*serial::LineSettings::FromText("921600,n,8,1")));
  EXPECT_EQ(station.raw.history().records(), 1u);
}

}  // namespace
}  // namespace tarvel::main_window
