#include "app/forms.h"

#include "console/fly_pid.h"
#include "log/playback_bar.h"
#include "log/savewacth.h"
#include "main/osc.h"
#include "widgets/show_window.h"
#include "platform/serial_port.h"
#include "windows/about_windows.h"
#include "windows/link_status.h"

namespace tarvel::app {

using widgets::ShowWindow;

Forms::Forms(platform::SerialPort& port, std::filesystem::path ini_path,
             station::LinkSession::Clock clock, platform::FileChooser* files,
             platform::DeviceList* devices)
    : own_devices_(devices ? nullptr : std::make_unique<platform::SystemDeviceList>()),
      devices_(devices ? devices : own_devices_.get()),
      station_(port, std::move(clock), devices_),
      own_files_(files ? nullptr : std::make_unique<platform::DialogFileChooser>()),
      files_(files ? files : own_files_.get()),
      ini_path_(std::move(ini_path)),
      about_([] { return std::make_unique<windows::about>(); }),
      flyabout_([] { return std::make_unique<windows::flyabout>(); }),
      flypid_([this] { return std::make_unique<console::FlyPID>(station_); }),
      link_status_([this] {
        return std::make_unique<windows::LinkStatus>(
            station_.health, [this] { return station_.session.Now(); },
            [this] { return station_.port.line_settings(); });
      }),
      savewacth_([this] {
        return std::make_unique<csvlog::savewacth>([this](int kind) {
          osc().recorder.writewath = static_cast<std::int16_t>(kind);
          osc().savefi();
        });
      }),
      playback_bar_([this] { return MakePlaybackBar(); }) {
  ConnectConsoleReports();
}

// The windows go first (the slots, then the main window), the station they share last.
Forms::~Forms() = default;

main_window::OSC& Forms::osc() {
  if (!osc_) {
    osc_ = std::make_unique<main_window::OSC>(station_, ini_path_, *files_);
    osc_->show_about = [this] { ShowWindow(about()); };
    osc_->show_flyabout = [this] { ShowWindow(flyabout()); };
    osc_->show_console = [this] { ShowWindow(flypid()); };
    osc_->show_link_status = [this] { ShowWindow(link_status()); };
    osc_->show_savewacth = [this] { ShowWindow(savewacth()); };
    osc_->playback_running = [this](bool running) {
      if (running) {
        playback_bar().show();
        playback_bar().Refresh();
      } else if (csvlog::PlaybackBar* bar = playback_bar_.find()) {
        bar->close();
      }
    };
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
csvlog::savewacth& Forms::savewacth() {
  return savewacth_.get();
}
csvlog::PlaybackBar& Forms::playback_bar() {
  return playback_bar_.get();
}

std::unique_ptr<csvlog::PlaybackBar> Forms::MakePlaybackBar() {
  auto bar = std::make_unique<csvlog::PlaybackBar>([this] {
    const main_window::OSC& w = osc();
    csvlog::PlaybackState s;
    s.active = w.playback_active();
    s.file = QString::fromStdU16String(w.playback.path().u16string());
    s.row = w.play_line_count;
    s.rows_known = w.playback.rows_indexed();
    s.rows_complete = w.playback.index_done();
    s.paused = w.playback_paused();
    s.speed = w.playback_speed();
    return s;
  });
  using csvlog::PlaybackBar;
  main_window::OSC* w = &osc();
  QObject::connect(bar.get(), &PlaybackBar::pauseRequested, w, &main_window::OSC::PausePlayback);
  QObject::connect(bar.get(), &PlaybackBar::speedChosen, w, &main_window::OSC::SetPlaybackSpeed);
  QObject::connect(bar.get(), &PlaybackBar::jumpRequested, w, &main_window::OSC::JumpToRow);
  QObject::connect(bar.get(), &PlaybackBar::stepRequested, w, &main_window::OSC::StepRow);
  return bar;
}

console::FlyPID* Forms::find_flypid() const {
  return flypid_.find();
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
