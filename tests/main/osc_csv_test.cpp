// Recording telemetry to a CSV log through the main window, and playing logs back into it.

#include <qcustomplot.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <cmath>
#include <fstream>
#include <sstream>

#include "osc_test_fixture.h"
#include "sim/report_encoder.h"
#include "support/log_text.h"
#include "widgets/led_bar.h"
#include "widgets/wave_plot.h"

namespace tarvel::main_window {
namespace {

// Encodes a report as one complete frame with sim::EncodeCleanFrame, ready for Deliver.
std::vector<std::uint8_t> Frame(const link::Report& report) {
  return sim::EncodeCleanFrame(report);
}

// An IMU report with a fixed temperature of 25.3 and a pressure field of 10132. The rows and the
// read-out below show that field as 101320, in pascals.
link::ImuReport Imu(float yaw, float pitch, float roll, float altitude = 12.5f) {
  link::ImuReport r;
  r.yaw = yaw;
  r.pitch = pitch;
  r.roll = roll;
  r.altitude = altitude;
  r.temperature = 25.3f;
  r.pressure_field = 10132;
  r.solution_rate = 50;
  return r;
}

// Nine raw values, base to base+7 and then -base. With base -300 the first read-out is AX:-300 and
// the last is MZ:300.
link::MotionReport Motion(int base) {
  return {base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7, -base};
}

// Reads the whole file as bytes, with no newline translation.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Splits on newlines and drops a trailing carriage return, so CRLF rows compare as plain text. A
// final line with no newline is kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class OscCsvTest : public OscTest {
 protected:
  // Every path lies in the fixture's folder dir_.
  std::filesystem::path Log(const char* name) const { return dir_ / name; }

  // Records `kind` into `file`, then feeds the frames (the port opened again, as a user must).
  void Record(int kind, const std::filesystem::path& file,
              const std::vector<link::Report>& frames) {
    // The file name is queued before Record, because Record asks the file dialog for it.
    files_.answers << QString::fromStdString(file.string());
    station().csv.Record(kind);
    for (const link::Report& r : frames)
      Deliver(Frame(r));
    // Flushes so the rows are on disk before the test reads the file.
    station().recorder.Flush();
  }

  void Play(const std::filesystem::path& file) {
    // As with Record, the name must be queued before Play asks for it.
    files_.answers << QString::fromStdString(file.string());
    station().csv.Play();
  }

  void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }

  // The newest point of a plot channel; NaN while it has none.
  double LastPlotted(int channel) const {
    auto data = Control<widgets::WavePlot>("iPlotX1")->plot()->graph(channel)->data();
    // The graph's data is ordered by key, so constEnd() - 1 is the newest point.
    return data->isEmpty() ? std::nan("") : (data->constEnd() - 1)->value;
  }
};

// Recording with no frames still creates the file. It logs four hint lines and the file's name,
// and starts the log_flush timer.
TEST_F(OscCsvTest, SavefiExplainsTheKindAsksToSaveAndReportsTheFile) {
  StartUp();
  const auto file = Log("a.csv");
  Record(1, file, {});
  const QStringList lines = LogLines();
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines.mid(lines.size() - 5),
            QStringList(
                {">  特别提示：", ">  1. 创建的文件以CSV 格式保存，可以用Excel打开",
                 ">  2. 只有角度帧 ReportIMU 的数据被保存",
                 ">  3. 保存的数据文件可以被回放，通过菜单 [打开数据]",
                 ">  AHRS数据日志文件: " + QString::fromStdString(file.string()) + " 创建成功！"}));
  ASSERT_EQ(files_.asked.size(), 1u);
  EXPECT_TRUE(files_.asked_to_save[0]);  // the save dialog, which confirms replacing a file
  EXPECT_EQ(files_.asked[0].title, "保存AHRS数据日志");
  EXPECT_EQ(files_.asked[0].default_suffix, "csv");
  // A program run from a folder it may write starts its dialogs there; the name says when.
  EXPECT_EQ(files_.asked[0].directory, QCoreApplication::applicationDirPath());
  EXPECT_TRUE(files_.asked[0].name.startsWith("ahrs_")) << files_.asked[0].name.toStdString();
  EXPECT_TRUE(station().recorder.log_recording);
  EXPECT_TRUE(test_support::Control<platform::Timer>(station().csv, "log_flush")->Enabled());
}

TEST_F(OscCsvTest, EachKindWritesItsRowsFromTheFramesOfItsKind) {
  StartUp();
  const std::vector<link::Report> frames = {Imu(10, 1, -2), Motion(100), Imu(20, 3, -4),
                                            Motion(200)};
  struct Case {
    int kind;
    std::vector<std::string> rows;  // without their time stamps
  };
  // Kind 1 writes yaw, roll, pitch in that order, so Imu(10, 1, -2) becomes 10.0,-2.0,1.0.
  const Case cases[] = {
      {1, {"10.0,-2.0,1.0,12.5,25.3,101320,", "20.0,-4.0,3.0,12.5,25.3,101320,"}},
      {2, {"100,101,102,103,104,105,106,107,-100,", "200,201,202,203,204,205,206,207,-200,"}},
      // Combined rows repeat the latest sensor values, zeros before the first one.
      {3,
       {"10.0,-2.0,1.0,12.5,25.3,101320,0,0,0,0,0,0,0,0,0,",
        "20.0,-4.0,3.0,12.5,25.3,101320,100,101,102,103,104,105,106,107,-100,"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The recorder keeps the latest motion part between cases. Resetting it to nine zeros makes
    // the first kind-3 row start from zeros again.
    station().recorder.motion_csv_part = "0,0,0,0,0,0,0,0,0";
    const auto file = Log(("kind" + std::to_string(c.kind) + ".csv").c_str());
    Record(c.kind, file, frames);
    const auto lines = Lines(test_support::LogText(ReadFile(file)));
    ASSERT_EQ(lines.size(), 2 + c.rows.size());
    EXPECT_EQ(lines[1], "加速度分辨率: 16384LBS/g,陀螺仪分辨率: 32.8LBS/dps");
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      // Each row is its fields with a trailing comma, then a 23-character stamp: 10 for the date,
      // 1 for the bar and 12 for the time.
      EXPECT_EQ(lines[2 + i].substr(0, c.rows[i].size()), c.rows[i]);
      EXPECT_EQ(lines[2 + i].size(), c.rows[i].size() + 23);  // yyyy-mm-dd|hh:mm:ss.zzz
    }
  }
}

TEST_F(OscCsvTest, StartingARecordingClosesTheOpenPortAndOffersTheKinds) {
  StartUp();
  bool offered = false;
  // Notes whether kindWanted is emitted when savecsv is triggered.
  QObject::connect(&station().csv, &session::CsvSession::kindWanted, [&] { offered = true; });
  Switch();
  ASSERT_TRUE(port_.IsOpen());
  Control<QAction>("savecsv")->trigger();
  // Starting a recording from the menu closes an open port first and logs the disconnection.
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(LogLines().last(), ">  断开连接 ...");
  EXPECT_TRUE(offered);
}

TEST_F(OscCsvTest, FilesThatCannotBeMadeOrOpenedAreReportedAndNothingStarts) {
  StartUp();
  const auto missing = dir_ / "no such folder" / "x.csv";
  // A folder that does not exist makes creation fail. The error is logged with its reason, and no
  // recording starts.
  Record(1, missing, {Imu(1, 2, 3)});
  EXPECT_TRUE(LogLines().last().startsWith(
      ">  创建AHRS数据日志文件失败: " + QString::fromStdString(missing.string()) + " 原因: "))
      << LogLines().last().toStdString();
  EXPECT_FALSE(station().recorder.log_recording);

  // A playback in progress goes on when another file cannot be opened.
  const auto good = Log("good.csv");
  // This file has no resolution line, so the first tick shows its second line, heading 1.
  WriteFile(good, "a,b,c,d,e,f,g\r\n1,2,3,4,5,6,7\r\n");
  Play(good);
  ASSERT_TRUE(station().player.Timer5.Enabled());
  // A failed open leaves the running playback and its timer untouched.
  Play(missing);
  EXPECT_TRUE(LogLines().last().startsWith(
      ">  打开AHRS数据日志文件失败: " + QString::fromStdString(missing.string()) + " 原因: "));
  EXPECT_TRUE(station().player.Timer5.Enabled());
  station().player.Timer5_Tick();
  EXPECT_EQ(Control<QLabel>("Label19")->text(),
            "航向:1");  // still the first file, at its first row
}

TEST_F(OscCsvTest, RecordedRowsReachTheDiskWithinASecondWithoutMoreFrames) {
  StartUp();
  const auto file = Log("flush.csv");
  files_.answers << QString::fromStdString(file.string());
  station().csv.Record(1);
  for (int i = 0; i < 3; ++i)
    Deliver(Frame(Imu(static_cast<float>(i), 0, 0)));
  const auto rows_on_disk = [&] { return Lines(ReadFile(file)).size() - 2; };
  ASSERT_LT(rows_on_disk(), 3u);  // the first row went at once, the others wait
  QElapsedTimer clock;
  clock.start();
  // Runs the event loop for up to three seconds so the log_flush timer can fire. The two lines
  // subtracted above are the title and the resolution line.
  while (rows_on_disk() < 3 && clock.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(rows_on_disk(), 3u);
}

TEST_F(OscCsvTest, ACombinedRecordingPlaysBackEveryShownValue) {
  StartUp();
  const auto file = Log("round.csv");
  // Motion comes first, so the combined row written for the IMU frame carries its values.
  Record(3, file, {Motion(-300), Imu(123.4f, -5.6f, 7.8f, 41.5f)});
  // Stopping closes the file before it is played. The level bar is set to 0 so that 41.5 can only
  // come from the playback.
  station().recorder.Stop();
  Control<widgets::LedBar>("iLedBarX1")->SetPosition(0);
  Play(file);
  EXPECT_EQ(LogLines().last(),
            ">  打开AHRS数据日志文件: " + QString::fromStdString(file.string()) + " 成功！");
  EXPECT_TRUE(Control<QLabel>("Label1")->isVisibleTo(osc_.get()));
  // At the starting speed the timer ticks every 50 ms.
  EXPECT_EQ(station().player.Timer5.Interval(), 50);
  station().player.Timer5_Tick();  // the resolution line
  // The heading read-out takes the first field whatever it holds, here the resolution text before
  // its comma.
  EXPECT_EQ(Control<QLabel>("Label19")->text(), "航向:加速度分辨率: 16384LBS/g");
  station().player.Timer5_Tick();
  EXPECT_EQ(Control<QLabel>("Label24")->text(), "正在回放 第2帧");
  EXPECT_EQ(Control<QLabel>("Label19")->text(), "航向:123.4");
  EXPECT_EQ(Control<QLabel>("Label21")->text(), "横滚:7.8");   // roll is the second column
  EXPECT_EQ(Control<QLabel>("Label20")->text(), "俯仰:-5.6");  // pitch the third
  EXPECT_EQ(Control<QLabel>("Label16")->text(), "高度:41.5m");
  EXPECT_EQ(Control<QLabel>("Label17")->text(), "温度:25.3度");
  EXPECT_EQ(Control<QLabel>("Label18")->text(), "气压:101320Pa");  // pascals, as shown live
  // The level bar follows the played altitude.
  EXPECT_DOUBLE_EQ(Control<widgets::LedBar>("iLedBarX1")->Position(), 41.5);
  EXPECT_EQ(Control<QLabel>("Label7")->text(), " AX:-300");
  EXPECT_EQ(Control<QLabel>("Label15")->text(), " MZ:300");
  EXPECT_FLOAT_EQ(station().big3D.Roll, -7.8f);  // negated for the model, as live
  EXPECT_EQ(station().big3D.str_Xjiasudu, "-300");
  // Label1 shows the row's time stamp.
  EXPECT_TRUE(Control<QLabel>("Label1")->text().startsWith("记录时间: 20"));
  // The player never writes the telemetry record.
  EXPECT_FLOAT_EQ(station().telemetry.yaw, 123.4f);  // from the live frame, not the player
  // The third tick finds no row left: it logs completion, counts frame 3 and stops the timer.
  station().player.Timer5_Tick();
  EXPECT_EQ(LogLines().last(), ">  装载AHRS数据  完成！");
  EXPECT_EQ(Control<QLabel>("Label24")->text(), "正在回放 第3帧");
  EXPECT_FALSE(station().player.Timer5.Enabled());
  EXPECT_FALSE(station().player.active());
}

TEST_F(OscCsvTest, PlayedValuesAreHeldAsRecordedAndDrawnAtTheAttenuation) {
  StartUp();
  // Here channels 0 to 2 follow Combo1 and channel 9 follows Combo4, while channels 3 and 6 keep a
  // 1/100 scale.
  Control<QComboBox>("Combo1")->setCurrentIndex(1);  // "1/2"
  Control<QComboBox>("Combo4")->setCurrentIndex(3);  // "1/10"
  const auto file = Log("plot.csv");
  WriteFile(file,
            "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p\r\n"
            "加速度分辨率: 16384LBS/g,陀螺仪分辨率: 32.8LBS/dps\r\n"
            "180.0,-20.0,10.0,0,0,0,800,0,0,-2500,0,0,50,0,0,t\r\n");
  Play(file);
  station().player.Timer5_Tick();  // the resolution line: its first field is no number
  EXPECT_EQ(Control<widgets::WavePlot>("iPlotX1")->point_count(0), 1);
  // A field that is not a number is plotted as 0.
  EXPECT_EQ(LastPlotted(0), 0);
  station().player.Timer5_Tick();
  struct Case {
    int channel;
    double value;
    double scale;
  };
  // Yaw and columns 2 and 3 go to channels 0, 1 and 2. The raw columns from 7 on go to channels
  // from 3 on: 800 in column 7 is channel 3, -2500 in column 10 is channel 6, and 50 in column 13
  // is channel 9.
  for (const Case& c : {Case{0, 180, 0.5}, Case{1, -20, 0.5}, Case{2, 10, 0.5},  // "1/2"
                        Case{3, 800, 0.01}, Case{6, -2500, 0.01},                // "1/100"
                        Case{9, 50, 0.1}}) {                                     // "1/10"
    // Points hold the recorded value; the attenuation is kept in channel_scale, not in the data.
    EXPECT_DOUBLE_EQ(LastPlotted(c.channel), c.value) << "channel " << c.channel;
    EXPECT_DOUBLE_EQ(Control<widgets::WavePlot>("iPlotX1")->channel_scale(c.channel), c.scale)
        << "channel " << c.channel;
  }
}

TEST_F(OscCsvTest, TheTitleSelectsTheLineHandler) {
  StartUp();
  struct Case {
    std::string title;
    std::string row;
    const char* label19;  // heading read-out after the row
    const char* label7;   // first raw read-out after the row
  };
  // The IMU title leaves the raw read-out alone. The motion title leaves the heading alone and
  // reads AX from column 1. An unknown title such as a,b is read as a combined row: heading from
  // column 1, AX from column 7.
  const Case cases[] = {
      // Files from before the titles followed the data: same columns, same display.
      {"偏航角,俯仰角,滚转角,高度[m],温度[C],气压[Pa],时间", "5.0,1.0,2.0,0,0,0,t", "航向:5.0",
       " AX:0"},
      {"ACCx,ACCy,ACCz,GYROx,GYROy,GYROz,Magx,Magy,Magz,时间", "9,8,7,6,5,4,3,2,1,t", "航向:0.0",
       " AX:9"},
      {"a,b", "7.0,1,2,3,4,5,11,12,13,14,15,16,17,18,19,t", "航向:7.0", " AX:11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Resets both read-outs so that a value left by the previous case cannot pass.
    Control<QLabel>("Label19")->setText("航向:0.0");
    Control<QLabel>("Label7")->setText(" AX:0");
    const auto file = Log("kinds.csv");
    WriteFile(file, c.title + "\r\nres\r\n" + c.row + "\r\n");
    Play(file);
    station().player.Timer5_Tick();
    // The first tick plays the res line and the second plays the row.
    station().player.Timer5_Tick();
    EXPECT_EQ(Control<QLabel>("Label19")->text(), c.label19);
    EXPECT_EQ(Control<QLabel>("Label7")->text(), c.label7);
  }
}

TEST_F(OscCsvTest, ATitleWithoutCommaIsRefused) {
  StartUp();
  const auto file = Log("plain.txt");
  // The title line has no comma, so the file is refused and no timer starts.
  WriteFile(file, "hello\r\n1,2\r\n");
  Play(file);
  EXPECT_EQ(LogLines().last(), ">  这不是一个有效的AHRS数据日志文件！ ");
  EXPECT_FALSE(station().player.Timer5.Enabled());
}

TEST_F(OscCsvTest, AChineseWindowsFilePlaysItsTexts) {
  StartUp();
  const auto file = Log("gbk.csv");
  // "偏航角,..." and "加速度分辨率: 16384" in GB18030.
  WriteFile(file,
            "\xC6\xAB\xBA\xBD\xBD\xC7,b,c,d,e,f,g\r\n"
            "\xBC\xD3\xCB\xD9\xB6\xC8\xB7\xD6\xB1\xE6\xC2\xCA: 16384LBS/g,x\r\n");
  // The player decodes the GB18030 bytes, so the resolution line reaches the heading read-out as
  // the same text written in UTF-8.
  Play(file);
  station().player.Timer5_Tick();
  EXPECT_EQ(Control<QLabel>("Label19")->text(), "航向:加速度分辨率: 16384LBS/g");
}

TEST_F(OscCsvTest, ThePlaybackBarPacesJumpsAndSteps) {
  StartUp();
  const auto file = Log("long.csv");
  std::string text = "a,b,c,d,e,f,g\r\n";
  for (int row = 1; row <= 100; ++row)
    text += std::to_string(row) + ",0,0,0,0,0,t\r\n";
  WriteFile(file, text);
  Play(file);
  // Waits until all 100 rows are indexed, so that positions and jumps can reach any row.
  station().player.file().WaitForIndex();
  EXPECT_EQ(station().player.file().rows_indexed(), 100);

  // Speed 8 halves the tick to 25 ms and moves 4 rows a tick. That is 160 rows a second against 20
  // at speed 1, eight times as fast.
  station().player.SetSpeed(8);
  EXPECT_EQ(station().player.Timer5.Interval(), 25);
  station().player.Timer5_Tick();
  EXPECT_EQ(station().player.position(), 4);
  EXPECT_EQ(Control<QLabel>("Label19")->text(), "航向:4");

  // A jump shows its row at once, without waiting for a tick.
  station().player.JumpToRow(57);
  EXPECT_EQ(Control<QLabel>("Label19")->text(), "航向:57");
  EXPECT_EQ(station().player.position(), 57);

  station().player.StepRow(1);  // ignored while playing
  EXPECT_EQ(station().player.position(), 57);
  // While paused, each step moves one row: 57 to 58, then back to 57 and 56.
  station().player.Pause(true);
  EXPECT_FALSE(station().player.Timer5.Enabled());
  station().player.StepRow(1);
  EXPECT_EQ(Control<QLabel>("Label19")->text(), "航向:58");
  station().player.StepRow(-1);
  station().player.StepRow(-1);
  EXPECT_EQ(Control<QLabel>("Label19")->text(), "航向:56");
  EXPECT_EQ(station().player.position(), 56);
  // Playback resumes at speed 1 from the row after 56.
  station().player.Pause(false);
  station().player.SetSpeed(1);
  EXPECT_EQ(station().player.Timer5.Interval(), 50);
  station().player.Timer5_Tick();
  EXPECT_EQ(Control<QLabel>("Label19")->text(), "航向:57");
}

TEST_F(OscCsvTest, TheTimersRunThePlayback) {
  StartUp();
  const auto file = Log("timer.csv");
  WriteFile(file, "a,b,c,d,e,f,g\r\n1,0,0,0,0,0,t\r\n2,0,0,0,0,0,t\r\n");
  Play(file);
  QElapsedTimer clock;
  clock.start();
  // Uses real timers: the loop runs until the player stops or three seconds pass.
  while (station().player.Timer5.Enabled() && clock.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(station().player.position(), 3);  // two rows and the tick that meets the end
  EXPECT_EQ(LogLines().last(), ">  装载AHRS数据  完成！");
}

TEST_F(OscCsvTest, RecordingAndPlaybackEndEachOther) {
  StartUp();
  const auto file = Log("both.csv");
  Record(1, file, {Imu(1, 2, 3)});
  // Starting playback ends the recording.
  Play(file);
  EXPECT_FALSE(station().recorder.log_recording);
  EXPECT_TRUE(station().player.Timer5.Enabled());
  bool running = true;
  QObject::connect(&station().player, &csvlog::CsvPlayer::runningChanged,
                   [&](bool on) { running = on; });
  files_.answers << "";  // cancelled: no new recording, and the playback is over anyway
  // Even a cancelled Record stops the playback and emits runningChanged(false).
  station().csv.Record(1);
  EXPECT_FALSE(station().player.Timer5.Enabled());
  EXPECT_FALSE(running);
  EXPECT_FALSE(station().recorder.log_recording);
}

}  // namespace
}  // namespace tarvel::main_window
