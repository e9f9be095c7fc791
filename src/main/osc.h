#pragma once
// OSC, the main window: the read-outs, instruments and waveforms of the live link (or of a
// played log), the message log and its lamps, the connect switch, the menus and the status
// bar, and the start-up and shutdown steps. What the menus and the switch start (the port, CSV
// and raw files, replays, the board's settings) lives in the station's session layer; this
// window shows it and hands the user's requests on.
//
// Controls keep their window names, as members and as object names (tests find them by those:
// findChild<QLabel*>("Label19")); timers too (findChild<platform::Timer*>("Timer6")). The
// window keeps its own view choices (attenuations, shown groups, the plot's time axis and
// cursor) in the user's settings it is given.

#include <QColor>
#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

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
class QSettings;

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

namespace tarvel::main_window {

class Dialog2;
class LinkStatusBar;

class OSC : public QMainWindow {
  Q_OBJECT

 public:
  // Seconds on a monotonic scale, for stamping plot points; tests and benchmarks pass their own.
  using Clock = std::function<double()>;

  // The windows this one opens from its menus and buttons; their owner opens them.
  enum class Window {
    kConsole,       // "飞控监控和配置"
    kAbout,         // "AHRS介绍"
    kFlyAbout,      // "关于Voranta飞控"
    kLinkStatus,    // "链路状态", and a click on the status bar
    kPortSettings,  // "端口设置"
    kResolutions,   // "配置": the sensor resolutions
    k3D,            // "3D显示"
    kCalibration,   // "磁标定": the calibration's confirmation
    kOpticalFlow,   // "光流传感器"
  };

  // `station` is what the windows share (it must outlive the window); `view_memory` keeps the
  // view choices between runs (null: not kept); `plot_clock` stamps the waveforms (empty:
  // steady clock).
  OSC(station::Station& station, QSettings* view_memory = nullptr, Clock plot_clock = {},
      QWidget* parent = nullptr);
  ~OSC() override;

  std::function<void(Window)> open_window;

 signals:
  // The deferred start-up has run: the settings are in force, the log has its welcome.
  void startedUp();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // --- Message log and lamps
  void Show_msg(const QString& str);  // a line posted to the station's log, numbered
  void Rec_LedON();
  void Send_LedON();
  void Post(const QString& line) { station_.log.Post(line); }
  void Open(Window window) {
    if (open_window) open_window(window);
  }

  // --- Commands to the board: silent while the port is closed.
  void Send_gyro();  // zero the gyroscope bias
  void Send_high();  // zero the barometric altitude

  // --- Handlers
  void iSwitchLedX1_Switched();  // the connect switch was operated
  void ShowPortState();          // the switch and the status bar as the port control says
  void Timer_Getdata_Tick();     // deferred start-up
  void LED_Time_Tick();
  void Timer2_Tick();
  void Timer3_Tick();
  void Timer6_Tick();  // refresh watchdog
  void Timer1_Tick();  // attitude frames per second
  void display_time_Tick();
  void Command1_Click();        // "标零偏": asks for confirmation in Dialog2
  void Command3_Click();        // "Clear"
  void Help_F_Click();          // "帮助"
  void About_P_Click();         // "AHRS介绍"
  void ExitC_Click();           // "退出"
  void com_set_Click();         // "端口设置": closes the port and opens the port settings
  void Check_Click(int group);  // Check1..Check4 (group 0..3): show or hide the group's curves

  // --- Instrument panel
  // Draws the artificial horizon for the roll and pitch texts.
  void DrawAttitudeIndicator(const QString& roll_text, const QString& pitch_text);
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
  // Shows a row the player played, as the live refresh shows one.
  void ShowPlayedRow(const csvlog::PlayedRow& row);

  // --- Building and start-up
  void BuildControls(Clock plot_clock);
  void NameControls();
  void BuildMenus();
  void ConnectSignals();
  void ConnectSession();
  void startup_init();
  void RememberView();  // the view choices: put back, and stored as the user changes them
  void EndProgram();    // closing this window or "退出": the whole program ends
  void OnFrameReceived();

  // --- The status bar and the stale read-outs (osc_status.cpp)
  void BuildStatusBar();
  void ShowLinkState(const station::LinkHealthSnapshot& health);
  void ShowStatusMessage(const QString& text, int ms);
  // Draws the read-outs fed by the attitude (group 0) or sensor (group 1) frames normally
  // again: a frame of their TYPE, or a played row, has shown a new value.
  void MarkFresh(int group) { stale_groups_[group].MarkFresh(); }
  void GreyStaleGroups(const station::LinkHealthSnapshot& health);

  station::Station& station_;    // what the windows share
  platform::SerialPort& MSComm;  // the serial port
  QSettings* view_memory_;

  std::array<float, 7> wave_scale{};  // plot attenuations 1..100
  std::int16_t msg_count = 0;         // Show_msg calls since start-up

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

  platform::Timer Timer_Getdata{200, this};  // one tick: deferred start-up
  platform::Timer display_time{40, this};    // instrument refresh
  platform::Timer Timer6{200, this};         // refresh watchdog
  platform::Timer Timer1{1000, this};        // frame-rate read-out
  platform::Timer LED_Time{400, this};       // message lamp off
  platform::Timer Timer2{300, this};         // RXD off
  platform::Timer Timer3{200, this};         // TXD off

  QColor switch_led_color_;              // the connect switch's LED colour when it is not waiting
  std::array<QLabel*, 9> raw_labels_{};  // Label7..Label15 in payload order
  std::array<QComboBox*, 4> group_combos_{};  // Combo1..Combo4
  std::array<QCheckBox*, 4> group_checks_{};  // Check1..Check4
  // The read-outs of the attitude frame (0) and of the sensor frame (1).
  std::array<widgets::StaleReadouts, 2> stale_groups_;
};

}  // namespace tarvel::main_window
