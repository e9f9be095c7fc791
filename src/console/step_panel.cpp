/*
 * Builds the step-response panel: a threshold box, four labels for the newest step's figures, a
 * table mirroring the tuning log, and an export button. Tracking samples enter through Add. A gap
 * resets the analyzer. After a loop pick, samples are skipped until kSelectSettleS past the first
 * one. The rest feed the tuning::StepAnalyzer, and each step it reports is logged with the board's
 * gains (when known), put at the top of the table, shown in the labels and announced by stepFound.
 * AddWrite logs verified writes the same way, and Restart replaces the analyzer whenever the loop
 * or the threshold changes.
 */
#include "console/step_panel.h"

#include <QDateTime>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "console/console_parts.h"
#include "console/gain_link.h"
#include "session/file_dialogs.h"
#include "session/outcome.h"
#include "station/station.h"
#include "widgets/frame_box.h"
#include "widgets/number_texts.h"
#include "widgets/panel_parts.h"

namespace tarvel::console {
namespace {

using tuning::LoopGains;
using tuning::StepFigures;
using tuning::TuningEntry;
using widgets::Fixed;

// What a step was and how it went first, so a narrow table still shows it; then the loop and
// the gains in force.
enum Column { kTime, kEvent, kRise, kOvershoot, kSettling, kSteady, kLoop, kP };
const char* const kColumns[] = {"时间",     "事件", "上升 s", "超调 %", "调节 s",
                                "稳态误差", "回路", "Pk",     "Ik",     "Dk"};
// Ten here, so every row array and kWidest below must hold exactly ten entries.
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

std::array<float, 3> Values(const LoopGains& g) {
  return {g.p, g.i, g.d};
}

// The label texts for a step with no rise time or no settling time; the values themselves get
// three decimals.
QString Rise(const StepFigures& f) {
  return f.rise_s ? Fixed(*f.rise_s, 3) : QStringLiteral("未达90%");
}
QString Settling(const StepFigures& f) {
  return f.settling_s ? Fixed(*f.settling_s, 3) : QStringLiteral("未稳定");
}
// Only a settled step has a steady error.
QString Steady(const StepFigures& f) {
  return f.steady_error ? Fixed(*f.steady_error, 3) : QStringLiteral("—");
}

}  // namespace

// Build runs before the connects because Spin1 and Command17 must exist. Restart comes last
// because it reads Spin1 and writes the labels.
StepPanel::StepPanel(station::Station& station, const GainLink& gains, QWidget* parent)
    : QWidget(parent), station_(station), gains_(gains) {
  Build();
  // A new threshold keeps the tracked loop but starts detection afresh with no settling wait.
  connect(Spin1, &QDoubleSpinBox::valueChanged, this, [this] { Restart(loop_, false); });
  connect(Command17, &QPushButton::clicked, this, &StepPanel::Export);
  // Loop 0 until a pick; steps then carry no gains, since Add asks the book only for loops from 1
  // up.
  Restart(0, false);
}

void StepPanel::Build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new widgets::FrameBox(QStringLiteral("阶跃响应"), this);
  outer->addWidget(frame);
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(10, 2, 4, 8);
  row->setSpacing(4);
  auto* figures = new QVBoxLayout;
  figures->setSpacing(6);
  row->addLayout(figures);
  auto* threshold = new QHBoxLayout;
  threshold->setSpacing(2);
  figures->addLayout(threshold);
  threshold->addWidget(MakeLabel(frame, QStringLiteral("阶跃阈值")));
  Spin1 = new QDoubleSpinBox(frame);
  Spin1->setMinimumWidth(84);
  Spin1->setDecimals(2);
  Spin1->setRange(0.01, 1000);
  // The spin box starts at the analyzer's own default threshold.
  Spin1->setValue(tuning::StepConfig{}.threshold);
  Spin1->setToolTip(QStringLiteral("目标值一次变化超过此值才算阶跃"));
  threshold->addWidget(Spin1);
  figures->addSpacing(8);
  Label65 = MakeReadout(frame, QString(), 150, 24);
  Label66 = MakeReadout(frame, QString(), 150, 24);
  Label67 = MakeReadout(frame, QString(), 150, 24);
  Label68 = MakeReadout(frame, QString(), 150, 24);
  for (QLabel* l : {Label65, Label66, Label67, Label68})
    figures->addWidget(l);
  figures->addStretch(1);
  Command17 = MakeButton(frame, QStringLiteral("导出记录…"), 88);
  Command17->setToolTip(QStringLiteral("把调参记录保存为 CSV 文件"));
  figures->addWidget(Command17);

  Grid1 = new QTableWidget(0, kColumnCount, frame);
  Grid1->setMinimumWidth(260);  // it scrolls sideways
  row->addWidget(Grid1, 1);
  QStringList titles;
  for (const char* title : kColumns)
    titles << QString::fromUtf8(title);
  Grid1->setHorizontalHeaderLabels(titles);
  Grid1->verticalHeader()->hide();
  Grid1->verticalHeader()->setDefaultSectionSize(18);
  Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Columns wide enough for their usual texts; the table scrolls sideways in a narrow window.
  const QFontMetrics metrics = Grid1->fontMetrics();
  // One sample text per column, in kColumns order; each column gets that text's width plus 12 px
  // of padding.
  const char* const kWidest[] = {"00:00:00", "写入 Pk 0.123→0.125", "未达90%", "100.0",  "未稳定",
                                 "0.000",    "角度平衡PID",         "0.1234",  "0.1234", "0.1234"};
  for (int c = 0; c < kColumnCount; ++c) {
    Grid1->setColumnWidth(c, metrics.horizontalAdvance(QString::fromUtf8(kWidest[c])) + 12);
  }
  Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid1->setSelectionMode(QAbstractItemView::NoSelection);
  Grid1->setFocusPolicy(Qt::NoFocus);
  Grid1->setToolTip(
      QStringLiteral("调参记录，最新的在上：每次核对过的写入（写入前→写入后），"
                     "每次阶跃及当时飞控中的参数"));
  widgets::Name({{frame, "Frame_step"},
                 {Spin1, "Spin1"},
                 {Label65, "Label65"},
                 {Label66, "Label66"},
                 {Label67, "Label67"},
                 {Label68, "Label68"},
                 {Grid1, "Grid1"},
                 {Command17, "Command17"}});
}

// A fresh analyzer drops any step half seen. With settle, from_ stays as it is until the next
// sample sets it; without settle, the wait is cleared at once.
void StepPanel::Restart(int loop, bool settle) {
  loop_ = loop;
  steps_ = tuning::StepAnalyzer({.threshold = Spin1->value()});
  settle_ = settle;
  if (!settle) from_ = -std::numeric_limits<double>::infinity();
  ShowFigures(nullptr);
}

void StepPanel::Add(double time, bool after_gap, double target, double current) {
  if (after_gap) steps_.Reset();  // a step is not measured across a gap
  // Only the first sample after a pick sets the wait, because exchange also clears settle_.
  // Example: a sample at plot time 10.0 gives from_ = 10.25, and that sample and any before 10.25
  // are skipped.
  if (std::exchange(settle_, false)) from_ = time + kSelectSettleS;
  // Skipped samples never reach the analyzer, so an old loop's values cannot start a step.
  if (time < from_) return;
  const std::optional<StepFigures> step = steps_.Add(time, target, current);
  if (!step) return;
  std::optional<LoopGains> in_force;
  // The gains in force are taken only when the book knows this loop's board gains; otherwise the
  // entry holds none and its gain cells show "—".
  if (loop_ >= 1 && gains_.book().Known(loop_)) {
    const tuning::GainBook& book = gains_.book();
    in_force = LoopGains{*book.board(loop_, 0), *book.board(loop_, 1), *book.board(loop_, 2)};
  }
  // The log's time is the wall clock, while stepFound carries the step's plot time so the plot can
  // mark it.
  log_.AddStep(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString(), loop_,
               *step, in_force);
  AddRow(log_.entries().back());
  ShowFigures(&*step);
  emit stepFound(step->time);
}

void StepPanel::AddWrite(int loop, const std::optional<LoopGains>& before, const LoopGains& after) {
  log_.AddWrite(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString(), loop,
                before, after);
  AddRow(log_.entries().back());
}

// Null clears all four labels to "--", as Restart does.
void StepPanel::ShowFigures(const StepFigures* last) {
  if (!last) {
    Label65->setText(QStringLiteral("上升时间: --"));
    Label66->setText(QStringLiteral("超调量: --"));
    Label67->setText(QStringLiteral("调节时间: --"));
    Label68->setText(QStringLiteral("稳态误差: --"));
    return;
  }
  // Roll, pitch and yaw follow angles; the altitude loop metres.
  const QString unit = loop_ == 4 ? QStringLiteral(" m") : QStringLiteral(" °");
  Label65->setText(QStringLiteral("上升时间: ") + Rise(*last) +
                   (last->rise_s ? QStringLiteral(" s") : QString()));
  Label66->setText(QStringLiteral("超调量: ") + Fixed(last->overshoot_pct, 1) +
                   QStringLiteral(" %"));
  Label67->setText(QStringLiteral("调节时间: ") + Settling(*last) +
                   (last->settling_s ? QStringLiteral(" s") : QString()));
  Label68->setText(QStringLiteral("稳态误差: ") + Steady(*last) +
                   (last->steady_error ? unit : QString()));
}

void StepPanel::AddRow(const TuningEntry& e) {
  // Write rows leave the four figure columns empty; step rows fill them.
  const bool write = e.kind == TuningEntry::Kind::kWrite;
  std::array<QString, kColumnCount> cells;
  cells[kTime] = QString::fromStdString(e.time);
  cells[kLoop] = LoopName(e.loop);
  // The targets came as f32: their shortest f32 texts.
  if (write) {
    // What the write changed, "写入 Pk 1→2、Dk 0.1→0.2", or that it changed nothing.
    QStringList changes;
    // Gains are compared by their shortest decimal texts, so only a gain whose text changed is
    // listed. With no "before", every gain shows "?"→new and all three are listed. Example: Pk 1→2
    // with Ik and Dk unchanged gives "写入 Pk 1→2".
    for (std::size_t g = 0; g < 3; ++g) {
      const QString now = widgets::Decimal(Values(*e.gains)[g]);
      const QString was = e.before ? widgets::Decimal(Values(*e.before)[g]) : QStringLiteral("?");
      if (was != now)
        changes << GainName(static_cast<int>(g)) + QLatin1Char(' ') + was + QStringLiteral("→") +
                       now;
    }
    cells[kEvent] =
        QStringLiteral("写入 ") +
        (changes.isEmpty() ? QStringLiteral("（未改变）") : changes.join(QStringLiteral("、")));
  } else {
    // The targets came as f32: their shortest f32 texts.
    cells[kEvent] = QStringLiteral("阶跃 ") + widgets::Decimal(static_cast<float>(e.step.from)) +
                    QStringLiteral("→") + widgets::Decimal(static_cast<float>(e.step.to));
    // In the table a missing rise time shows "--", not the label's "未达90%".
    cells[kRise] = e.step.rise_s ? Fixed(*e.step.rise_s, 3) : QStringLiteral("--");
    cells[kOvershoot] = Fixed(e.step.overshoot_pct, 1);
    cells[kSettling] = Settling(e.step);
    cells[kSteady] = Steady(e.step);
  }
  // The gains in force: after a write, those the board answered.
  for (std::size_t g = 0; g < 3; ++g)
    cells[kP + g] = e.gains ? widgets::Decimal(Values(*e.gains)[g]) : QStringLiteral("—");
  // New rows go in at the top, which keeps the table newest first.
  Grid1->insertRow(0);
  for (int c = 0; c < kColumnCount; ++c) {
    auto* item = new QTableWidgetItem(cells[static_cast<std::size_t>(c)]);
    item->setTextAlignment(Qt::AlignCenter);
    Grid1->setItem(0, c, item);
  }
  // The table holds what the log holds.
  if (Grid1->rowCount() > static_cast<int>(tuning::TuningLog::kMaxEntries))
    Grid1->removeRow(Grid1->rowCount() - 1);
}

// Saves the whole log as one CSV through the station's save dialog; the message carries the entry
// count, e.g. "（12 条）".
void StepPanel::Export() {
  session::Outcome(station_.log)
      .SaveAskedCsv(station_.dialogs, session::FileKind::kGainSet, QStringLiteral("导出调参记录"),
                    QStringLiteral("tuning"), tuning::CsvText(log_),
                    QStringLiteral("（%1 条）").arg(log_.entries().size()));
}

}  // namespace tarvel::console
