#pragma once
// Forms owns the station and every window of the program, and is the one place that wires
// windows to each other. The main window lives for the whole run; every other window follows
// the FormSlot life (created on first use, hidden by its buttons, unloaded by its close box).
// Reports of the link session that belong to a window that may not exist yet (the console's
// frames) are connected here, so such a frame creates and loads its window as it arrives.

#include <filesystem>
#include <memory>

#include "app/form_slot.h"
#include "platform/device_list.h"
#include "platform/file_chooser.h"
#include "station/station.h"

namespace tarvel::main_window {
class OSC;
}
namespace tarvel::console {
class FlyPID;
}
namespace tarvel::csvlog {
class savewacth;
class PlaybackBar;
}  // namespace tarvel::csvlog
namespace tarvel::windows {
class about;
class flyabout;
class LinkStatus;
}  // namespace tarvel::windows

namespace tarvel::app {

class Forms {
 public:
  // `port` must outlive the forms; `clock` is the station's clock (empty: steady clock);
  // `files` answers the windows' file dialogs and `devices` lists the serial devices (null:
  // the desktop's dialogs and the system's list; else they must outlive the forms).
  Forms(platform::SerialPort& port, std::filesystem::path ini_path,
        station::LinkSession::Clock clock = {}, platform::FileChooser* files = nullptr,
        platform::DeviceList* devices = nullptr);
  ~Forms();
  Forms(const Forms&) = delete;
  Forms& operator=(const Forms&) = delete;

  station::Station& station() { return station_; }
  platform::FileChooser& files() { return *files_; }
  platform::DeviceList& devices() { return *devices_; }
  main_window::OSC& osc();
  windows::about& about();
  windows::flyabout& flyabout();
  console::FlyPID& flypid();
  windows::LinkStatus& link_status();
  csvlog::savewacth& savewacth();
  csvlog::PlaybackBar& playback_bar();
  csvlog::PlaybackBar* find_playback_bar() const { return playback_bar_.find(); }
  // The console if it exists now (tests).
  console::FlyPID* find_flypid() const;

 private:
  void ConnectConsoleReports();
  std::unique_ptr<csvlog::PlaybackBar> MakePlaybackBar();

  // The device list before the station: the station's reconnect looks at it until the end.
  std::unique_ptr<platform::DeviceList> own_devices_;
  platform::DeviceList* devices_;
  station::Station station_;
  std::unique_ptr<platform::FileChooser> own_files_;
  platform::FileChooser* files_;
  std::filesystem::path ini_path_;
  std::unique_ptr<main_window::OSC> osc_;
  FormSlot<windows::about> about_;
  FormSlot<windows::flyabout> flyabout_;
  FormSlot<console::FlyPID> flypid_;
  FormSlot<windows::LinkStatus> link_status_;
  FormSlot<csvlog::savewacth> savewacth_;
  FormSlot<csvlog::PlaybackBar> playback_bar_;
};

}  // namespace tarvel::app
