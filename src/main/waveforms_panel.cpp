#include "main/waveforms_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "station/station.h"
#include "widgets/panel_parts.h"
#include "widgets/readout_label.h"
#include "widgets/reflow_row.h"
#include "widgets/still_drawing.h"
#include "widgets/wave_plot.h"

namespace tarvel::main_window {
namespace {

// The twelve waveforms: titles and colours of channels 0..11.
widgets::WavePlotOptions PlotOptions(std::function<double()> clock) {
  widgets::WavePlotOptions o;
  // The units the read-outs give: the angles in degrees, the sensors in the counts the board
  // sends (the raw read-outs; "LSB" as in the CSV log's resolution line).
  const QString degrees = QStringLiteral("°");
  const QString counts = QStringLiteral("LSB");
  o.channels = {
      {"YAW", QColor(255, 64, 64), false, degrees}, {"Roll", QColor(255, 215, 0), false, degrees},
      {"Pitch", QColor(0, 0, 255), false, degrees}, {"Ax", QColor(139, 69, 19), false, counts},
      {"Ay", QColor(255, 0, 255), false, counts},   {"Az", QColor(72, 118, 255), false, counts},
      {"Gx", QColor(151, 255, 255), false, counts}, {"Gy", QColor(255, 255, 255), false, counts},
      {"Gz", QColor(0, 238, 0), false, counts},     {"hx", QColor(245, 204, 176), false, counts},
      {"hy", QColor(155, 88, 255), false, counts},  {"hz", QColor(153, 240, 50), false, counts}};
  o.time_span_s = 8.64;
  o.retention_s = 600;
  o.clock = std::move(clock);
  return o;
}

// Holds the plot, which gives way first when room is short: it asks for no more than its least
// size, so the window's preferred height (and the scroll area's judgement whether to scroll)
// counts the plot at that, and takes whatever room is left.
class GivesWay final : public QWidget {
 public:
  GivesWay(QWidget* content, QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  QSize sizeHint() const override { return minimumSizeHint(); }
};

constexpr const char* kGroups[] = {"姿态", "加速度", "陀螺仪", "磁力计"};
constexpr const char* kAttenuations[] = {"1", "1/2", "1/5", "1/10", "1/20", "1/50", "1/100"};

}  // namespace

WaveformsPanel::WaveformsPanel(station::Station& station, QSettings* view_memory,
                               std::function<double()> plot_clock, QWidget* parent)
    : QWidget(parent), station_(station), view_memory_(view_memory) {
  widgets::MarkPaintsNothing(*this);  // the read-outs on it paint what lies behind them
  Build(std::move(plot_clock));
  const char* const combo_names[] = {"Combo1", "Combo2", "Combo3", "Combo4"};
  const char* const check_names[] = {"Check1", "Check2", "Check3", "Check4"};
  for (int g = 0; g < 4; ++g) {
    group_combos_[g]->setObjectName(QLatin1String(combo_names[g]));
    group_checks_[g]->setObjectName(QLatin1String(check_names[g]));
    connect(group_checks_[g], &QCheckBox::clicked, this, [this, g] { ShowGroup(g); });
    connect(group_combos_[g], &QComboBox::currentIndexChanged, this, [this, g] { ScaleGroup(g); });
  }
  widgets::Name({{Command6, "Command6"},
                 {plot_print_button, "plot_print_button"},
                 {Label26, "Label26"},
                 {Label22, "Label22"},
                 {Label4, "Label4"},
                 {iPlotX1, "iPlotX1"},
                 {&Timer1, "Timer1"}});
  connect(&Timer1, &platform::Timer::tick, this, &WaveformsPanel::Timer1_Tick);
  connect(Command6, &QPushButton::clicked, iPlotX1, &widgets::WavePlot::FollowNewest);
  connect(plot_print_button, &QPushButton::clicked, iPlotX1, &widgets::WavePlot::ShowPrintPreview);
  connect(iPlotX1, &widgets::WavePlot::message, &station_.log, &station::MessageLog::Post);
  iPlotX1->SetSaveFileQuestion(station_.dialogs.Asker());
  widgets::RememberPlotView(*iPlotX1, view_memory_, QStringLiteral("plot"));
}

void WaveformsPanel::Build(std::function<double()> plot_clock) {
  // Above the plot: its buttons, the frame rate and the hint, which wraps in a narrow window.
  Command6 = new QPushButton(QStringLiteral("跟随最新"), this);
  plot_print_button = new QPushButton(QStringLiteral("打印预览"), this);
  Label26 = widgets::NewReadout(QStringLiteral("上传帧率:"), this);
  Label22 = widgets::NewReadout(QStringLiteral("0 帧每秒"), this);
  widgets::FixReadoutSize(*Label22, QStringLiteral("0000 帧每秒"));
  Label4 = new QLabel(QStringLiteral("建议：最大上传帧率不大于20帧每秒"), this);
  Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label4->setWordWrap(true);
  auto* header = new QHBoxLayout;
  header->addWidget(Command6);
  header->addWidget(plot_print_button);
  header->addSpacing(16);
  header->addWidget(Label26);
  header->addWidget(Label22);
  header->addWidget(Label4, 1);

  iPlotX1 = new widgets::WavePlot(PlotOptions(std::move(plot_clock)), this);
  iPlotX1->setMinimumSize(360, 120);
  auto* plot_room = new GivesWay(iPlotX1, this);
  widgets::MarkPaintsNothing(*plot_room);

  // Under the plot: each group's attenuation and "显示" box, wrapping into two rows when narrow.
  auto* groups = new widgets::ReflowRow(nullptr, 6);
  groups->setContentsMargins(0, 0, 0, 0);
  groups->addWidget(new QLabel(QStringLiteral("波形显示衰减系数"), this), 0);  // Label25
  for (int g = 0; g < 4; ++g) {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QString::fromUtf8(kGroups[g]), box));
    auto* combo = new QComboBox(box);
    for (const char* a : kAttenuations)
      combo->addItem(QLatin1String(a));
    auto* check = new QCheckBox(QStringLiteral("显示"), box);
    check->setChecked(true);
    row->addWidget(combo);
    row->addWidget(check);
    groups->addWidget(box, 0);
    group_combos_[g] = combo;
    group_checks_[g] = check;
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(header);
  column->addWidget(plot_room, 1);
  column->addLayout(groups);
}

void WaveformsPanel::AppendAttitude(double yaw, double roll, double pitch) {
  iPlotX1->AppendRow(0, std::array{yaw, roll, pitch});
}

void WaveformsPanel::AppendSensors(const std::array<double, 9>& raw) {
  iPlotX1->AppendRow(3, raw);
}

void WaveformsPanel::BreakAttitude() {
  iPlotX1->Break(0, 3);
}

void WaveformsPanel::BreakSensors() {
  iPlotX1->Break(3, 9);
}

double WaveformsPanel::GroupDivisor(int group) const {
  const int index = group_combos_[group]->currentIndex();
  return index >= 0 && index < static_cast<int>(wave_scale.size()) && wave_scale[index] != 0
             ? wave_scale[index]
             : 1.0;
}

void WaveformsPanel::ScaleGroup(int group) {
  const double scale = 1.0 / GroupDivisor(group);
  for (int channel = group * 3; channel < group * 3 + 3; ++channel)
    iPlotX1->SetChannelScale(channel, scale);
}

void WaveformsPanel::ShowGroup(int group) {
  const bool visible = group_checks_[group]->isChecked();
  for (int channel = group * 3; channel < group * 3 + 3; ++channel)
    iPlotX1->SetChannelVisible(channel, visible);
}

void WaveformsPanel::Timer1_Tick() {
  station::TelemetryState& t = station_.telemetry;
  Label22->setText(QString::number(t.imu_frame_count) + QStringLiteral(" 帧每秒"));
  t.imu_frame_count = 0;
}

void WaveformsPanel::StartUp() {
  Timer1.SetEnabled(true);
  group_combos_[0]->setCurrentIndex(0);  // "1"
  group_combos_[1]->setCurrentIndex(6);  // "1/100"
  group_combos_[2]->setCurrentIndex(6);  // "1/100"
  group_combos_[3]->setCurrentIndex(2);  // "1/5"
  wave_scale = {1, 2, 5, 10, 20, 50, 100};
  for (int g = 0; g < 4; ++g)
    ScaleGroup(g);  // the selections above came before the attenuations they select
  RememberChoices();
}

// The start-up sets the attenuations and check boxes as the board's tools always have; the
// user's last choices are put back after it, and stored as the user changes them (the
// start-up's defaults are not a choice).
void WaveformsPanel::RememberChoices() {
  if (!view_memory_) return;
  for (int g = 0; g < 4; ++g) {
    const QString attenuation = QStringLiteral("main/attenuation%1").arg(g + 1);
    const QString shown = QStringLiteral("main/show%1").arg(g + 1);
    bool ok = false;
    const int index = view_memory_->value(attenuation).toInt(&ok);
    if (ok && index >= 0 && index < group_combos_[g]->count())
      group_combos_[g]->setCurrentIndex(index);
    group_checks_[g]->setChecked(view_memory_->value(shown, true).toBool());
    ShowGroup(g);
    connect(group_combos_[g], &QComboBox::activated, this,
            [this, attenuation](int i) { view_memory_->setValue(attenuation, i); });
    connect(group_checks_[g], &QCheckBox::clicked, this,
            [this, shown](bool on) { view_memory_->setValue(shown, on); });
  }
}

}  // namespace tarvel::main_window
