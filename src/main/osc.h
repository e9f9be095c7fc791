#pragma once
// OSC, the main window: it arranges its panels (instruments, waveforms, sensor frames, message
// log, port corner), holds the menus and the status bar, runs the live refresh that hands each
// new frame's values to the panels, and the start-up and shutdown steps. What the menus and
// the switch start (the port, CSV and raw files, replays, the board's settings) lives in the
// station's session layer; the panels show it and hand the user's requests on.
//
// Controls keep their window names as object names inside their panels (tests find them by
// those: findChild<QLabel*>("Label19")); timers too (findChild<platform::Timer*>("Timer6")).
// The window keeps its own view choices (attenuations, shown groups, the plot's time axis and
// cursor) in the user's settings it is given.
//
// The arrangement is made of layouts: at the design size the panels stand as they always have;
// with less room the plot and the log give way first, then the sensor frames and the
// attenuations wrap into two rows; only below about 1024 x 600 does the window scroll, and then
// only up and down. With more room the plot and the log grow, and the instrument column with
// its horizon and compass.

#include <QMainWindow>
#include <functional>

#include "log/csv_player.h"
#include "platform/timer.h"
#include "station/station.h"

class QAction;
class QSettings;

namespace tarvel::main_window {

class InstrumentsPanel;
class LinkStatusBar;
class MessageLogPanel;
class PortPanel;
class SensorFramesPanel;
class WaveformsPanel;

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
  void Post(const QString& line) { station_.log.Post(line); }
  void Open(Window window) {
    if (open_window) open_window(window);
  }

  // --- Building (osc_layout.cpp, osc_commands.cpp, osc_status.cpp)
  void Arrange(Clock plot_clock);
  void BuildMenus();
  void BuildStatusBar();
  void ShowLinkState(const station::LinkHealthSnapshot& health);

  // --- The live refresh and the player: each new frame's values to the panels
  void OnFrameReceived();
  void display_time_Tick();
  void Timer6_Tick();  // refresh watchdog
  // The angles to the instruments, the plot (kept as received, drawn at the attenuation) and
  // the 3D window.
  void ShowAttitude(double yaw, double roll, double pitch, const QString& yaw_text,
                    const QString& roll_text, const QString& pitch_text);
  // The sensor values to the plot, the 3D window and the scaled read-outs.
  void ShowSensors(const std::array<double, 9>& raw, const std::array<QString, 9>& texts);
  void ShowPlayedRow(const csvlog::PlayedRow& row);

  // --- Menu commands, start-up and shutdown
  void Help_F_Click();        // "帮助"
  void About_P_Click();       // "AHRS介绍"
  void com_set_Click();       // "端口设置": closes the port and opens the port settings
  void Timer_Getdata_Tick();  // deferred start-up
  void EndProgram();          // closing this window or "退出": the whole program ends

  station::Station& station_;  // what the windows share
  QSettings* view_memory_;

  InstrumentsPanel* instruments_;
  WaveformsPanel* waveforms_;
  SensorFramesPanel* sensors_;
  MessageLogPanel* log_;
  PortPanel* port_;
  LinkStatusBar* link_bar;  // the status bar; a click opens "链路状态"
  QAction* raw_record;      // "开始记录原始数据" / "停止记录原始数据"

  platform::Timer Timer_Getdata{200, this};  // one tick: deferred start-up
  platform::Timer display_time{40, this};    // instrument refresh
  platform::Timer Timer6{200, this};         // refresh watchdog
};

}  // namespace tarvel::main_window
