/*
 * Builds the program's composition root and wires it. The constructor uses each platform service
 * it is given, or makes the desktop's own, builds the station on them, and gives every window slot
 * a factory. Each factory makes its window, registers it with the window memory and connects it
 * when the window is first needed. The station's session signals are connected once, here, and
 * each handler goes through a slot accessor, so a frame or a session request that arrives creates
 * its window if that window is missing. osc() makes the main window separately and routes its
 * window requests back to Open().
 */
#include "app/forms.h"

#include <QCoreApplication>
#include <QInputDialog>

#include "big3d/big3d.h"
#include "calib/dialog1.h"
#include "calib/hmc5883_calib.h"
#include "console/fly_pid.h"
#include "format/number_text.h"
#include "log/playback_bar.h"
#include "log/savewacth.h"
#include "main/osc.h"
#include "platform/dialog_file_chooser.h"
#include "settings/comm_set.h"
#include "settings/dataview_set.h"
#include "widgets/show_window.h"
#include "windows/about_windows.h"
#include "windows/link_status.h"
#include "windows/optical_flow.h"

namespace tarvel::app {
namespace {

using widgets::ShowWindow;

// The desktop's file dialogs unless the services give their own.
std::unique_ptr<platform::FileChooser> OwnFiles(const FormsServices& services) {
  // Null here means the station is handed services.files instead, so the choice made at the
  // station's .files field must use this same test.
  if (services.files) return nullptr;
  return std::make_unique<platform::DialogFileChooser>();
}

}  // namespace

// Members are initialised in header order: own_devices_ exists before devices_ reads it, and
// station_ is built after every service pointer it takes. The slot lambdas capture this but run
// only on a slot's first use, after construction has finished.
Forms::Forms(platform::SerialPort& port, std::filesystem::path ini_path,
             station::LinkSession::Clock clock, Services services)
    : own_devices_(services.devices ? nullptr : std::make_unique<platform::SystemDeviceList>()),
      devices_(services.devices ? services.devices : own_devices_.get()),
      own_files_(OwnFiles(services)),
      own_confirm_(services.confirm ? nullptr : std::make_unique<platform::DialogConfirmBox>()),
      confirm_(services.confirm ? services.confirm : own_confirm_.get()),
      own_pointer_(services.pointer ? nullptr : std::make_unique<platform::DesktopPointer>()),
      pointer_(services.pointer ? services.pointer : own_pointer_.get()),
      user_settings_(services.user_settings),
      model_file_(std::move(services.model_file)),
      ask_text_(std::move(services.ask_text)),
      station_(port, std::move(clock),
               {.devices = devices_,
                .ini_path = std::move(ini_path),
                .files = services.files ? services.files : own_files_.get(),
                .user_settings = services.user_settings,
                .replay = services.replay,
                .use_replay = std::move(services.use_replay)}),
      memory_(services.user_settings),
      about_([this] { return Remembered(std::make_unique<windows::about>(), "about"); }),
      flyabout_([this] { return Remembered(std::make_unique<windows::flyabout>(), "flyabout"); }),
      flypid_([this] {
        // The gain set's note through the same question as the rest of the program, when one
        // is given (tests); an empty answer is an empty note, not a cancel.
        console::ConsoleQuestions questions{.confirm = confirm_, .note = {}};
        if (ask_text_) {
          questions.note = [this](const QString& title, const QString& question) {
            return std::optional<QString>(ask_text_(title, question, QString()));
          };
        }
        // The tracking plot, and so the step figures, stamp each frame as the session took
        // it: a replay's at its record's time, as tarvel-decode --steps does.
        return Remembered(
            std::make_unique<console::FlyPID>(
                station_, user_settings_, [this] { return station_.session.frame_time_s(); },
                std::move(questions)),
            "console");
      }),
      link_status_([this] {
        // The link-status window reads the station's ticker and holds no other tie to the session.
        return Remembered(std::make_unique<windows::LinkStatus>(station_.ticker), "link_status");
      }),
      savewacth_([this] {
        // The chosen record kind goes straight to the CSV session; the chooser keeps no other link
        // to the station.
        return Remembered(
            std::make_unique<csvlog::savewacth>([this](int kind) { station_.csv.Record(kind); }),
            "record_kind");
      }),
      playback_bar_([this] { return Remembered(MakePlaybackBar(), "playback"); }),
      replay_bar_([this] { return Remembered(MakeReplayBar(), "replay"); }),
      commset_([this] {
        return Remembered(std::make_unique<settings::CommSet>(station_, *devices_),
                          "port_settings");
      }),
      dataview_set_([this] {
        return Remembered(std::make_unique<settings::dataview_set>(station_), "resolutions");
      }),
      big3D_([this] {
        // The model path is resolved on the first 3D window and kept in model_file_, so every
        // later 3D window uses the same file; a path given in the services is used as it is.
        if (model_file_.empty())
          model_file_ = big3d::ModelFile(
              std::filesystem::path(QCoreApplication::applicationDirPath().toStdU16String()),
              TARVEL_DATA_DIR);
        return Remembered(std::make_unique<big3d::big3D>(station_, model_file_), "3d");
      }),
      dialog1_([this] {
        // Starting goes through calibration(), so the calibration window is created if needed, and
        // Begin() runs before that window is shown.
        return Remembered(std::make_unique<calib::Dialog1>([this] {
                            calibration().Begin();
                            ShowWindow(calibration());
                          }),
                          "calibration_start");
      }),
      calibration_([this] {
        return Remembered(std::make_unique<calib::hmc5883_calib>(station_, *confirm_),
                          "calibration");
      }),
      optical_flow_([this] {
        return Remembered(std::make_unique<windows::Optical_Flow>(*pointer_), "optical_flow");
      }) {
  // These connections are made before any window exists, so frames that arrive early still reach
  // their windows; each connection uses the session as its context and lasts as long as the
  // session does.
  ConnectConsoleReports();
  ConnectSessions();
  // Every optical-flow sample goes to its window, made (hidden) for it if need be.
  QObject::connect(&station_.session, &station::LinkSession::flowFrame, &station_.session,
                   [this](const link::FlowReport& r) { optical_flow().Decode_Flow(r); });
}

// The windows go first (the slots, then the main window), the station they share last.
Forms::~Forms() {
  // This runs in the destructor body, before any member is destroyed, so every window is still
  // alive and a visible one is stored with its current geometry.
  memory_.StoreOpenWindows();
}

QString Forms::AskText(const QString& title, const QString& question, const QString& initial) {
  // Without the hook the dialog's parent is the main window, or none if osc() has not been called
  // yet. A cancelled dialog gives an empty string, the same answer that ask_text gives for a
  // cancel.
  if (ask_text_) return ask_text_(title, question, initial);
  return QInputDialog::getText(osc_.get(), title, question, QLineEdit::Normal, initial);
}

main_window::OSC& Forms::osc() {
  // The main window is made on the first call only. Its memory entry restores or centres it, and
  // the plot's shown part is kept clear when other windows are placed beside it.
  if (!osc_) {
    osc_ = std::make_unique<main_window::OSC>(station_, user_settings_);
    osc_->open_window = [this](main_window::OSC::Window window) { Open(window); };
    memory_.TrackMain(*osc_);
    memory_.KeepClear(osc_->findChild<QWidget*>(QStringLiteral("iPlotX1")));
  }
  return *osc_;
}

void Forms::Open(main_window::OSC::Window window) {
  using W = main_window::OSC::Window;
  switch (window) {
    case W::kConsole: ShowWindow(flypid()); break;
    case W::kAbout: ShowWindow(about()); break;
    case W::kFlyAbout: ShowWindow(flyabout()); break;
    case W::kLinkStatus: ShowWindow(link_status()); break;
    case W::kPortSettings: ShowWindow(commset()); break;
    case W::kResolutions: {
      // The resolutions are read again at each opening, so the dialog starts from the station's
      // current values as decimal text.
      const station::Resolutions& r = station_.resolutions;
      dataview_set().view_set_init(QString::fromStdString(format::DecimalText(r.GYRO_Resolution)),
                                   QString::fromStdString(format::DecimalText(r.ACC_Resolution)));
      ShowWindow(dataview_set());
      break;
    }
    // The 3D window is opened through its own Open() rather than through ShowWindow.
    case W::k3D: big3D().Open(); break;
    case W::kCalibration: ShowWindow(dialog1()); break;
    case W::kOpticalFlow: ShowWindow(optical_flow()); break;
  }
}

// Each accessor's get() runs the slot's factory on the first call and returns the same window
// until the slot unloads it.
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
csvlog::PlaybackBar& Forms::replay_bar() {
  return replay_bar_.get();
}
settings::CommSet& Forms::commset() {
  return commset_.get();
}
settings::dataview_set& Forms::dataview_set() {
  return dataview_set_.get();
}
// find() only reports a window that exists now and never creates one, so it may return null.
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

void Forms::ConnectConsoleReports() {
  using station::LinkSession;
  LinkSession* s = &station_.session;
  // Every console frame goes through flypid(), so the first track, PID, GPS, target or status
  // frame creates the console window.
  QObject::connect(s, &LinkSession::trackFrame, s,
                   [this](const link::TrackReport& r) { flypid().Decode_Track(r); });
  QObject::connect(s, &LinkSession::pidFrame, s,
                   [this](const link::PidReport& r) { flypid().Decode_PID(r); });
  QObject::connect(s, &LinkSession::gpsFrame, s, [this](const link::GpsReport& r) {
    // The LED is toggled once per decoded frame, after the frame's values are in, so it flips at
    // the rate the frames arrive.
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

// The windows the sessions ask for: the record-kind chooser, and the bars of a CSV playback
// and of a raw replay, which come and go with them.
void Forms::ConnectSessions() {
  QObject* context = &station_.session;
  QObject::connect(&station_.csv, &session::CsvSession::kindWanted, context,
                   [this] { ShowWindow(savewacth()); });
  QObject::connect(&station_.player, &csvlog::CsvPlayer::runningChanged, context,
                   [this](bool running) {
                     // When a playback starts, the bar is shown and refreshed; when it stops,
                     // find() is used so that a bar never opened is not created just to be closed.
                     if (running) {
                       playback_bar().show();
                       playback_bar().Refresh();
                     } else if (csvlog::PlaybackBar* bar = playback_bar_.find()) {
                       bar->close();
                     }
                   });
  session::ReplaySession& replay = station_.replay;
  // A raw replay's line questions go through AskText, so they use the test hook when one is given
  // and the desktop dialog otherwise.
  replay.ask_line = [this](const QString& title, const QString& question, const QString& initial) {
    return AskText(title, question, initial);
  };
  QObject::connect(&replay, &session::ReplaySession::barWanted, context, [this] {
    ShowWindow(replay_bar());
    replay_bar().Refresh();
  });
  QObject::connect(&replay, &session::ReplaySession::barDone, context, [this] {
    // If no replay bar exists there is nothing to close, so none is made.
    if (csvlog::PlaybackBar* bar = replay_bar_.find()) bar->close();
  });
}

std::unique_ptr<csvlog::PlaybackBar> Forms::MakePlaybackBar() {
  csvlog::CsvPlayer* player = &station_.player;
  // The bar reads the player's state through this callback each time it refreshes, rather than
  // keeping a copy of it.
  auto bar = std::make_unique<csvlog::PlaybackBar>([player] { return player->State(); },
                                                   csvlog::CsvPlaybackOptions());
  using csvlog::CsvPlayer;
  using csvlog::PlaybackBar;
  QObject::connect(bar.get(), &PlaybackBar::pauseRequested, player, &CsvPlayer::Pause);
  QObject::connect(bar.get(), &PlaybackBar::speedChosen, player, &CsvPlayer::SetSpeed);
  QObject::connect(bar.get(), &PlaybackBar::jumpRequested, player, &CsvPlayer::JumpToRow);
  QObject::connect(bar.get(), &PlaybackBar::stepRequested, player, &CsvPlayer::StepRow);
  // Nothing could resume a playback paused once its bar is gone: closing the bar resumes it.
  QObject::connect(bar.get(), &PlaybackBar::closed, player, [player] {
    // Pause(false) is sent only when the playback is paused, so closing the bar of a running
    // playback leaves that playback alone.
    if (player->paused()) player->Pause(false);
  });
  return bar;
}

std::unique_ptr<csvlog::PlaybackBar> Forms::MakeReplayBar() {
  session::ReplaySession* replay = &station_.replay;
  auto bar = std::make_unique<csvlog::PlaybackBar>([replay] { return replay->State(); },
                                                   csvlog::ReplayPlaybackOptions());
  // The replay bar is the same class as the CSV bar, set apart by its replay options and this
  // title.
  bar->setWindowTitle(QStringLiteral("原始数据回放控制"));
  using csvlog::PlaybackBar;
  using session::ReplaySession;
  QObject::connect(bar.get(), &PlaybackBar::pauseRequested, replay, &ReplaySession::SetPaused);
  QObject::connect(bar.get(), &PlaybackBar::speedChosen, replay, &ReplaySession::SetSpeed);
  QObject::connect(bar.get(), &PlaybackBar::jumpRequested, replay, &ReplaySession::Seek);
  QObject::connect(bar.get(), &PlaybackBar::stepRequested, replay, &ReplaySession::Step);
  // Closing the bar ends the replay.
  QObject::connect(bar.get(), &QObject::destroyed, replay, &ReplaySession::End);
  return bar;
}

}  // namespace tarvel::app
