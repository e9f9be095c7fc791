#pragma once
// Forms owns the station and every window of the program, and is the one place that wires
// windows to each other. The main window lives for the whole run; every other window follows
// the FormSlot life (created on first use, hidden by its buttons, unloaded by its close box).
// Reports of the link session that belong to a window that may not exist yet (the console's
// frames, optical-flow samples) are connected here, so such a frame creates and loads its
// window as it arrives.

#include <filesystem>
#include <memory>

#include "app/form_slot.h"
#include "platform/confirm_box.h"
#include "platform/file_chooser.h"
#include "platform/screen_pointer.h"
#include "station/station.h"

namespace tarvel::main_window {
class OSC;
}
namespace tarvel::console {
class FlyPID;
}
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

namespace tarvel::app {

class Forms {
 public:
  // `port` must outlive the forms; `clock` is the station's clock (empty: steady clock);
  // `files` answers the windows' file dialogs, `confirm` their yes/no questions and `pointer`
  // places the screen pointer (each null: the desktop's own; else it must outlive the forms).
  Forms(platform::SerialPort& port, std::filesystem::path ini_path,
        station::LinkSession::Clock clock = {}, platform::FileChooser* files = nullptr,
        platform::ConfirmBox* confirm = nullptr, platform::ScreenPointer* pointer = nullptr);
  ~Forms();
  Forms(const Forms&) = delete;
  Forms& operator=(const Forms&) = delete;

  station::Station& station() { return station_; }
  platform::FileChooser& files() { return *files_; }
  main_window::OSC& osc();
  windows::about& about();
  windows::flyabout& flyabout();
  console::FlyPID& flypid();
  windows::LinkStatus& link_status();
  calib::Dialog1& dialog1();
  calib::hmc5883_calib& calibration();
  windows::Optical_Flow& optical_flow();
  // The console if it exists now (tests).
  console::FlyPID* find_flypid() const;
  // The optical-flow and calibration windows if they exist now (tests).
  windows::Optical_Flow* find_optical_flow() const;
  calib::hmc5883_calib* find_calibration() const;

 private:
  void ConnectConsoleReports();
  // Confirming Dialog1: the start command, a fresh session, the calibration window shown.
  void StartCalibration();

  station::Station station_;
  std::unique_ptr<platform::FileChooser> own_files_;
  platform::FileChooser* files_;
  std::unique_ptr<platform::ConfirmBox> own_confirm_;
  platform::ConfirmBox* confirm_;
  std::unique_ptr<platform::ScreenPointer> own_pointer_;
  platform::ScreenPointer* pointer_;
  std::filesystem::path ini_path_;
  std::unique_ptr<main_window::OSC> osc_;
  FormSlot<windows::about> about_;
  FormSlot<windows::flyabout> flyabout_;
  FormSlot<console::FlyPID> flypid_;
  FormSlot<windows::LinkStatus> link_status_;
  FormSlot<calib::Dialog1> dialog1_;
  FormSlot<calib::hmc5883_calib> calibration_;
  FormSlot<windows::Optical_Flow> optical_flow_;
};

}  // namespace tarvel::app
