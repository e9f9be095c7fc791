#include "console/tracking_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <cstdint>
#include <utility>

#include "console/console_parts.h"
#include "console/gain_link.h"
#include "link/commands.h"
#include "link/frame_types.h"
#include "platform/serial_port.h"
#include "session/health_ticker.h"
#include "station/station.h"
#include "widgets/number_texts.h"
#include "widgets/panel_parts.h"
#include "widgets/wave_plot.h"

namespace tarvel::console {
namespace {

widgets::WavePlotOptions TrackPlotOptions(std::function<double()> clock) {
  widgets::WavePlotOptions o;
  o.channels = {{QStringLiteral("Target"), QColor(255, 64, 64)},
                {QStringLiteral("Current"), QColor(0, 200, 0)},
                {QStringLiteral("PID"), QColor(255, 215, 0), true}};  // on the right axis
  o.title = QStringLiteral("PID");
  o.clock = std::move(clock);
  return o;
}

constexpr int kOutputChannel = 2;
constexpr int kTrackedLoops = 4;  // the board tracks roll, pitch, yaw and altitude

}  // namespace

TrackingPanel::TrackingPanel(station::Station& station, std::function<double()> plot_clock,
                             QWidget* parent)
    : QWidget(parent), station_(station) {
  Build(std::move(plot_clock));
  iPlotX1->SetSaveFileQuestion(station_.dialogs.Asker());
  connect(iPlotX1, &widgets::WavePlot::message, this,
          [this](const QString& line) { station_.log.Post(line); });
  // activated: the user picked an item (also the one already selected), or confirmed an
  // exactly typed item name, which the combo box itself turns into that item. Typing alone is
  // not.
  connect(Combo1, &QComboBox::activated, this, &TrackingPanel::Pick);
  connect(Command7, &QPushButton::clicked, iPlotX1, &widgets::WavePlot::FollowNewest);
  connect(Check2, &QCheckBox::toggled, this,
          [this](bool on) { iPlotX1->SetChannelVisible(kOutputChannel, on); });
  stale_.Add({Label42, Label43, Label44});
  session::GreyWhenStale(stale_, station_.ticker, link::kTypeTrack, this);
}

void TrackingPanel::Build(std::function<double()> plot_clock) {
  // The controls in a column left of the plot: the plot's row is the console's only one that
  // grows, and a row of controls above it would cost every window that height.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kGap);
  auto* controls = new QVBoxLayout;
  controls->setSpacing(6);
  row->addLayout(controls);

  Combo1 = new QComboBox(this);
  Combo1->setMinimumWidth(150);
  Combo1->setEditable(true);
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  for (int loop = 1; loop <= kTrackedLoops; ++loop)
    Combo1->addItem(LoopName(loop));
  Combo1->setCurrentIndex(-1);
  Combo1->setEditText(QStringLiteral("PID"));
  Check1 = new QCheckBox(QStringLiteral("跟踪PID"), this);
  Check1->setChecked(true);
  Label42 = MakeLabel(this, QStringLiteral("目标值："));
  Label43 = MakeLabel(this, QStringLiteral("当前值："));
  Label44 = MakeLabel(this, QStringLiteral("控制量："));
  for (QLabel* l : {Label42, Label43, Label44}) {
    QFont f = l->font();
    f.setPointSize(11);
    l->setFont(f);
    widgets::FixReadoutSize(*l, 150, 24);
  }
  Check2 = new QCheckBox(this);
  Check2->setChecked(true);
  Check2->setToolTip(QStringLiteral("显示控制量曲线（右侧坐标轴）"));
  auto* output = new QHBoxLayout;  // the box beside its read-out
  output->setSpacing(2);
  output->addWidget(Check2);
  output->addWidget(Label44);
  Command7 = MakeButton(this, QStringLiteral("跟踪最新"), 100);
  Command7->setMaximumWidth(QWIDGETSIZE_MAX);  // as wide as the column
  Command7->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  controls->addWidget(Combo1);
  controls->addWidget(Check1);
  controls->addWidget(Label42);
  controls->addWidget(Label43);
  controls->addLayout(output);
  controls->addWidget(Command7);
  controls->addStretch(1);

  // The plot takes what width and height the frames leave and gives up height first: its
  // design height is what the panel asks for, its least size what it needs.
  iPlotX1 = new widgets::WavePlot(TrackPlotOptions(std::move(plot_clock)), this);
  iPlotX1->setMinimumSize(320, 150);
  row->addWidget(iPlotX1, 1);
  row->addSpacerItem(new QSpacerItem(0, 246, QSizePolicy::Fixed, QSizePolicy::Preferred));

  widgets::Name({{Combo1, "Combo1"},
                 {Check1, "Check1"},
                 {Label42, "Label42"},
                 {Label43, "Label43"},
                 {Check2, "Check2"},
                 {Label44, "Label44"},
                 {Command7, "Command7"},
                 {iPlotX1, "iPlotX1"}});
}

void TrackingPanel::RememberView(QSettings* memory) {
  widgets::RememberPlotView(*iPlotX1, memory, QStringLiteral("console"));
  if (!memory) return;
  const QString loop_key = QStringLiteral("console/loop");
  bool ok = false;
  const int index = memory->value(loop_key).toInt(&ok);
  if (ok && index >= 0 && index < Combo1->count()) first_loop_ = index;
  connect(Combo1, &QComboBox::activated, this,
          [memory, loop_key](int i) { memory->setValue(loop_key, i); });
  const QString output_key = QStringLiteral("console/output_shown");
  Check2->setChecked(memory->value(output_key, true).toBool());
  connect(Check2, &QCheckBox::toggled, this,
          [memory, output_key](bool on) { memory->setValue(output_key, on); });
}

void TrackingPanel::Start() {
  // Selecting the first loop sends its select frame, as if the user had picked it; with the
  // port closed there is nothing to tell the board, and the user gave no command.
  Combo1->setCurrentIndex(first_loop_);
  if (station_.port.IsOpen()) Pick();
}

int TrackingPanel::loop() const {
  return Combo1->currentIndex() + 1;
}

void TrackingPanel::Pick() {
  // Index -1 (nothing selected) selects "loop 0", as the board's tools always have.
  station_.sender.Send(link::SelectPidCommand(static_cast<std::uint8_t>(loop())));
  emit loopPicked(loop());
}

TrackingPanel::Stamp TrackingPanel::Add(const link::TrackReport& report) {
  // Called while the frame's signals run: whether the samples stopped in between is known.
  const bool after_gap = station_.session.frame_after_gap();
  if (after_gap) iPlotX1->BreakAll();
  iPlotX1->AppendRow(0, {report.target, report.current, report.output});  // one time stamp
  Label42->setText(QStringLiteral("目标值：") + widgets::Fixed(report.target, 2));
  Label43->setText(QStringLiteral("当前值：") + widgets::Fixed(report.current, 2));
  Label44->setText(QStringLiteral("控制量：") + widgets::Fixed(report.output, 2));
  stale_.MarkFresh();
  return {iPlotX1->newest_time(), after_gap};
}

void TrackingPanel::MarkStep(double time) {
  iPlotX1->AddMark(time);
}

void TrackingPanel::MarkChange(const QString& label) {
  iPlotX1->AddMark(iPlotX1->newest_time(), widgets::MarkKind::kChange, label);
}

}  // namespace tarvel::console
