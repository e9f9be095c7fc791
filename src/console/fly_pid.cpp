// The console's load step, its commands to the board, the decoded frames it shows and its
// handlers. The controls and their places are in fly_pid_layout.cpp.

#include "console/fly_pid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "console/servo_mid_dialog.h"
#include "format/lenient_number.h"
#include "link/commands.h"
#include "link/frame_types.h"
#include "platform/serial_port.h"
#include "widgets/led_bar.h"
#include "widgets/number_texts.h"
#include "widgets/round_led.h"
#include "widgets/show_window.h"
#include "widgets/wave_plot.h"

namespace tarvel::console {
namespace {

constexpr float kLoadChannelValue = 1500.0f;
const char* const kLoopNames[FlyPID::kLoops] = {"横滚PID", "俯仰PID", "航向PID", "高度PID",
                                                "角度平衡PID"};
const char* const kBoxNames[3] = {"Pk", "Ik", "Dk"};

using widgets::Decimal;
using widgets::Fixed;

// The TYPE that feeds each of stale_groups_.
enum StaleGroup { kGpsGroup, kTargetGroup, kStatusGroup, kTrackGroup };
constexpr std::array<std::uint8_t, 4> kStaleGroupTypes = {link::kTypeGps, link::kTypeTarget,
                                                          link::kTypeStatus, link::kTypeTrack};

}  // namespace

FlyPID::FlyPID(station::Station& station, QSettings* view_memory,
               std::function<double()> plot_clock, QWidget* parent)
    : QWidget(parent), station_(station) {
  BuildControls(std::move(plot_clock));
  ConnectSignals();
  ConnectTuning();
  RememberView(view_memory);
  iPlotX1->SetSaveFileQuestion(station_.dialogs.Asker());
  // The read-outs go stale by the station's once-a-second look at the link.
  connect(&station_.ticker, &session::HealthTicker::checked, this, &FlyPID::JudgeStale);
  stale_groups_[kGpsGroup].Add({Label29, Label48, Label49, Label50, Label51, Label52});
  stale_groups_[kTargetGroup].Add({Label53, Label54, Label55, Label56, Label57, Label58});
  stale_groups_[kStatusGroup].Add({Label59, Label60, Label61, Label62, Label63, Label64});
  stale_groups_[kTrackGroup].Add({Label42, Label43, Label44});
}

void FlyPID::JudgeStale(const station::LinkHealthSnapshot& health) {
  for (std::size_t g = 0; g < kStaleGroupTypes.size(); ++g) {
    if (const station::TypeHealth* t = station::FindType(health, kStaleGroupTypes[g]))
      stale_groups_[g].Judge(t->stale, t->frames);
  }
}

FlyPID::~FlyPID() = default;

QString FlyPID::LoopName(int loop) {
  return loop >= 1 && loop <= kLoops ? QString::fromUtf8(kLoopNames[loop - 1]) : QString();
}

// The last loop chosen and the tracking plot's view choices, between runs.
void FlyPID::RememberView(QSettings* memory) {
  widgets::RememberPlotView(*iPlotX1, memory, QStringLiteral("console"));
  if (!memory) return;
  const QString key = QStringLiteral("console/loop");
  bool ok = false;
  const int loop = memory->value(key).toInt(&ok);
  if (ok && loop >= 0 && loop < Combo1->count()) first_loop_ = loop;
  connect(Combo1, &QComboBox::activated, this,
          [memory, key](int index) { memory->setValue(key, index); });
}

void FlyPID::EnsureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  station_.console_channels.inch.fill(kLoadChannelValue);
  station_.console_channels.outch.fill(kLoadChannelValue);
  // Selecting the first loop sends its select frame, as if the user had picked it; with the
  // port closed there is nothing to tell the board, and the user gave no command.
  Combo1->setCurrentIndex(first_loop_);
  steps_loop_ = first_loop_;
  if (station_.port.IsOpen()) Combo1_Click();
  Timer1.SetEnabled(true);
}

void FlyPID::showEvent(QShowEvent* event) {
  EnsureLoaded();
  Timer1_Tick();                   // the bars as they stand now, not as they stood when last shown
  if (!steps_shown_) ShowSteps();  // steps measured while hidden
  QWidget::showEvent(event);
}

// ---- Commands

void FlyPID::servo_mid() {
  station_.sender.SendLogged(link::ServoMidCommand(), QStringLiteral("记录舵机中立位"));
}

bool FlyPID::Send_readPID(std::uint8_t n) {
  return station_.sender.Send(link::ReadPidCommand(n));
}

void FlyPID::Send_seePID(std::uint8_t n) {
  station_.sender.Send(link::SelectPidCommand(n));
}

bool FlyPID::Send_writePID(std::uint8_t loop) {
  if (loop < 1 || loop > kLoops || !station_.sender.PortOpenForCommand()) return false;
  std::array<float, 3> gains{};
  for (int box = 0; box < 3; ++box) {
    const CheckedGain gain = CheckGain(loop, box);
    // A box read as 0 or an infinite gain would reach the flight controller as a real
    // command: the loop is refused whole.
    if (gain.problem == GainProblem::kNotANumber) {
      station_.log.Post(QStringLiteral("%1 的 %2 “%3” 不是数字，未发送")
                            .arg(LoopName(loop), BoxName(box), Box(loop, box)->text()));
      return false;
    }
    if (gain.problem == GainProblem::kOutOfRange) {
      station_.log.Post(LoopName(loop) + QStringLiteral(" 参数超出范围,未发送"));
      return false;
    }
    gains[static_cast<std::size_t>(box)] = gain.value;
  }
  return station_.sender.Send(link::WritePidCommand(loop, gains[0], gains[1], gains[2]));
}

QLineEdit* FlyPID::Box(int loop, int box) const {
  const LoopControls& c = Loop(loop);
  return std::array{c.p, c.i, c.d}[static_cast<std::size_t>(box)];
}

QString FlyPID::BoxName(int box) {
  return QLatin1String(kBoxNames[box]);
}

FlyPID::CheckedGain FlyPID::CheckGain(int loop, int box) const {
  const BoxGain& exact =
      box_gains_[static_cast<std::size_t>(loop - 1)][static_cast<std::size_t>(box)];
  const QString text = Box(loop, box)->text();
  if (exact.exact && text == exact.shown) {
    if (!std::isfinite(exact.value)) return {0, GainProblem::kOutOfRange};
    return {exact.value, GainProblem::kNone};
  }
  // Parsed leniently, "o.5" or an empty box would be a gain of 0.
  const std::string typed = text.toStdString();
  if (!format::IsNumber(typed)) return {0, GainProblem::kNotANumber};
  const std::optional<float> value = link::PidGainFromText(typed);
  if (!value) return {0, GainProblem::kOutOfRange};
  return {*value, GainProblem::kNone};
}

// ---- Decoded frames

void FlyPID::Decode_Track(const link::TrackReport& report) {
  EnsureLoaded();
  // Called while the frame's signals run: whether the samples stopped in between is known.
  if (station_.session.frame_after_gap()) {
    iPlotX1->BreakAll();
    steps_.Reset();  // a step is not measured across a gap
  }
  iPlotX1->AppendRow(0, {report.target, report.current, report.output});  // one time stamp
  // Stamped as the plot stamped the row, so the marks sit on the curves' steps.
  const double time = iPlotX1->newest_time();
  if (std::exchange(steps_settle_, false)) steps_from_ = time + kSelectSettleS;
  if (time >= steps_from_) {
    if (const auto step = steps_.Add(time, report.target, report.current)) StepReported(*step);
  }
  Label42->setText(QStringLiteral("目标值：") + Fixed(report.target, 2));
  Label43->setText(QStringLiteral("当前值：") + Fixed(report.current, 2));
  Label44->setText(QStringLiteral("控制量：") + Fixed(report.output, 2));
  stale_groups_[kTrackGroup].MarkFresh();
}

void FlyPID::Decode_PID(const link::PidReport& report) {
  if (report.loop < 1 || report.loop > kLoops) return;
  EnsureLoaded();
  const auto index = static_cast<std::size_t>(report.loop - 1);
  const std::array<float, 3> gains = {report.p, report.i, report.d};
  for (int box = 0; box < 3; ++box) {
    const QString shown = Fixed(gains[static_cast<std::size_t>(box)], 3);
    Box(report.loop, box)->setText(shown);
    box_gains_[index][static_cast<std::size_t>(box)] = {shown, gains[static_cast<std::size_t>(box)],
                                                        true};
    MarkGain(report.loop, box, false);
  }
  read_gains_[index] = gains;
  Loop(report.loop).write->setEnabled(true);
  if (read_all_loop_ == report.loop) {
    read_all_answered_[index] = true;
    ReadAllNext();
  }
}

void FlyPID::Decode_GPS(const link::GpsReport& report) {
  EnsureLoaded();
  Label29->setText(QStringLiteral("经度:") + Decimal(report.longitude) + QStringLiteral("度"));
  Label48->setText(QStringLiteral("纬度:") + Decimal(report.latitude) + QStringLiteral("度"));
  Label49->setText(QStringLiteral("高度:") + Fixed(report.altitude, 1) + QStringLiteral("米"));
  Label52->setText(QStringLiteral("锁定卫星:") + QString::number(report.satellites) +
                   QStringLiteral("颗"));
  Label50->setText(QStringLiteral("航向:") + Fixed(report.course, 1) + QStringLiteral("度"));
  Label51->setText(QStringLiteral("速度:") + Fixed(report.speed, 1) + QStringLiteral("m/s"));
  stale_groups_[kGpsGroup].MarkFresh();
}

void FlyPID::Decode_Target(const link::TargetReport& report) {
  EnsureLoaded();
  Label58->setText(QStringLiteral("经度:") + Decimal(report.longitude) + QStringLiteral("度"));
  Label57->setText(QStringLiteral("纬度:") + Decimal(report.latitude) + QStringLiteral("度"));
  Label56->setText(QStringLiteral("高度:") + Fixed(report.altitude, 1) + QStringLiteral("米"));
  Label53->setText(QStringLiteral("距离:") + Fixed(report.distance, 1) + QStringLiteral("米"));
  Label55->setText(QStringLiteral("X控制量:") + Fixed(report.x_output, 1) + QStringLiteral("度"));
  Label54->setText(QStringLiteral("Y控制量:") + Fixed(report.y_output, 1) + QStringLiteral("度"));
  stale_groups_[kTargetGroup].MarkFresh();
}

void FlyPID::Decode_Status(const link::StatusReport& report) {
  EnsureLoaded();
  switch (report.mode) {
    case 1: Label59->setText(QStringLiteral("手动模式")); break;
    case 2: Label59->setText(QStringLiteral("平衡模式")); break;
    case 3: Label59->setText(QStringLiteral("定点飞行")); break;
    case 4: Label59->setText(QStringLiteral("ESC校准")); break;
    default: break;  // an unknown mode keeps what the label showed
  }
  Label61->setText(QStringLiteral("电池电压:") + Fixed(report.battery, 1) + QStringLiteral("V"));
  Label60->setText(QStringLiteral("舵机电压:") + Fixed(report.servo_voltage, 1) +
                   QStringLiteral("V"));
  Label62->setText(QStringLiteral("错误代码:") + QString::number(report.error_code));
  Label64->setText(QStringLiteral("I2C错误次数:") + QString::number(report.i2c_errors) +
                   QStringLiteral("次"));
  Label63->setText(QStringLiteral("开机时间:") + QString::number(report.uptime) +
                   QStringLiteral("秒"));
  stale_groups_[kStatusGroup].MarkFresh();
}

void FlyPID::ToggleGpsLed() {
  EnsureLoaded();
  iLedRoundX1->Toggle();
}
void FlyPID::ToggleTargetLed() {
  EnsureLoaded();
  iLedRoundX2->Toggle();
}
void FlyPID::ToggleStatusLed() {
  EnsureLoaded();
  iLedRoundX3->Toggle();
}

// ---- Handlers

void FlyPID::Timer1_Tick() {
  const station::ConsoleChannels& channels = station_.console_channels;
  for (std::size_t ch = 0; ch < in_bars_.size(); ++ch) {
    in_bars_[ch]->SetPosition(channels.inch[ch]);
    in_values_[ch]->setText(Decimal(channels.inch[ch]));
  }
  for (std::size_t ch = 0; ch < out_bars_.size(); ++ch) {
    out_bars_[ch]->SetPosition(channels.outch[ch]);
    out_values_[ch]->setText(Decimal(channels.outch[ch]));
  }
}

void FlyPID::Combo1_Click() {
  // Another loop's samples are another signal: its steps are measured afresh.
  if (Combo1->currentIndex() != steps_loop_) {
    RestartSteps();
    steps_settle_ = true;
  }
  // Index -1 (nothing selected) selects "loop 0", as the board's tools always have.
  Send_seePID(static_cast<std::uint8_t>(Combo1->currentIndex() + 1));
}

void FlyPID::ReadButton_Click(int loop) {
  Send_readPID(static_cast<std::uint8_t>(loop));
}

void FlyPID::WriteButton_Click(int loop) {
  Send_writePID(static_cast<std::uint8_t>(loop));
}

void FlyPID::Command12_Click() {
  if (!servo_dialog) servo_dialog = new servomid([this] { servo_mid(); }, this);
  widgets::ShowWindow(*servo_dialog);
}

void FlyPID::Command7_Click() {
  iPlotX1->FollowNewest();
}

void FlyPID::Check2_Click() {
  iPlotX1->SetChannelVisible(2, Check2->isChecked());
}

void FlyPID::ConnectSignals() {
  connect(iPlotX1, &widgets::WavePlot::message, this,
          [this](const QString& line) { station_.log.Post(line); });
  // The console loads hidden with the first flight-controller frame and may stay hidden for the
  // whole run: its bars and labels are updated only while someone can see them.
  connect(&Timer1, &platform::Timer::tick, this, [this] {
    if (isVisible()) Timer1_Tick();
  });
  // activated: the user picked an item (also the one already selected), or confirmed an exactly
  // typed item name, which the combo box itself turns into that item. Typing alone is not.
  connect(Combo1, &QComboBox::activated, this, &FlyPID::Combo1_Click);
  for (int loop = 1; loop <= kLoops; ++loop) {
    connect(Loop(loop).read, &QPushButton::clicked, this, [this, loop] { ReadButton_Click(loop); });
    connect(Loop(loop).write, &QPushButton::clicked, this,
            [this, loop] { WriteButton_Click(loop); });
    for (int box = 0; box < 3; ++box) {
      connect(Box(loop, box), &QLineEdit::textEdited, this,
              [this, loop, box] { GainEdited(loop, box); });
    }
  }
  connect(Command12, &QPushButton::clicked, this, &FlyPID::Command12_Click);
  connect(Command7, &QPushButton::clicked, this, &FlyPID::Command7_Click);
  connect(Check2, &QCheckBox::clicked, this, &FlyPID::Check2_Click);
}

}  // namespace tarvel::console
