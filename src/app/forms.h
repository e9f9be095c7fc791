#pragma once
// Forms, the composition root: it owns the station and every window of the program and is the
// one place that wires windows to the station and to each other. It holds no workflow of its
// own (those are the station's session layer) and reaches into no window's controls. The main
// window lives for the whole run; every other window follows the FormSlot life (created on
// first use, hidden by its buttons, unloaded by its close box). Reports of the link session
// that belong to a window that may not exist yet (the console's frames, optical-flow samples)
// are connected here, so such a frame creates and loads its window as it arrives, and so are
// the session's requests for a window (the record-kind chooser, the playback bars).

#include <QString>

class QSettings;
#include <filesystem>
#include <functional>
#include <memory>

#include "app/form_slot.h"
#include "app/window_memory.h"
#include "platform/confirm_box.h"
#include "platform/device_list.h"
#include "platform/file_chooser.h"
#include "platform/screen_pointer.h"
#include "station/station.h"

#include "main/osc.h"
namespace tarvel::big3d {
class big3D;
}
namespace tarvel::console {
class FlyPID;
}
namespace tarvel::csvlog {
class savewacth;
class PlaybackBar;
}  // namespace tarvel::csvlog
namespace tarvel::settings {
class CommSet;
class dataview_set;
}  // namespace tarvel::settings
namespace tarvel::windows {
class about;
class flyabout;
class LinkStatus;
class Optical_Flow;
}  // namespace tarvel::windows
namespace tarvel::calib {
class Dialog1;
class hmc5883_calib;
}  // namespace tarvel::calib

namespace tarvel::platform {
class ReplaySerialPort;
}

namespace tarvel::app {

// The services the windows use besides the station; each one left null is the desktop's own,
// otherwise it must outlive the forms.
struct FormsServices {
  platform::FileChooser* files = nullptr;      // file dialogs
  platform::DeviceList* devices = nullptr;     // the serial devices present
  platform::ConfirmBox* confirm = nullptr;     // yes/no questions
  platform::ScreenPointer* pointer = nullptr;  // the screen pointer
  // The 3D window's model (empty: liti8.x beside the program, else in the installed data
  // folder).
  std::filesystem::path model_file;
  // Replays of raw captures: the replay port and how the station's port is switched to it
  // (true) and back (false). Without them "回放原始数据" says it cannot replay.
  platform::ReplaySerialPort* replay = nullptr;
  std::function<void(bool)> use_replay;
  // Asks for a line of text (title, question, initial answer); empty: cancelled. Empty
  // function: the desktop's input dialog. (The gain set's note, a raw file's line settings.)
  std::function<QString(const QString&, const QString&, const QString&)> ask_text;
  // The user's settings: window places, view choices and the file dialogs' folders remembered
  // between runs. Null: nothing is remembered (tests).
  QSettings* user_settings = nullptr;
};

class Forms {
 public:
  using Services = FormsServices;

  // `port` must outlive the forms; `clock` is the station's clock (empty: steady clock).
  Forms(platform::SerialPort& port, std::filesystem::path ini_path,
        station::LinkSession::Clock clock = {}, Services services = {});
  ~Forms();
  Forms(const Forms&) = delete;
  Forms& operator=(const Forms&) = delete;

  station::Station& station() { return station_; }
  platform::DeviceList& devices() { return *devices_; }
  main_window::OSC& osc();
  windows::about& about();
  windows::flyabout& flyabout();
  console::FlyPID& flypid();
  windows::LinkStatus& link_status();
  csvlog::savewacth& savewacth();
  settings::CommSet& commset();
  settings::dataview_set& dataview_set();
  csvlog::PlaybackBar& playback_bar();
  csvlog::PlaybackBar* find_playback_bar() const { return playback_bar_.find(); }
  csvlog::PlaybackBar& replay_bar();
  csvlog::PlaybackBar* find_replay_bar() const { return replay_bar_.find(); }
  big3d::big3D& big3D();
  calib::Dialog1& dialog1();
  calib::hmc5883_calib& calibration();
  windows::Optical_Flow& optical_flow();
  // The windows if they exist now (tests).
  console::FlyPID* find_flypid() const;
  big3d::big3D* find_big3D() const;
  windows::Optical_Flow* find_optical_flow() const;
  calib::hmc5883_calib* find_calibration() const;

 private:
  void ConnectConsoleReports();
  void ConnectSessions();
  std::unique_ptr<csvlog::PlaybackBar> MakePlaybackBar();
  std::unique_ptr<csvlog::PlaybackBar> MakeReplayBar();
  void Open(main_window::OSC::Window window);
  // A window just made, remembered under `key` (its place between runs).
  template <class W>
  std::unique_ptr<W> Remembered(std::unique_ptr<W> window, const char* key) {
    memory_.Track(*window, QLatin1String(key));
    return window;
  }
  QString AskText(const QString& title, const QString& question, const QString& initial);

  // The services before the station, which uses them until the end.
  std::unique_ptr<platform::DeviceList> own_devices_;
  platform::DeviceList* devices_;
  std::unique_ptr<platform::FileChooser> own_files_;
  std::unique_ptr<platform::ConfirmBox> own_confirm_;
  platform::ConfirmBox* confirm_;
  std::unique_ptr<platform::ScreenPointer> own_pointer_;
  platform::ScreenPointer* pointer_;
  QSettings* user_settings_;
  std::filesystem::path model_file_;
  std::function<QString(const QString&, const QString&, const QString&)> ask_text_;
  station::Station station_;
  WindowMemory memory_;
  std::unique_ptr<main_window::OSC> osc_;
  FormSlot<windows::about> about_;
  FormSlot<windows::flyabout> flyabout_;
  FormSlot<console::FlyPID> flypid_;
  FormSlot<windows::LinkStatus> link_status_;
  FormSlot<csvlog::savewacth> savewacth_;
  FormSlot<csvlog::PlaybackBar> playback_bar_;
  FormSlot<csvlog::PlaybackBar> replay_bar_;
  FormSlot<settings::CommSet> commset_;
  FormSlot<settings::dataview_set> dataview_set_;
  FormSlot<big3d::big3D> big3D_;
  FormSlot<calib::Dialog1> dialog1_;
  FormSlot<calib::hmc5883_calib> calibration_;
  FormSlot<windows::Optical_Flow> optical_flow_;
};

}  // namespace tarvel::app
