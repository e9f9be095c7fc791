#include "app/forms.h"

#include "calib/dialog1.h"
#include "calib/hmc5883_calib.h"
#include "console/fly_pid.h"
#include "main/osc.h"
#include "platform/serial_port.h"
#include "widgets/show_window.h"
#include "windows/about_windows.h"
#include "windows/link_status.h"
#include "windows/optical_flow.h"

namespace tarvel::app {

using widgets::ShowWindow;

Forms::Forms(platform::SerialPort& port, std::filesystem::path ini_path,
             station::LinkSession::Clock clock, platform::FileChooser* files,
             platform::ConfirmBox* confirm, platform::ScreenPointer* pointer)
    : station_(port, std::move(clock)),
      own_files_(files ? nullptr : std::make_unique<platform::DialogFileChooser>()),
      files_(files ? files : own_files_.get()),
      own_confirm_(confirm ? nullptr : std::make_unique<platform::DialogConfirmBox>()),
      confirm_(confirm ? confirm : own_confirm_.get()),
      own_pointer_(pointer ? nullptr : std::make_unique<platform::DesktopPointer>()),
      pointer_(pointer ? pointer : own_pointer_.get()),
      ini_path_(std::move(ini_path)),
      about_([] { return std::make_unique<windows::about>(); }),
      flyabout_([] { return std::make_unique<windows::flyabout>(); }),
      flypid_([this] { return std::make_unique<console::FlyPID>(station_); }),
      link_status_([this] {
        return std::make_unique<windows::LinkStatus>(
            station_.health, [this] { return station_.session.Now(); },
            [this] { return station_.port.line_settings(); });
      }),
      dialog1_([this] { return std::make_unique<calib::Dialog1>([this] { StartCalibration(); }); }),
      calibration_(
          [this] { return std::make_unique<calib::hmc5883_calib>(station_, *files_, *confirm_); }),
      optical_flow_([this] { return std::make_unique<windows::Optical_Flow>(*pointer_); }) {
  ConnectConsoleReports();
  // Every optical-flow sample goes to its window, made (hidden) for it if need be.
  QObject::connect(&station_.session, &station::LinkSession::flowFrame, &station_.session,
                   [this](const link::FlowReport& r) { optical_flow().Decode_Flow(r); });
}

// The windows go first (the slots, then the main window), the station they share last.
Forms::~Forms() = default;

main_window::OSC& Forms::osc() {
  if (!osc_) {
    osc_ = std::make_unique<main_window::OSC>(station_, ini_path_);
    osc_->show_about = [this] { ShowWindow(about()); };
    osc_->show_flyabout = [this] { ShowWindow(flyabout()); };
    osc_->show_console = [this] { ShowWindow(flypid()); };
    osc_->show_link_status = [this] { ShowWindow(link_status()); };
    osc_->show_calibration = [this] { ShowWindow(dialog1()); };
    osc_->show_optical_flow = [this] { ShowWindow(optical_flow()); };
  }
  return *osc_;
}

windows::about& Forms::about() {
  return about_.get();
}
windows::flyabout& Forms::flyabout() {
  return flyabout_.get();
}
console::FlyPID& Forms::flypid() {
  return flypid_.get();
}
windows::LinkStatus& Forms::link_status() {
  return link_status_.get();
}
console::FlyPID* Forms::find_flypid() const {
  return flypid_.find();
}
calib::Dialog1& Forms::dialog1() {
  return dialog1_.get();
}
calib::hmc5883_calib& Forms::calibration() {
  return calibration_.get();
}
windows::Optical_Flow& Forms::optical_flow() {
  return optical_flow_.get();
}
windows::Optical_Flow* Forms::find_optical_flow() const {
  return optical_flow_.find();
}
calib::hmc5883_calib* Forms::find_calibration() const {
  return calibration_.find();
}

void Forms::StartCalibration() {
  osc().Send_hmc_begin();
  calibration().StartSession();
  ShowWindow(calibration());
}

void Forms::ConnectConsoleReports() {
  using station::LinkSession;
  LinkSession* s = &station_.session;
  QObject::connect(s, &LinkSession::trackFrame, s,
                   [this](const link::TrackReport& r) { flypid().Decode_Track(r); });
  QObject::connect(s, &LinkSession::pidFrame, s,
                   [this](const link::PidReport& r) { flypid().Decode_PID(r); });
  QObject::connect(s, &LinkSession::gpsFrame, s, [this](const link::GpsReport& r) {
    flypid().Decode_GPS(r);
    flypid().ToggleGpsLed();
  });
  QObject::connect(s, &LinkSession::targetFrame, s, [this](const link::TargetReport& r) {
    flypid().Decode_Target(r);
    flypid().ToggleTargetLed();
  });
  QObject::connect(s, &LinkSession::statusFrame, s, [this](const link::StatusReport& r) {
    flypid().Decode_Status(r);
    flypid().ToggleStatusLed();
  });
}

}  // namespace tarvel::app
