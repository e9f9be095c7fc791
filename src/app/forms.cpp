#include "app/forms.h"

#include <QCoreApplication>

#include "big3d/big3d.h"
#include "calib/dialog1.h"
#include "calib/hmc5883_calib.h"
#include "console/fly_pid.h"
#include "format/number_text.h"
#include "log/playback_bar.h"
#include "log/savewacth.h"
#include "main/osc.h"
#include "platform/serial_port.h"
#include "settings/comm_set.h"
#include "settings/dataview_set.h"
#include "widgets/show_window.h"
#include "windows/about_windows.h"
#include "windows/link_status.h"
#include "windows/optical_flow.h"

namespace tarvel::app {

using widgets::ShowWindow;

Forms::Forms(platform::SerialPort& port, std::filesystem::path ini_path,
             station::LinkSession::Clock clock, Services services)
    : station_(port, std::move(clock)),
      own_files_(services.files ? nullptr : std::make_unique<platform::DialogFileChooser>()),
      files_(services.files ? services.files : own_files_.get()),
      own_devices_(services.devices ? nullptr : std::make_unique<platform::SystemDeviceList>()),
      devices_(services.devices ? services.devices : own_devices_.get()),
      own_confirm_(services.confirm ? nullptr : std::make_unique<platform::DialogConfirmBox>()),
      confirm_(services.confirm ? services.confirm : own_confirm_.get()),
      own_pointer_(services.pointer ? nullptr : std::make_unique<platform::DesktopPointer>()),
      pointer_(services.pointer ? services.pointer : own_pointer_.get()),
      ini_path_(std::move(ini_path)),
      model_file_(std::move(services.model_file)),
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
      playback_bar_([this] { return MakePlaybackBar(); }),
      commset_([this] {
        return std::make_unique<settings::CommSet>(station_, *devices_, ini_path_);
      }),
      dataview_set_(
          [this] { return std::make_unique<settings::dataview_set>(station_, ini_path_); }),
      big3D_([this] {
        if (model_file_.empty())
          model_file_ = big3d::ModelFile(
              std::filesystem::path(QCoreApplication::applicationDirPath().toStdU16String()),
              TARVEL_DATA_DIR);
        return std::make_unique<big3d::big3D>(station_, model_file_);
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
    osc_ = std::make_unique<main_window::OSC>(station_, ini_path_, *files_);
    osc_->show_about = [this] { ShowWindow(about()); };
    osc_->show_flyabout = [this] { ShowWindow(flyabout()); };
    osc_->show_console = [this] { ShowWindow(flypid()); };
    osc_->show_link_status = [this] { ShowWindow(link_status()); };
    osc_->show_savewacth = [this] { ShowWindow(savewacth()); };
    osc_->show_commset = [this] { ShowWindow(commset()); };
    osc_->show_dataview_set = [this] {
      const station::Resolutions& r = station_.resolutions;
      dataview_set().view_set_init(QString::fromStdString(format::DecimalText(r.GYRO_Resolution)),
                                   QString::fromStdString(format::DecimalText(r.ACC_Resolution)));
      ShowWindow(dataview_set());
    };
    osc_->playback_running = [this](bool running) {
      if (running) {
        playback_bar().show();
        playback_bar().Refresh();
      } else if (csvlog::PlaybackBar* bar = playback_bar_.find()) {
        bar->close();
      }
    };
    osc_->show_big3D = [this] { big3D().Open(); };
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
csvlog::savewacth& Forms::savewacth() {
  return savewacth_.get();
}
csvlog::PlaybackBar& Forms::playback_bar() {
  return playback_bar_.get();
}

settings::CommSet& Forms::commset() {
  return commset_.get();
}
settings::dataview_set& Forms::dataview_set() {
  return dataview_set_.get();
}

std::unique_ptr<csvlog::PlaybackBar> Forms::MakePlaybackBar() {
  auto bar = std::make_unique<csvlog::PlaybackBar>([this] {
    const main_window::OSC& w = osc();
    csvlog::PlaybackState s;
    s.active = w.playback_active();
    s.file = QString::fromStdU16String(w.playback.path().u16string());
    s.position = w.play_line_count;
    s.reach = w.playback.rows_indexed();
    const QString total = w.playback.index_done()
                              ? QString::number(s.reach)
                              : QString::number(s.reach) + QStringLiteral("+（正在建立索引）");
    s.where = QStringLiteral("第 %1 行 / 共 %2 行").arg(s.position).arg(total);
    s.paused = w.playback_paused();
    s.speed = w.playback_speed();
    return s;
  }, csvlog::CsvPlaybackOptions());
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
big3d::big3D& Forms::big3D() {
  return big3D_.get();
}
big3d::big3D* Forms::find_big3D() const {
  return big3D_.find();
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
