#pragma once
// OSC, the main window: the live link (receive handler, decoders of the attitude and sensor
// frames), the read-outs and lamps, the message log, the connect switch with its status report,
// and the start-up and shutdown steps.
//
// Controls keep their window names and are public so the other windows and the tests can read
// them; the handlers are public for the same reason and are what the signals call.

#include <QColor>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "link/reports.h"
#include "log/csv_player.h"
#include "platform/serial_port.h"
#include "platform/timer.h"
#include "station/station.h"
#include "widgets/readout_label.h"

class QCheckBox;
class QComboBox;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tarvel::widgets {
class DiamondLed;
class LabelInstrument;
class LedBar;
class Panel;
class RectLed;
class SwitchLed;
class Thermometer;
class Compass;
class WavePlot;
}  // namespace tarvel::widgets

namespace tarvel::views {
class AttitudeIndicatorView;
}

namespace tarvel::platform {
class FileChooser;
}

namespace tarvel::main_window {

class Dialog2;
class LinkStatusBar;
enum class PortState;

class OSC : public QMainWindow {
  Q_OBJECT

 public:
  // The log keeps this many newest lines; older ones are dropped.
  static constexpr int kMaxLogLines = 5000;

  // Seconds on a monotonic scale, for stamping plot points; tests and benchmarks pass their own.
  using Clock = std::function<double()>;

  // `station` is what the windows share (it must outlive the window); `ini_path` is where
  // OSC.ini is read at start-up; `files` answers the log file dialogs (it must outlive the
  // window); `plot_clock` stamps the waveforms (empty: steady clock).
  OSC(station::Station& station, std::filesystem::path ini_path, platform::FileChooser& files,
      Clock plot_clock = {}, QWidget* parent = nullptr);
  ~OSC() override;

  // --- Message log and lamps
  // Shows a line posted to the station's message log (numbered, newest kept).
  void Show_msg(const QString& str);
  void Rec_LedON();
  void Send_LedON();

  // --- Commands to the board: silent while the port is closed.
  void Send_gyro();       // zero the gyroscope bias
  void Send_high();       // zero the barometric altitude
  void Send_hmc_begin();  // start the magnetometer calibration

  // Windows other windows own, opened by this window's menus (set by whoever owns them).
  std::function<void()> show_console;      // "飞控监控和配置"
  std::function<void()> show_about;        // "AHRS介绍"
  std::function<void()> show_flyabout;     // "关于Voranta飞控"
  std::function<void()> show_link_status;  // "链路状态"
  std::function<void()> show_savewacth;  // the record-kind chooser of "保存数据到文件[记录]"
  std::function<void()> show_commset;    // "端口设置"
  std::function<void()> show_dataview_set;  // "配置": the sensor resolutions
  std::function<void()> show_big3D;         // "3D显示"
  std::function<void()> open_replay;        // "回放原始数据"
  std::function<void()> show_calibration;   // "磁标定": the calibration's confirmation
  std::function<void()> show_optical_flow;  // "光流传感器"
  // Called at the end of the deferred start-up, once the controls have their start values.
  std::function<void()> after_startup;

  // --- Port
  // Opens the port as the connect switch does (nothing happens when it is open); the status
  // report tells how it went.
  void OpenPort();
  // Closes the port if it is open, says so, arms the status report and resets the receiver.
  void ClosePort();
  // Drops a frame in progress and a half-seen header.
  void ResetReceiver() { station.session.ResetReceiver(); }

  station::Station& station;     // what the windows share
  platform::SerialPort& MSComm;  // the serial port

  // --- Handlers (called by signals; public so tests can drive them without waiting)
  void iSwitchLedX1_Switched();  // the connect switch was operated
  void Timer4_Tick();            // port status report
  void Timer_Getdata_Tick();     // deferred start-up
  void LED_Time_Tick();
  void Timer2_Tick();
  void Timer3_Tick();
  void Timer6_Tick();  // refresh watchdog
  void Timer1_Tick();  // attitude frames per second
  void display_time_Tick();
  // Once a second: one snapshot of the link's health for the status bar, and the read-outs
  // whose frames have stopped greyed (osc_status.cpp).
  void Timer_status_Tick();
  // The status bar at once (the port opened or closed), from a fresh snapshot.
  void ShowLinkState();
  void Command1_Click();        // "标零偏": asks for confirmation in Dialog2
  void Command3_Click();        // "Clear"
  void Command4_Click();        // "清零": altitude zero
  void Help_F_Click();          // "帮助"
  void About_P_Click();         // "AHRS介绍"
  void ExitC_Click();           // "退出"
  void Command6_Click();        // "跟随最新": the plot follows the newest points again
  void com_set_Click();         // "端口设置": closes the port and opens the port settings
  void Command7_Click();        // "配置": the sensor resolutions
  void Check_Click(int group);  // Check1..Check4 (group 0..3): show or hide the group's curves

  // --- Instrument panel
  // Draws the artificial horizon for the roll and pitch texts.
  void DrawAttitudeIndicator(const QString& roll_text, const QString& pitch_text);
  // Appends values to channels first_channel.. of the waveform plot (0..11), all stamped with
  // one reading of the current time.
  void PlotAppend(int first_channel, std::span<const double> values);
  // The divisor the group's attenuation selector (0..3: Combo1..Combo4) stands for.
  double GroupDivisor(int group) const;

  // --- Receive path: the link session's reports for this window
  void Decode_IMU(const link::ImuReport& imu);
  void Decode_Motion(const link::MotionReport& motion);

  // --- What the live refresh and the log player both show
  // Horizon, compass, plot channels 0..2, the angle read-outs and the 3D window's angles. The
  // plot gets the angles divided by `plot_divisor`: the live refresh passes the attitude group's
  // attenuation, the player 1 (played angles are plotted as recorded).
  void ShowAttitude(double yaw, double roll, double pitch, const QString& yaw_text,
                    const QString& roll_text, const QString& pitch_text, double plot_divisor);
  // Altitude bar and read-outs, thermometer and temperature read-outs, pressure read-out.
  void ShowBarometer(double altitude, const QString& altitude_text, double temperature,
                     const QString& temperature_text, const QString& pressure_text);
  // The raw read-outs Label7..Label15, acc_x..mag_z.
  void ShowSensorCounts(const std::array<QString, 9>& texts);
  // Plot channels 3..11, the 3D window's sensor texts and the read-outs in g and dps.
  void ShowSensors(const std::array<double, 9>& raw, const std::array<QString, 9>& texts);

  // --- CSV recording and playback (the station's recorder and player), raw captures
  void savecsv_Click();  // "保存数据到文件[记录]": closes the port, offers the kinds
  // Asks for the file of the station recorder's `writewath` and starts recording.
  void savefi();
  void opencsv_Click();     // "打开数据[回放]": the chosen log goes to the station's player
  void raw_save_Click();    // "保存最近10分钟数据"
  void raw_record_Click();  // starts or stops a raw recording
  // Shows a row the player played, as the live refresh shows one.
  void ShowPlayedRow(const csvlog::PlayedRow& row);

  // --- State
  std::array<float, 7> wave_scale{};  // plot attenuations 1..100
  std::int16_t msg_count = 0;         // Show_msg calls since start-up
  QString port_settings_text;         // line settings read back after the last successful open

  // --- Controls
  QAction *com_set, *opencsv, *savecsv;  // "文件操作": port settings, playback, recording
  QAction *optical, *flycn;              // "飞行控制器": optical flow, console
  QAction* link_status;                  // "文件操作": link health
  QAction* raw_replay;                   // "回放原始数据": a capture as the port
  QAction* raw_save;                     // "保存最近10分钟数据"
  QAction* raw_record;                   // "开始记录原始数据" / "停止记录原始数据"
  QAction *Help_F, *About_P, *abfly;     // "关于程序"
  QAction* ExitC;                        // "退出"
  QPushButton* Command1;                 // "标零偏" (gyroscope frame)
  QPushButton* Command2;                 // "磁标定" (magnetometer frame)
  QPushButton* Command4;                 // "清零" (barometer frame)
  QPushButton* Command5;                 // "3D显示"
  QPushButton* Command7;                 // "配置" (scaled read-outs frame)
  Dialog2* dialog2 = nullptr;            // gyroscope-zero confirmation, made on first use
  QWidget* Fram_OSC;                     // upper panel "AHRS数据 显示面板"
  QGroupBox* Frame6;                     // "姿态解算 IMU"
  QLabel* Label19;                       // heading "航向:"
  QLabel* Label20;                       // pitch "俯仰:"
  QLabel* Label21;                       // roll "横滚:"
  QLabel* Label5;                        // roll of the newest attitude frame "Roll:"
  QLabel* Label6;                        // pitch of the newest attitude frame "Pitch:"
  widgets::LedBar* iLedBarX1;            // altitude bar
  QLabel* Label3;                        // altitude under the bar
  widgets::Thermometer* iThermometerX1;  // board temperature
  widgets::LabelInstrument* iLabelX1;    // temperature read-out
  QLabel* Label16;                       // "高度:"
  QLabel* Label17;                       // "温度:"
  QLabel* Label18;                       // "气压:"
  QLabel* Label24;                       // "姿态解算:" solutions per second
  widgets::RectLed* iLedRectangleX3;     // heartbeat: toggles with every attitude frame
  QLabel *Label7, *Label8, *Label9;      // raw accelerometer
  QLabel *Label10, *Label11, *Label12;   // raw gyroscope
  QLabel *Label13, *Label14, *Label15;   // raw magnetometer
  QGroupBox* Frame7;                     // "重力和角速度"
  QLabel *Label29, *Label30, *Label31;   // acceleration in g
  QLabel *Label32, *Label33, *Label34;   // rotation rate in dps
  QLabel* Label26;                       // "上传帧率:"
  QLabel* Label22;                       // attitude frames per second
  QLabel* Label4;                        // upload-rate hint
  views::AttitudeIndicatorView* Piczitai;        // artificial horizon
  widgets::Compass* iCompassX1;                  // heading
  widgets::WavePlot* iPlotX1;                    // the twelve waveforms
  QPushButton* Command6;                         // "跟随最新"
  QPushButton* plot_print_button;                // print preview of the plot
  QComboBox *Combo1, *Combo2, *Combo3, *Combo4;  // attenuation of the attitude, accelerometer,
                                                 // gyroscope and magnetometer curves
  QCheckBox *Check1, *Check2, *Check3, *Check4;  // show those groups' curves

  widgets::Panel* iPanelX1;           // lower panel "信息显示"
  QPlainTextEdit* Text_msg;           // the message log
  QPushButton* Command3;              // "Clear"
  widgets::DiamondLed* Msg_Led;       // lit while messages are being written
  QGroupBox* Frame1;                  // "串口状态"
  widgets::RectLed* iLedRectangleX1;  // RXD
  widgets::RectLed* iLedRectangleX2;  // TXD
  widgets::SwitchLed* iSwitchLedX1;   // connect switch with its LED
  QLabel* Label1;                     // "回放时间", then the played row's "记录时间: ..."
  LinkStatusBar* link_bar;            // the status bar; a click opens "链路状态"

  platform::Timer Timer_Getdata{200};  // one tick: deferred start-up
  platform::Timer display_time{40};    // instrument refresh
  platform::Timer Timer6{200};         // refresh watchdog
  platform::Timer Timer1{1000};        // frame-rate read-out
  platform::Timer Timer4{200};         // port status report
  platform::Timer LED_Time{400};       // message lamp off
  platform::Timer Timer2{300};         // RXD off
  platform::Timer Timer3{200};         // TXD off
  platform::Timer Timer_status{1000};  // status bar and stale read-outs

 signals:
  // Once a second, the snapshot of the link's health the status bar shows; other windows judge
  // by it whether their read-outs have gone stale, so the figures are worked out once.
  void linkHealthChecked(const tarvel::station::LinkHealthSnapshot& health);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Post(const QString& line) { station.log.Post(line); }
  void BuildControls(Clock plot_clock);
  void BuildMenus();
  void ConnectSignals();
  void ConnectSession();
  void startup_init();
  void EndProgram();  // closing this window or "退出": the whole program ends
  void OnFrameReceived();
  void OnChecksumError();
  void OnHeaderMissing();
  void OnOverflow();
  void OnDeviceLost(const QString& reason);
  // The automatic reconnect's reports and how the switch shows its waiting (osc_reconnect.cpp).
  void ConnectReconnect();
  void OnReconnectWaiting();
  void OnReconnectAmbiguous(const QStringList& paths);
  void OnReconnected(const QString& path);
  void OnReconnectStopped();
  bool ShowReconnectWaiting();  // false when the station is not waiting
  void ShowSwitchLedColor(bool waiting);
  void ArmStatusReport();
  // The status bar, its messages and the stale read-outs (osc_status.cpp).
  void BuildStatusBar();
  PortState CurrentPortState() const;
  void ShowLinkState(const station::LinkHealthSnapshot& health);
  void ShowStatusMessage(const QString& text, int ms);
  // Draws the read-outs fed by the attitude (group 0) or sensor (group 1) frames normally
  // again: a frame of their TYPE, or a played row, has shown a new value.
  void MarkFresh(int group) { stale_groups_[group].MarkFresh(); }
  void GreyStaleGroups(const station::LinkHealthSnapshot& health);
  QString PortDisplayName() const;
  void ShowOpenFailure();  // the log lines of a port the switch could not open
  // A path the user chose in a file dialog, as the file code takes it.
  static std::filesystem::path PathOf(const QString& file) {
    return std::filesystem::path(file.toStdU16String());
  }

  std::filesystem::path ini_path_;
  platform::FileChooser& files_;
  QColor switch_led_color_;              // the connect switch's LED colour when it is not waiting
  std::array<QLabel*, 9> raw_labels_{};  // Label7..Label15 in payload order
  std::array<QComboBox*, 4> group_combos_{};  // Combo1..Combo4
  std::array<QCheckBox*, 4> group_checks_{};  // Check1..Check4
  // The read-outs of the attitude frame (0) and of the sensor frame (1).
  std::array<widgets::StaleReadouts, 2> stale_groups_;
};

}  // namespace tarvel::main_window
