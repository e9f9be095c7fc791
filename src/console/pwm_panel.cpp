#include "console/pwm_panel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "console/console_parts.h"
#include "console/servo_mid_dialog.h"
#include "link/commands.h"
#include "station/station.h"
#include "widgets/led_bar.h"
#include "widgets/number_texts.h"
#include "widgets/panel_parts.h"
#include "widgets/show_window.h"

namespace tarvel::console {
namespace {

// Every bar spans the pulse widths a receiver or an ESC can produce.
constexpr double kBarMin = 900;
constexpr double kBarMax = 2100;
constexpr int kBarPitch = 44;  // least distance between neighbouring bars
constexpr int kBarWidth = 26;
constexpr int kBarHeight = 130;
constexpr float kLoadChannelValue = 1500.0f;

// The window names of the bars and labels, channel by channel: receiver CH1..CH6, then the
// outputs CH1..CH8.
const char* const kBarNames[14] = {
    "input1",    "input2",    "iLedBarX1", "iLedBarX2", "iLedBarX3",  "iLedBarX4",  "iLedBarX5",
    "iLedBarX6", "iLedBarX7", "iLedBarX8", "iLedBarX9", "iLedBarX10", "iLedBarX11", "iLedBarX12"};

}  // namespace

PwmPanel::PwmPanel(station::Station& station, QWidget* parent)
    : QWidget(parent), station_(station) {
  Build();
  connect(&Timer1, &platform::Timer::tick, this, [this] {
    // The console loads hidden with the first flight-controller frame and may stay hidden
    // for the whole run: the bars are updated only while someone can see them.
    if (isVisible()) Refresh();
  });
  widgets::Name({{&Timer1, "Timer1"}});
}

void PwmPanel::Build() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kGap);
  QGroupBox* in = MakeGroup(QStringLiteral("PWM输入"), 6, 0, in_bars_.data(), in_values_.data());
  Command12 = MakeButton(in, QStringLiteral("记录中立值"), 120);
  static_cast<QVBoxLayout*>(in->layout())->addWidget(Command12, 0, Qt::AlignHCenter);
  connect(Command12, &QPushButton::clicked, this, &PwmPanel::AskServoMid);
  QGroupBox* out = MakeGroup(QStringLiteral("PWM输出"), 8, 6, out_bars_.data(), out_values_.data());
  row->addWidget(in, 6);
  row->addWidget(out, 8);
  widgets::Name({{in, "Frame_in"}, {out, "Frame_out"}, {Command12, "Command12"}});
}

// One frame of channel columns: name above, bar, value below. The labels keep their window
// names: Label1, 3, .. for the names and Label2, 4, .. for the values, counted on from the
// receiver's into the outputs'.
QGroupBox* PwmPanel::MakeGroup(const QString& caption, int channels, int first_name,
                               widgets::LedBar** bars, QLabel** values) {
  auto* frame = new widgets::FrameBox(caption, this);
  auto* box = new QVBoxLayout(frame);
  box->setContentsMargins(5, 2, 5, 8);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(3);
  box->addLayout(grid);
  box->addStretch(1);
  for (int ch = 0; ch < channels; ++ch) {
    QLabel* name = MakeLabel(frame, QStringLiteral("CH%1").arg(ch + 1));
    name->setAlignment(Qt::AlignCenter);
    auto* bar = new widgets::LedBar(frame);
    bar->setFixedSize(kBarWidth, kBarHeight);
    bar->SetOrientation(Qt::Vertical);
    bar->SetRange(kBarMin, kBarMax);
    bar->SetPosition(kBarMin);
    QLabel* value = MakeReadout(frame, QStringLiteral("1500"), 42);
    value->setAlignment(Qt::AlignCenter);
    grid->addWidget(name, 0, ch, Qt::AlignHCenter);
    grid->addWidget(bar, 1, ch, Qt::AlignHCenter);
    grid->addWidget(value, 2, ch, Qt::AlignHCenter);
    grid->setColumnMinimumWidth(ch, kBarPitch);
    grid->setColumnStretch(ch, 1);  // a wider frame spreads its bars
    const int n = first_name + ch;
    name->setObjectName(QStringLiteral("Label%1").arg(2 * n + 1));
    value->setObjectName(QStringLiteral("Label%1").arg(2 * n + 2));
    bar->setObjectName(QLatin1String(kBarNames[n]));
    bars[ch] = bar;
    values[ch] = value;
  }
  return frame;
}

void PwmPanel::Start() {
  station_.console_channels.inch.fill(kLoadChannelValue);
  station_.console_channels.outch.fill(kLoadChannelValue);
  Timer1.SetEnabled(true);
}

void PwmPanel::Refresh() {
  const station::ConsoleChannels& channels = station_.console_channels;
  for (std::size_t ch = 0; ch < in_bars_.size(); ++ch) {
    in_bars_[ch]->SetPosition(channels.inch[ch]);
    in_values_[ch]->setText(widgets::Decimal(channels.inch[ch]));
  }
  for (std::size_t ch = 0; ch < out_bars_.size(); ++ch) {
    out_bars_[ch]->SetPosition(channels.outch[ch]);
    out_values_[ch]->setText(widgets::Decimal(channels.outch[ch]));
  }
}

void PwmPanel::AskServoMid() {
  if (!servo_dialog) {
    servo_dialog = new servomid(
        [this] {
          station_.sender.SendLogged(link::ServoMidCommand(), QStringLiteral("记录舵机中立位"));
        },
        this);
  }
  widgets::ShowWindow(*servo_dialog);
}

}  // namespace tarvel::console
