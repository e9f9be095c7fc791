// The console's controls in Qt layouts. At its size hint it looks as it always has: PWM bars,
// GPS, target and status in a row; the five loops and the tracking controls below; the plot
// and its step responses at the foot. A larger window gives its room to the plot and widens
// the frames alike; a smaller one takes it from the plot first, then lets the rows of frames
// wrap (ReflowRow), so a laptop at 150 % sees the whole console without a scroll bar.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "console/fly_pid.h"
#include "station/maker_addresses.h"
#include "tuning/step_response.h"
#include "widgets/frame_box.h"
#include "widgets/led_bar.h"
#include "widgets/readout_label.h"
#include "widgets/reflow_row.h"
#include "widgets/round_led.h"
#include "widgets/scrolling_canvas.h"
#include "widgets/wave_plot.h"

namespace tarvel::console {
namespace {

// Every bar spans the pulse widths a receiver or an ESC can produce.
constexpr double kBarMin = 900;
constexpr double kBarMax = 2100;
constexpr int kBarPitch = 44;  // least distance between neighbouring bars
constexpr int kBarWidth = 26;
constexpr int kBarHeight = 130;
constexpr int kGap = 8;  // between frames, and around them

QLabel* MakeLabel(QWidget* parent, const QString& text) {
  return widgets::NewReadout(text, parent);
}

// A read-out that changes while the window is up, at the design's size (widgets::FixReadoutSize).
QLabel* MakeReadout(QWidget* parent, const QString& text, int width, int height = 20) {
  QLabel* label = MakeLabel(parent, text);
  widgets::FixReadoutSize(*label, width, height);
  return label;
}

// A button of the design's width, or of what its text needs where that is more: the style's
// own least width for a button would make the loops' frames too wide for their row.
QPushButton* MakeButton(QWidget* parent, const QString& text, int width, int height = 28) {
  auto* button = new QPushButton(text, parent);
  const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
  button->setFixedWidth(
      std::max(width, button->fontMetrics().horizontalAdvance(text) + 2 * margin + 8));
  button->setMinimumHeight(height);
  return button;
}

QGroupBox* MakeFrame(QWidget* parent, const QString& caption) {
  return new widgets::FrameBox(caption, parent);
}

// One channel column of a PWM group: name above, bar, value below.
struct ChannelColumn {
  QLabel* name;
  widgets::LedBar* bar;
  QLabel* value;
};

ChannelColumn MakeChannel(QGroupBox* frame, QGridLayout* grid, int channel) {
  ChannelColumn c;
  c.name = MakeLabel(frame, QStringLiteral("CH%1").arg(channel + 1));
  c.name->setAlignment(Qt::AlignCenter);
  c.bar = new widgets::LedBar(frame);
  c.bar->setFixedSize(kBarWidth, kBarHeight);
  c.bar->SetOrientation(Qt::Vertical);
  c.bar->SetRange(kBarMin, kBarMax);
  c.bar->SetPosition(kBarMin);
  c.value = MakeReadout(frame, QStringLiteral("1500"), 42);
  c.value->setAlignment(Qt::AlignCenter);
  grid->addWidget(c.name, 0, channel, Qt::AlignHCenter);
  grid->addWidget(c.bar, 1, channel, Qt::AlignHCenter);
  grid->addWidget(c.value, 2, channel, Qt::AlignHCenter);
  grid->setColumnMinimumWidth(channel, kBarPitch);
  grid->setColumnStretch(channel, 1);  // a wider frame spreads its bars
  return c;
}

// The grid of a PWM group's channel columns, at the top of its frame.
QGridLayout* ChannelGrid(QGroupBox* frame) {
  auto* box = new QVBoxLayout(frame);
  box->setContentsMargins(5, 2, 5, 8);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(3);
  box->addLayout(grid);
  box->addStretch(1);
  return grid;
}

widgets::WavePlotOptions TrackPlotOptions(std::function<double()> clock) {
  widgets::WavePlotOptions o;
  o.channels = {{QStringLiteral("Target"), QColor(255, 64, 64)},
                {QStringLiteral("Current"), QColor(0, 200, 0)},
                {QStringLiteral("PID"), QColor(255, 215, 0)}};
  o.title = QStringLiteral("PID");
  o.clock = std::move(clock);
  return o;
}

// Every control and timer is found by its window name (tests, and anyone looking at the window
// with Qt's tools).
void NameControls(FlyPID& w) {
  const std::initializer_list<std::pair<QObject*, const char*>> named = {
#define TARVEL_NAMED(x) {w.x, #x}
      TARVEL_NAMED(Frame_in),     TARVEL_NAMED(input1),       TARVEL_NAMED(input2),
      TARVEL_NAMED(iLedBarX1),    TARVEL_NAMED(iLedBarX2),    TARVEL_NAMED(iLedBarX3),
      TARVEL_NAMED(iLedBarX4),    TARVEL_NAMED(Label1),       TARVEL_NAMED(Label2),
      TARVEL_NAMED(Label3),       TARVEL_NAMED(Label4),       TARVEL_NAMED(Label5),
      TARVEL_NAMED(Label6),       TARVEL_NAMED(Label7),       TARVEL_NAMED(Label8),
      TARVEL_NAMED(Label9),       TARVEL_NAMED(Label10),      TARVEL_NAMED(Label11),
      TARVEL_NAMED(Label12),      TARVEL_NAMED(Command12),    TARVEL_NAMED(Frame_out),
      TARVEL_NAMED(iLedBarX5),    TARVEL_NAMED(iLedBarX6),    TARVEL_NAMED(iLedBarX7),
      TARVEL_NAMED(iLedBarX8),    TARVEL_NAMED(iLedBarX9),    TARVEL_NAMED(iLedBarX10),
      TARVEL_NAMED(iLedBarX11),   TARVEL_NAMED(iLedBarX12),   TARVEL_NAMED(Label13),
      TARVEL_NAMED(Label14),      TARVEL_NAMED(Label15),      TARVEL_NAMED(Label16),
      TARVEL_NAMED(Label17),      TARVEL_NAMED(Label18),      TARVEL_NAMED(Label19),
      TARVEL_NAMED(Label20),      TARVEL_NAMED(Label21),      TARVEL_NAMED(Label22),
      TARVEL_NAMED(Label23),      TARVEL_NAMED(Label24),      TARVEL_NAMED(Label25),
      TARVEL_NAMED(Label26),      TARVEL_NAMED(Label27),      TARVEL_NAMED(Label28),
      TARVEL_NAMED(Text1),        TARVEL_NAMED(Text2),        TARVEL_NAMED(Text3),
      TARVEL_NAMED(Text4),        TARVEL_NAMED(Text5),        TARVEL_NAMED(Text6),
      TARVEL_NAMED(Text7),        TARVEL_NAMED(Text8),        TARVEL_NAMED(Text9),
      TARVEL_NAMED(Text10),       TARVEL_NAMED(Text11),       TARVEL_NAMED(Text12),
      TARVEL_NAMED(Text13),       TARVEL_NAMED(Text14),       TARVEL_NAMED(Text15),
      TARVEL_NAMED(Command1),     TARVEL_NAMED(Command2),     TARVEL_NAMED(Command3),
      TARVEL_NAMED(Command4),     TARVEL_NAMED(Command5),     TARVEL_NAMED(Command6),
      TARVEL_NAMED(Command8),     TARVEL_NAMED(Command9),     TARVEL_NAMED(Command10),
      TARVEL_NAMED(Command11),    TARVEL_NAMED(Combo1),       TARVEL_NAMED(Check1),
      TARVEL_NAMED(iPlotX1),      TARVEL_NAMED(Check2),       TARVEL_NAMED(Command7),
      TARVEL_NAMED(Label42),      TARVEL_NAMED(Label43),      TARVEL_NAMED(Label44),
      TARVEL_NAMED(Command13),    TARVEL_NAMED(Command14),    TARVEL_NAMED(Command15),
      TARVEL_NAMED(Command16),    TARVEL_NAMED(Frame_step),   TARVEL_NAMED(Spin1),
      TARVEL_NAMED(Label65),      TARVEL_NAMED(Label66),      TARVEL_NAMED(Label67),
      TARVEL_NAMED(Label68),      TARVEL_NAMED(Grid1),        TARVEL_NAMED(Frame_gps),
      TARVEL_NAMED(iLedRoundX1),  TARVEL_NAMED(Label29),      TARVEL_NAMED(Label48),
      TARVEL_NAMED(Label49),      TARVEL_NAMED(Label50),      TARVEL_NAMED(Label51),
      TARVEL_NAMED(Label52),      TARVEL_NAMED(Frame_target), TARVEL_NAMED(iLedRoundX2),
      TARVEL_NAMED(Label53),      TARVEL_NAMED(Label54),      TARVEL_NAMED(Label55),
      TARVEL_NAMED(Label56),      TARVEL_NAMED(Label57),      TARVEL_NAMED(Label58),
      TARVEL_NAMED(Frame_status), TARVEL_NAMED(iLedRoundX3),  TARVEL_NAMED(Label59),
      TARVEL_NAMED(Label60),      TARVEL_NAMED(Label61),      TARVEL_NAMED(Label62),
      TARVEL_NAMED(Label63),      TARVEL_NAMED(Label64),      {&w.Timer1, "Timer1"},
      {&w.Timer2, "Timer2"},
#undef TARVEL_NAMED
  };
  for (const auto& [object, name] : named)
    object->setObjectName(QLatin1String(name));
}

}  // namespace

void FlyPID::BuildControls(std::function<double()> plot_clock) {
  setWindowTitle(QStringLiteral("飞控界面 ") + QLatin1String(station::kShopAddress));
  auto* surface = new QWidget;
  auto* rows = new QVBoxLayout(surface);
  rows->setContentsMargins(10, kGap, 10, kGap);
  rows->setSpacing(kGap);
  auto* upper = new widgets::ReflowRow(nullptr, kGap);
  auto* middle = new widgets::ReflowRow(nullptr, kGap);
  auto* lower = new QHBoxLayout;
  lower->setSpacing(kGap);
  rows->addLayout(upper);
  rows->addLayout(middle);
  rows->addLayout(lower, 1);  // the plot's row takes what height the frames leave
  auto* window_box = new QVBoxLayout(this);
  window_box->setContentsMargins(0, 0, 0, 0);
  window_box->addWidget(widgets::ScrollingCanvas(surface, this));

  // ---- Upper row: PWM channels, then GPS, target and status.
  Frame_in = MakeFrame(surface, QStringLiteral("PWM输入"));
  QGridLayout* in_grid = ChannelGrid(Frame_in);
  std::array<ChannelColumn, 6> in;
  for (int ch = 0; ch < 6; ++ch) {
    in[ch] = MakeChannel(Frame_in, in_grid, ch);
    in_bars_[ch] = in[ch].bar;
    in_values_[ch] = in[ch].value;
  }
  input1 = in[0].bar, input2 = in[1].bar, iLedBarX1 = in[2].bar;
  iLedBarX2 = in[3].bar, iLedBarX3 = in[4].bar, iLedBarX4 = in[5].bar;
  Label1 = in[0].name, Label3 = in[1].name, Label5 = in[2].name;
  Label7 = in[3].name, Label9 = in[4].name, Label11 = in[5].name;
  Label2 = in[0].value, Label4 = in[1].value, Label6 = in[2].value;
  Label8 = in[3].value, Label10 = in[4].value, Label12 = in[5].value;
  Command12 = MakeButton(Frame_in, QStringLiteral("记录中立值"), 120);
  static_cast<QVBoxLayout*>(Frame_in->layout())->addWidget(Command12, 0, Qt::AlignHCenter);
  upper->addWidget(Frame_in);

  Frame_out = MakeFrame(surface, QStringLiteral("PWM输出"));
  QGridLayout* out_grid = ChannelGrid(Frame_out);
  std::array<ChannelColumn, 8> out;
  for (int ch = 0; ch < 8; ++ch) {
    out[ch] = MakeChannel(Frame_out, out_grid, ch);
    out_bars_[ch] = out[ch].bar;
    out_values_[ch] = out[ch].value;
  }
  iLedBarX5 = out[0].bar, iLedBarX6 = out[1].bar, iLedBarX7 = out[2].bar;
  iLedBarX8 = out[3].bar, iLedBarX9 = out[4].bar, iLedBarX10 = out[5].bar;
  iLedBarX11 = out[6].bar, iLedBarX12 = out[7].bar;
  Label13 = out[0].name, Label15 = out[1].name, Label17 = out[2].name, Label19 = out[3].name;
  Label21 = out[4].name, Label23 = out[5].name, Label25 = out[6].name, Label27 = out[7].name;
  Label14 = out[0].value, Label16 = out[1].value, Label18 = out[2].value, Label20 = out[3].value;
  Label22 = out[4].value, Label24 = out[5].value, Label26 = out[6].value, Label28 = out[7].value;
  upper->addWidget(Frame_out);

  // Information groups: a lamp in the corner and six lines of text. The first frame of each
  // kind replaces the sample texts.
  auto info_group = [surface, upper](const QString& caption, widgets::RoundLed*& led,
                                     std::array<QLabel**, 6> labels,
                                     std::array<const char*, 6> texts) {
    QGroupBox* frame = MakeFrame(surface, caption);
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(10, 2, 2, 8);
    box->setSpacing(12);
    led = new widgets::RoundLed(frame);
    led->setFixedSize(20, 20);
    box->addWidget(led, 0, Qt::AlignRight);
    box->addSpacing(-8);
    for (int row = 0; row < 6; ++row) {
      *labels[row] = MakeReadout(frame, QString::fromUtf8(texts[row]), 150);
      box->addWidget(*labels[row]);
    }
    box->addStretch(1);
    upper->addWidget(frame);
    return frame;
  };
  Frame_gps = info_group(QStringLiteral("GPS位置"), iLedRoundX1,
                         {&Label29, &Label48, &Label49, &Label50, &Label51, &Label52},
                         {"经度:120.0122度", "纬度:30.2741度", "高度:12.5米", "航向:0.0度",
                          "速度:0.0m/s", "锁定卫星:0颗"});
  Frame_target = info_group(QStringLiteral("目标信息"), iLedRoundX2,
                            {&Label58, &Label57, &Label56, &Label53, &Label55, &Label54},
                            {"经度:120.0122度", "纬度:30.2741度", "高度:12.5米", "距离:0.0米",
                             "X控制量:0.0度", "Y控制量:0.0度"});
  Frame_status = info_group(
      QStringLiteral("系统状态"), iLedRoundX3,
      {&Label59, &Label60, &Label61, &Label62, &Label63, &Label64},
      {"工作模式:手动", "舵机电压", "主电池电压", "错误代码", "开机时间", "I2C错误次数:"});

  // ---- Middle row: the five loops side by side (they wrap as one), then the tracking
  // selector and read-outs.
  QLineEdit** boxes[kLoops][3] = {{&Text1, &Text2, &Text3},
                                  {&Text6, &Text5, &Text4},
                                  {&Text9, &Text8, &Text7},
                                  {&Text12, &Text11, &Text10},
                                  {&Text13, &Text14, &Text15}};
  QPushButton** reads[kLoops] = {&Command1, &Command4, &Command6, &Command9, &Command10};
  QPushButton** writes[kLoops] = {&Command2, &Command3, &Command5, &Command8, &Command11};
  static const char* const kCaptions[kLoops] = {"横滚PID", "俯仰PID", "航向PID", "高度PID",
                                                "角度平衡PID"};
  static const char* const kRows[3] = {"Pk", "Ik", "Dk"};
  auto* loops = new QHBoxLayout;
  loops->setSpacing(kGap);
  for (int l = 0; l < kLoops; ++l) {
    QGroupBox* frame = MakeFrame(surface, QString::fromUtf8(kCaptions[l]));
    pid_frames[l] = frame;
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(8, 4, 8, 8);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, 24);
    grid->setColumnMinimumWidth(1, 92);
    grid->setColumnStretch(1, 1);
    for (int row = 0; row < 3; ++row) {
      grid->addWidget(MakeLabel(frame, QLatin1String(kRows[row])), row, 0);
      *boxes[l][row] = new QLineEdit(QStringLiteral("0"), frame);
      // The column's width, not the box's own wish for a dozen digits, sets the frame's.
      (*boxes[l][row])->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
      (*boxes[l][row])->setMinimumSize(60, 24);
      grid->addWidget(*boxes[l][row], row, 1);
    }
    *reads[l] = MakeButton(frame, QStringLiteral("读取"), 56);
    *writes[l] = MakeButton(frame, QStringLiteral("写入"), 56);
    (*writes[l])->setEnabled(false);  // until the loop's gains have been read
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(*reads[l]);
    buttons->addStretch(1);
    buttons->addWidget(*writes[l]);
    grid->setRowMinimumHeight(3, 8);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setRowStretch(3, 1);
    loops_[l] = {*boxes[l][0], *boxes[l][1], *boxes[l][2], *reads[l], *writes[l]};
    loops->addWidget(frame);
  }
  middle->addLayout(loops, kLoops);  // the loops widen alike with the tracking frame

  QGroupBox* tracking = MakeFrame(surface, QString());
  auto* track_box = new QVBoxLayout(tracking);
  track_box->setContentsMargins(12, 8, 10, 8);
  track_box->setSpacing(6);
  auto* pick = new QHBoxLayout;
  track_box->addLayout(pick);
  Combo1 = new QComboBox(tracking);
  Combo1->setMinimumWidth(150);
  Combo1->setEditable(true);
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  for (const char* item : {"横滚PID", "俯仰PID", "航向PID", "高度PID"})
    Combo1->addItem(QString::fromUtf8(item));
  Combo1->setCurrentIndex(-1);
  Combo1->setEditText(QStringLiteral("PID"));
  pick->addWidget(Combo1);
  pick->addSpacing(24);
  Check1 = new QCheckBox(QStringLiteral("跟踪PID"), tracking);
  Check1->setChecked(true);
  pick->addWidget(Check1);
  pick->addStretch(1);
  Command7 = MakeButton(tracking, QStringLiteral("跟踪最新"), 100);
  pick->addWidget(Command7);

  auto* below = new QHBoxLayout;
  track_box->addLayout(below, 1);
  auto* readouts = new QGridLayout;
  readouts->setHorizontalSpacing(2);
  readouts->setVerticalSpacing(6);
  readouts->setColumnMinimumWidth(0, 24);
  below->addLayout(readouts);
  below->addStretch(1);
  Label42 = MakeLabel(tracking, QStringLiteral("目标值："));
  Label43 = MakeLabel(tracking, QStringLiteral("当前值："));
  Check2 = new QCheckBox(tracking);
  Check2->setChecked(true);
  Check2->setToolTip(QStringLiteral("显示控制量曲线"));
  Label44 = MakeLabel(tracking, QStringLiteral("控制量："));
  int row = 0;
  for (QLabel* l : {Label42, Label43, Label44}) {
    QFont f = l->font();
    f.setPointSize(11);
    l->setFont(f);
    widgets::FixReadoutSize(*l, 200, 24);
    readouts->addWidget(l, row++, 1);
  }
  readouts->addWidget(Check2, 2, 0);
  readouts->setRowStretch(3, 1);

  // All five loops at once, and gain-set files: right of the tracking read-outs.
  Command13 = MakeButton(tracking, QStringLiteral("全部读取"), 88);
  Command14 = MakeButton(tracking, QStringLiteral("全部写入"), 88);
  Command15 = MakeButton(tracking, QStringLiteral("保存参数…"), 88);
  Command16 = MakeButton(tracking, QStringLiteral("载入参数…"), 88);
  Command13->setToolTip(QStringLiteral("依次读取五个回路的参数"));
  Command14->setToolTip(QStringLiteral("写入读取后改动过的回路"));
  auto* gain_buttons = new QGridLayout;
  gain_buttons->setSpacing(6);
  gain_buttons->addWidget(Command13, 0, 0);
  gain_buttons->addWidget(Command14, 0, 1);
  gain_buttons->addWidget(Command15, 1, 0);
  gain_buttons->addWidget(Command16, 1, 1);
  gain_buttons->setRowStretch(2, 1);
  below->addLayout(gain_buttons);
  middle->addWidget(tracking, 1);

  // ---- Lower row: the tracking plot, and the step response beside it. The plot takes the
  // extra width; both the extra height, and the plot gives up height first.
  iPlotX1 = new widgets::WavePlot(TrackPlotOptions(std::move(plot_clock)), surface);
  iPlotX1->setMinimumSize(320, 150);
  lower->addWidget(iPlotX1, 1);
  // The plot's design height, which the window asks for but gives up first.
  lower->addSpacerItem(new QSpacerItem(0, 246, QSizePolicy::Fixed, QSizePolicy::Preferred));
  Frame_step = MakeFrame(surface, QStringLiteral("阶跃响应"));
  lower->addWidget(Frame_step);
  auto* step_box = new QHBoxLayout(Frame_step);
  step_box->setContentsMargins(10, 2, 4, 8);
  step_box->setSpacing(4);
  auto* figures = new QVBoxLayout;
  figures->setSpacing(6);
  step_box->addLayout(figures);
  auto* threshold = new QHBoxLayout;
  threshold->setSpacing(2);
  figures->addLayout(threshold);
  threshold->addWidget(MakeLabel(Frame_step, QStringLiteral("阶跃阈值")));
  Spin1 = new QDoubleSpinBox(Frame_step);
  Spin1->setMinimumWidth(84);
  Spin1->setDecimals(2);
  Spin1->setRange(0.01, 1000);
  Spin1->setValue(tuning::StepConfig{}.threshold);
  Spin1->setToolTip(QStringLiteral("目标值一次变化超过此值才算阶跃"));
  threshold->addWidget(Spin1);
  figures->addSpacing(8);
  Label65 = MakeReadout(Frame_step, QStringLiteral("上升时间: --"), 150, 24);
  Label66 = MakeReadout(Frame_step, QStringLiteral("超调量: --"), 150, 24);
  Label67 = MakeReadout(Frame_step, QStringLiteral("调节时间: --"), 150, 24);
  Label68 = MakeReadout(Frame_step, QStringLiteral("稳态误差: --"), 150, 24);
  for (QLabel* l : {Label65, Label66, Label67, Label68})
    figures->addWidget(l);
  figures->addStretch(1);
  Grid1 = new QTableWidget(0, 5, Frame_step);
  Grid1->setMinimumWidth(336);
  step_box->addWidget(Grid1, 1);
  Grid1->setHorizontalHeaderLabels({QStringLiteral("阶跃"), QStringLiteral("上升 s"),
                                    QStringLiteral("超调 %"), QStringLiteral("调节 s"),
                                    QStringLiteral("稳态误差")});
  Grid1->verticalHeader()->hide();
  Grid1->verticalHeader()->setDefaultSectionSize(18);
  Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid1->setSelectionMode(QAbstractItemView::NoSelection);
  Grid1->setFocusPolicy(Qt::NoFocus);
  Grid1->setToolTip(QStringLiteral("最近十次阶跃，最新的在上"));

  NameControls(*this);
  resize(sizeHint());
}

}  // namespace tarvel::console
