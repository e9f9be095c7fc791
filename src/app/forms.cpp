#include "app/forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QInputDialog>
#include <array>
#include <fstream>

#include "big3d/big3d.h"
#include "calib/dialog1.h"
#include "calib/hmc5883_calib.h"
#include "capture/capture_file.h"
#include "fileio/file_io.h"
#include "console/fly_pid.h"
#include "format/number_text.h"
#include "log/playback_bar.h"
#include "log/savewacth.h"
#include "main/osc.h"
#include "platform/file_reason.h"
#include "platform/replay_serial_port.h"
#include "platform/serial_port.h"
#include "settings/comm_set.h"
#include "settings/dataview_set.h"
#include "settings/program_places.h"
#include "widgets/show_window.h"
#include "widgets/wave_plot.h"
#include "windows/about_windows.h"
#include "windows/link_status.h"
#include "windows/optical_flow.h"

namespace tarvel::app {

using widgets::ShowWindow;

Forms::Forms(platform::SerialPort& port, std::filesystem::path ini_path,
             station::LinkSession::Clock clock, Services services)
    : own_devices_(services.devices ? nullptr : std::make_unique<platform::SystemDeviceList>()),
      devices_(services.devices ? services.devices : own_devices_.get()),
      station_(port, std::move(clock), devices_),
      own_files_(services.files ? nullptr : std::make_unique<platform::DialogFileChooser>()),
      files_(services.files ? services.files : own_files_.get()),
      own_confirm_(services.confirm ? nullptr : std::make_unique<platform::DialogConfirmBox>()),
      confirm_(services.confirm ? services.confirm : own_confirm_.get()),
      own_pointer_(services.pointer ? nullptr : std::make_unique<platform::DesktopPointer>()),
      pointer_(services.pointer ? services.pointer : own_pointer_.get()),
      ini_path_(std::move(ini_path)),
      model_file_(std::move(services.model_file)),
      replay_(services.replay),
      use_replay_(std::move(services.use_replay)),
      ask_text_(std::move(services.ask_text)),
      memory_(services.user_settings),
      about_([this] { return Remembered(std::make_unique<windows::about>(), "about"); }),
      flyabout_([this] { return Remembered(std::make_unique<windows::flyabout>(), "flyabout"); }),
      flypid_([this] {
        auto console = Remembered(
            std::make_unique<console::FlyPID>(station_, std::function<double()>(), files_),
            "console");
        // The gain set's note through the same question as the rest of the program, when one
        // is given (tests); an empty answer is an empty note, not a cancel.
        if (ask_text_) {
          console->ask_note = [this](const QString& title, const QString& question) {
            return std::optional<QString>(ask_text_(title, question, QString()));
          };
        }
        console->iPlotX1->SetSaveFileQuestion([this](const widgets::SaveFileQuestion& q) {
          return files_->SaveFileName(
              {q.title, settings::FileDialogFolder(), q.default_suffix, q.filter});
        });
        RememberConsoleView(*console);
        return console;
      }),
      link_status_([this] {
        return Remembered(std::make_unique<windows::LinkStatus>(
                              station_.health, [this] { return station_.session.Now(); },
                              [this] { return station_.port.LineInUse(); }),
                          "link_status");
      }),
      savewacth_([this] {
        return Remembered(std::make_unique<csvlog::savewacth>([this](int kind) {
                            station_.recorder.writewath = static_cast<std::int16_t>(kind);
                            osc().savefi();
                          }),
                          "record_kind");
      }),
      playback_bar_([this] { return Remembered(MakePlaybackBar(), "playback"); }),
      replay_bar_([this] { return Remembered(MakeReplayBar(), "replay"); }),
      commset_(
          [this] {
            return Remembered(std::make_unique<settings::CommSet>(station_, *devices_, ini_path_),
                              "port_settings");
          }),
      dataview_set_(
          [this] {
            return Remembered(std::make_unique<settings::dataview_set>(station_, ini_path_),
                              "resolutions");
          }),
      big3D_([this] {
        if (model_file_.empty())
          model_file_ = big3d::ModelFile(
              std::filesystem::path(QCoreApplication::applicationDirPath().toStdU16String()),
              TARVEL_DATA_DIR);
        return Remembered(std::make_unique<big3d::big3D>(station_, model_file_), "3d");
      }),
      dialog1_([this] {
        return Remembered(std::make_unique<calib::Dialog1>([this] { StartCalibration(); }),
                          "calibration_start");
      }),
      calibration_(
          [this] {
            return Remembered(
                std::make_unique<calib::hmc5883_calib>(station_, *files_, *confirm_),
                "calibration");
          }),
      optical_flow_([this] {
        return Remembered(std::make_unique<windows::Optical_Flow>(*pointer_), "optical_flow");
      }) {
  ConnectConsoleReports();
  ConnectReplay();
  // The playback bar comes with a CSV playback and goes with it.
  QObject::connect(&station_.player, &csvlog::CsvPlayer::runningChanged, &station_.session,
                   [this](bool running) {
                     if (running) {
                       playback_bar().show();
                       playback_bar().Refresh();
                     } else if (csvlog::PlaybackBar* bar = playback_bar_.find()) {
                       bar->close();
                     }
                   });
  // Every optical-flow sample goes to its window, made (hidden) for it if need be.
  QObject::connect(&station_.session, &station::LinkSession::flowFrame, &station_.session,
                   [this](const link::FlowReport& r) { optical_flow().Decode_Flow(r); });
}

// The windows go first (the slots, then the main window), the station they share last.
Forms::~Forms() {
  memory_.StoreOpenWindows();
}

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
    osc_->show_big3D = [this] { big3D().Open(); };
    osc_->open_replay = [this] { OpenReplay(); };
    osc_->show_calibration = [this] { ShowWindow(dialog1()); };
    osc_->show_optical_flow = [this] { ShowWindow(optical_flow()); };
    memory_.TrackMain(*osc_);
    RememberMainView();
    // The console's read-outs go stale by the main window's once-a-second look at the link.
    QObject::connect(osc_.get(), &main_window::OSC::linkHealthChecked, &station_.session,
                     [this](const station::LinkHealthSnapshot& health) {
                       if (console::FlyPID* fly = flypid_.find()) fly->JudgeStale(health);
                     });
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
  csvlog::CsvPlayer* player = &station_.player;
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
    if (player->paused()) player->Pause(false);
  });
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

// ---------------------------------------------------------------- raw replays

void Forms::ConnectReplay() {
  if (!replay_) return;
  using platform::ReplaySerialPort;
  station_.FollowReplay(*replay_);
  QObject::connect(replay_, &ReplaySerialPort::commandRefused, &station_.session,
                   [this] { station_.log.Post(QStringLiteral("正在回放原始数据，命令不会发送。")); });
  QObject::connect(replay_, &ReplaySerialPort::finishedPlaying, &station_.session,
                   [this] { station_.log.Post(QStringLiteral("原始数据回放完毕")); });
}

void Forms::OpenReplay() {
  if (!replay_ || !use_replay_) {
    station_.log.Post(QStringLiteral("本程序不能回放原始数据"));
    return;
  }
  const QString file =
      files_->OpenFileName({QStringLiteral("回放原始数据"), settings::FileDialogFolder(), QString(),
                            QStringLiteral("原始数据 (*.tcap);;所有文件 (*)")});
  if (!file.isEmpty()) OpenReplayFile(file);
}

void Forms::OpenReplayFile(const QString& file) {
  main_window::OSC& w = osc();
  if (!replay_ || !use_replay_) {
    station_.log.Post(QStringLiteral("本程序不能回放原始数据"));
    return;
  }
  const std::filesystem::path path(file.toStdU16String());
  std::optional<serial::LineSettings> raw_line;
  std::uint8_t head[8] = {};
  std::size_t head_size = 0;
  std::string reason;
  // Never a named pipe or a device: opening one for reading could wait for ever.
  std::FILE* in = fileio::OpenForReading(path, &reason);
  if (!in && reason == fileio::kNotARegularFile) {
    station_.log.Post(QStringLiteral("回放原始数据失败: ") + file + QStringLiteral(" 原因: ") +
                      platform::FileReasonText(reason));
    return;
  }
  const bool readable = in != nullptr;
  if (readable) {
    head_size = std::fread(head, 1, sizeof head, in);
    std::fclose(in);
  }
  // A file that cannot be read goes straight to the loader, which gives the system's reason;
  // asking for the line of bytes nobody can read would make no sense.
  if (readable && !capture::IsCapture(std::span(head, head_size))) {
    const QString title = QStringLiteral("回放原始字节");
    const QString question = QStringLiteral(
        "这个文件不是原始数据记录(.tcap)，将按原始字节回放。"
        "请输入它的线路设置 (波特率,校验,数据位,停止位):");
    const QString initial = QStringLiteral("115200,n,8,1");
    const QString text =
        ask_text_ ? ask_text_(title, question, initial)
                  : QInputDialog::getText(&w, title, question, QLineEdit::Normal, initial);
    if (text.isEmpty()) return;
    raw_line = serial::LineSettings::FromText(text.toStdString());
    if (!raw_line) {
      station_.log.Post(QStringLiteral("线路设置无效: ") + text);
      return;
    }
  }
  if (!replay_->Load(path, raw_line, &reason)) {
    // The reader's own reasons in the user's words; the system's come so already (UTF-8).
    const QString why = reason == capture::kNotACapture ? QStringLiteral("不是原始数据记录文件")
                        : reason == capture::kHeaderDamaged
                            ? QStringLiteral("原始数据记录的文件头已损坏")
                            : platform::FileReasonText(reason);
    station_.log.Post(QStringLiteral("回放原始数据失败: ") + file + QStringLiteral(" 原因: ") + why);
    return;
  }
  w.ClosePort();
  use_replay_(true);
  replaying_ = true;
  station_.log.Post(QStringLiteral("回放原始数据: ") + file);
  if (const auto cut = replay_->truncated()) {
    station_.log.Post(
        QStringLiteral("原始数据记录在第 %1 字节处损坏或中断（应到第 %2 字节），只能回放前 %3 s")
            .arg(cut->records_end)
            .arg(cut->records_limit)
            .arg(static_cast<double>(cut->readable_ns) / 1e9, 0, 'f', 3));
  }
  if (const auto damaged = replay_->times_damaged_at()) {
    station_.log.Post(
        QStringLiteral("原始数据中 %1 s 处的记录时间已损坏，此后时间不合理的记录紧接前一条回放")
            .arg(static_cast<double>(*damaged) / 1e9, 0, 'f', 3));
  }
  w.OpenPort();
  ShowWindow(replay_bar());
}

csvlog::PlaybackBar& Forms::replay_bar() {
  return replay_bar_.get();
}

// Closing the replay's bar ends the replay: the station goes back to its own port, closed.
void Forms::EndReplay() {
  if (!replaying_) return;
  replaying_ = false;
  if (station_.port.IsOpen()) station_.session.ClosePort();
  use_replay_(false);
  replay_->Unload();
  station_.log.Post(QStringLiteral("原始数据回放结束"));
}

std::unique_ptr<csvlog::PlaybackBar> Forms::MakeReplayBar() {
  csvlog::PlaybackBarOptions options;
  for (const double speed : {0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0})
    options.speeds.emplace_back(QString::number(speed) + QStringLiteral("×"), speed);
  options.speeds.emplace_back(QStringLiteral("尽快"), 0.0);
  options.step_back = QStringLiteral("上一帧");
  options.step_next = QStringLiteral("下一帧");
  options.first = 0;
  auto bar = std::make_unique<csvlog::PlaybackBar>(
      [this] {
        csvlog::PlaybackState s;
        const platform::ReplaySerialPort& r = *replay_;
        s.active = r.loaded();
        s.file = QString::fromStdU16String(r.file().u16string());
        // The slider's end is the last record: its time rounded up (a seek past it stops there).
        s.reach = (r.duration_ns() + 999'999) / 1'000'000;
        s.position = r.position_ns() >= r.duration_ns() ? s.reach : r.position_ns() / 1'000'000;
        s.where = QStringLiteral("%1 s / %2 s")
                      .arg(s.position / 1000.0, 0, 'f', 1)
                      .arg(s.reach / 1000.0, 0, 'f', 1);
        if (r.finished()) s.where += QStringLiteral("（已结束）");
        s.paused = r.paused();
        s.speed = r.speed();
        return s;
      },
      options);
  bar->setWindowTitle(QStringLiteral("原始数据回放控制"));
  using csvlog::PlaybackBar;
  platform::ReplaySerialPort* r = replay_;
  QObject::connect(bar.get(), &PlaybackBar::pauseRequested, r,
                   &platform::ReplaySerialPort::SetPaused);
  QObject::connect(bar.get(), &PlaybackBar::speedChosen, r, &platform::ReplaySerialPort::SetSpeed);
  QObject::connect(bar.get(), &PlaybackBar::jumpRequested, r,
                   [r](qint64 ms) { r->SeekTime(ms * 1'000'000); });
  QObject::connect(bar.get(), &PlaybackBar::stepRequested, r,
                   [r](int direction) { r->StepFrame(direction); });
  QObject::connect(bar.get(), &QObject::destroyed, &station_.session, [this] { EndReplay(); });
  return bar;
}

}  // namespace tarvel::app

namespace tarvel::app {

void Forms::RememberPlotView(widgets::WavePlot& plot, const QString& group) {
  const QString time_axis = group + QStringLiteral("/time_axis");
  const QString cursor = group + QStringLiteral("/cursor");
  plot.SetTimeAxisShown(memory_.Value(time_axis, plot.time_axis_shown()).toBool());
  plot.SetCursorEnabled(memory_.Value(cursor, plot.cursor_enabled()).toBool());
  QObject::connect(&plot, &widgets::WavePlot::viewOptionsChanged, &plot,
                   [this, &plot, time_axis, cursor] {
                     memory_.SetValue(time_axis, plot.time_axis_shown());
                     memory_.SetValue(cursor, plot.cursor_enabled());
                   });
}

void Forms::RememberMainView() {
  RememberPlotView(*osc_->iPlotX1, QStringLiteral("plot"));
  // The start-up step sets the attenuations and check boxes as the board's tools always have;
  // the user's last choices are put back after it.
  osc_->after_startup = [this] {
    main_window::OSC& w = *osc_;
    const std::array<QComboBox*, 4> combos = {w.Combo1, w.Combo2, w.Combo3, w.Combo4};
    const std::array<QCheckBox*, 4> checks = {w.Check1, w.Check2, w.Check3, w.Check4};
    for (int g = 0; g < 4; ++g) {
      const QString attenuation = QStringLiteral("main/attenuation%1").arg(g + 1);
      const QString shown = QStringLiteral("main/show%1").arg(g + 1);
      bool ok = false;
      const int index = memory_.Value(attenuation).toInt(&ok);
      if (ok && index >= 0 && index < combos[g]->count()) combos[g]->setCurrentIndex(index);
      checks[g]->setChecked(memory_.Value(shown, true).toBool());
      w.Check_Click(g);
      // The user's own changes only: the start-up's defaults are not a choice.
      QObject::connect(combos[g], &QComboBox::activated, &w,
                       [this, attenuation](int i) { memory_.SetValue(attenuation, i); });
      QObject::connect(checks[g], &QCheckBox::clicked, &w,
                       [this, shown](bool on) { memory_.SetValue(shown, on); });
    }
  };
}

void Forms::RememberConsoleView(console::FlyPID& console) {
  RememberPlotView(*console.iPlotX1, QStringLiteral("console"));
  bool ok = false;
  const int loop = memory_.Value(QStringLiteral("console/loop")).toInt(&ok);
  if (ok) console.SetFirstLoop(loop);
  QObject::connect(console.Combo1, &QComboBox::activated, &console,
                   [this](int index) { memory_.SetValue(QStringLiteral("console/loop"), index); });
}

}  // namespace tarvel::app
