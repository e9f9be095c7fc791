// The console arranges its panels: at its size hint, PWM bars, GPS, target and status in a
// row; the five loops and the all-loop buttons below; the tracking plot and the step figures
// with the tuning log at the foot. A larger window gives its room to the plot and widens the
// frames alike; a smaller one takes it from the plot first, then lets the rows wrap
// (ReflowRow), so a laptop at 150 % sees the whole console without a scroll bar.

#include "console/fly_pid.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

#include "console/console_parts.h"
#include "console/flight_info_panel.h"
#include "console/gain_link.h"
#include "console/loop_gains_panel.h"
#include "console/pwm_panel.h"
#include "console/step_panel.h"
#include "console/tracking_panel.h"
#include "link/frame_types.h"
#include "platform/confirm_box.h"
#include "station/maker_addresses.h"
#include "station/station.h"
#include "widgets/reflow_row.h"
#include "widgets/scrolling_canvas.h"

namespace tarvel::console {
FlyPID::FlyPID(station::Station& station, QSettings* view_memory,
               std::function<double()> plot_clock, ConsoleQuestions questions, QWidget* parent)
    : QWidget(parent),
      station_(station),
      own_confirm_(questions.confirm ? nullptr
                                     : std::make_unique<platform::DialogConfirmBox>(this)),
      gains_(new GainLink(station, questions.confirm ? *questions.confirm : *own_confirm_, this)),
      pwm_(new PwmPanel(station, this)),
      info_(new FlightInfoPanel(station, this)),
      loops_(new LoopGainsPanel(station, *gains_, this)),
      rounds_(new GainRoundsPanel(station, *gains_,
                                  questions.confirm ? *questions.confirm : *own_confirm_,
                                  std::move(questions.note), this)),
      tracking_(new TrackingPanel(station, std::move(plot_clock), this)),
      steps_(new StepPanel(station, *gains_, this)) {
  gains_->setObjectName(QStringLiteral("gains"));
  Arrange();
  Bind();
  tracking_->RememberView(view_memory);
}

FlyPID::~FlyPID() = default;

void FlyPID::Arrange() {
  setWindowTitle(QStringLiteral("飞控界面 ") + QLatin1String(station::kShopAddress));
  auto* surface = new QWidget;
  auto* rows = new QVBoxLayout(surface);
  rows->setContentsMargins(10, kGap, 10, kGap);
  rows->setSpacing(kGap);
  auto* upper = new widgets::ReflowRow(nullptr, kGap);
  upper->addWidget(pwm_, 14);
  upper->addWidget(info_, 9);
  auto* middle = new widgets::ReflowRow(nullptr, kGap);
  middle->addWidget(loops_, 5);
  middle->addWidget(rounds_, 0);
  auto* lower = new QHBoxLayout;
  lower->setSpacing(kGap);
  lower->addWidget(tracking_, 1);
  lower->addWidget(steps_);
  rows->addLayout(upper);
  rows->addLayout(middle);
  rows->addLayout(lower, 1);  // the plot's row takes what height the frames leave
  auto* window_box = new QVBoxLayout(this);
  window_box->setContentsMargins(0, 0, 0, 0);
  window_box->addWidget(widgets::ScrollingCanvas(surface, this));
  resize(sizeHint());
}

void FlyPID::Bind() {
  connect(tracking_, &TrackingPanel::loopPicked, this,
          [this](int loop) { steps_->Restart(loop, true); });
  connect(steps_, &StepPanel::stepFound, tracking_, &TrackingPanel::MarkStep);
  // A replay moved back: the steps measured further on are not the ones to come.
  connect(&station_.session, &station::LinkSession::rewound, this,
          [this] { steps_->Restart(tracking_->loop(), false); });
  connect(gains_, &GainLink::written, this,
          [this](int loop, const std::optional<tuning::LoopGains>& before,
                 const tuning::LoopGains& after) {
            steps_->AddWrite(loop, before, after);
            tracking_->MarkChange(loop == tracking_->loop()
                                      ? QStringLiteral("写入")
                                      : LoopName(loop) + QStringLiteral(" 写入"));
          });
}

void FlyPID::EnsureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  pwm_->Start();
  tracking_->Start();
  steps_->Restart(tracking_->loop(), false);
}

void FlyPID::showEvent(QShowEvent* event) {
  EnsureLoaded();
  pwm_->Refresh();  // the bars as they stand now, not as they stood when last shown
  QWidget::showEvent(event);
}

void FlyPID::Decode_Track(const link::TrackReport& report) {
  EnsureLoaded();
  const TrackingPanel::Stamp stamp = tracking_->Add(report);
  // Stamped as the plot stamped the row, so the marks sit on the curves' steps.
  steps_->Add(stamp.time, stamp.after_gap, report.target, report.current);
}

void FlyPID::Decode_PID(const link::PidReport& report) {
  if (report.loop < 1 || report.loop > GainLink::kLoops) return;
  EnsureLoaded();
  gains_->OnPid(report);
}

void FlyPID::Decode_GPS(const link::GpsReport& report) {
  EnsureLoaded();
  info_->Show(report);
}

void FlyPID::Decode_Target(const link::TargetReport& report) {
  EnsureLoaded();
  info_->Show(report);
}

void FlyPID::Decode_Status(const link::StatusReport& report) {
  EnsureLoaded();
  info_->Show(report);
}

void FlyPID::ToggleGpsLed() {
  EnsureLoaded();
  info_->Toggle(link::kTypeGps);
}

void FlyPID::ToggleTargetLed() {
  EnsureLoaded();
  info_->Toggle(link::kTypeTarget);
}

void FlyPID::ToggleStatusLed() {
  EnsureLoaded();
  info_->Toggle(link::kTypeStatus);
}

const tuning::StepAnalyzer& FlyPID::step_analyzer() const {
  return steps_->analyzer();
}

}  // namespace tarvel::console
