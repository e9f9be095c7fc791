// The console's tuning helpers: "全部读取", "全部写入", gain-set files and the step response
// beside the tracking plot. Their controls are placed in fly_pid_layout.cpp.

#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <bit>
#include <cstdint>
#include <filesystem>

#include "console/fly_pid.h"
#include "platform/serial_port.h"
#include "session/outcome.h"
#include "tuning/gain_set.h"
#include "widgets/number_texts.h"
#include "widgets/wave_plot.h"

namespace tarvel::console {
namespace {

// The background of a gain box that differs from what the board last reported.
const QColor kDiffersFromBoard(255, 240, 160);
// Filter for the gain-set save and open dialogs: ini files first, then any file, split by ";;".
const QString kGainSetFilter = QStringLiteral("PID 参数 (*.ini);;所有文件 (*)");

using widgets::Fixed;

// Joins loop names with the enumeration comma, e.g. {"横滚PID", "俯仰PID"} gives "横滚PID、俯仰PID".
QString Names(const QStringList& loops) {
  return loops.join(QStringLiteral("、"));
}

// Compares bit patterns, not values. So 0.0f and -0.0f differ, and a NaN matches an identical NaN.
// A box then counts as unchanged only if it holds exactly the board's float.
bool SameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

void FlyPID::ConnectTuning() {
  connect(Command13, &QPushButton::clicked, this, &FlyPID::Command13_Click);
  connect(Command14, &QPushButton::clicked, this, &FlyPID::Command14_Click);
  connect(Command15, &QPushButton::clicked, this, &FlyPID::Command15_Click);
  connect(Command16, &QPushButton::clicked, this, &FlyPID::Command16_Click);
  connect(&Timer2, &platform::Timer::tick, this, &FlyPID::Timer2_Tick);
  connect(Spin1, &QDoubleSpinBox::valueChanged, this, &FlyPID::Spin1_Changed);
}

// ---- "全部读取"

void FlyPID::Command13_Click() {
  // read_all_loop_ is 0 when no round is running. Otherwise it is the 1-based loop last asked.
  if (read_all_loop_ != 0) return;  // a round is running: it goes on
  // With the port closed, no round starts and nothing is logged.
  if (!station_.sender.PortOpenForCommand()) return;
  // Cleared before the round, so answers from earlier reads don't count.
  read_all_answered_.fill(false);
  ReadAllNext();
}

// One tick is one loop's wait running out. Its answered flag stays false, so EndReadAll lists it
// as silent. A tick with no round running just stops the timer.
void FlyPID::Timer2_Tick() {
  if (read_all_loop_ == 0) {
    Timer2.SetEnabled(false);
    return;
  }
  ReadAllNext();  // the loop asked did not answer in time
}

void FlyPID::ReadAllNext() {
  // Every loop has been asked, the last one answered or timed out. The round ends as complete.
  if (read_all_loop_ == kLoops) {
    EndReadAll(true);
    return;
  }
  ++read_all_loop_;
  Timer2.SetEnabled(true);
  // Setting the interval again restarts the wait, so each loop gets the full kReadAllWaitMs.
  Timer2.SetInterval(kReadAllWaitMs);  // the wait starts again for this loop
  // The answer may come while the command is written (a port that answers at once); it moves
  // the round on by itself.
  if (!Send_readPID(static_cast<std::uint8_t>(read_all_loop_))) EndReadAll(false);
}

// Sorts the loops into three groups. Example: sending loop 3 fails, so read_all_loop_ is 3 and
// complete is false. Loops 1 and 2 are "read" if they answered, otherwise "silent". Loops 3 to 5
// are "unread", because the command for loop 3 never went out.
void FlyPID::EndReadAll(bool complete) {
  QStringList read, silent, unread;
  for (int loop = 1; loop <= kLoops; ++loop) {
    if (read_all_answered_[static_cast<std::size_t>(loop - 1)])
      read << LoopName(loop);
    else if (complete || loop < read_all_loop_)
      silent << LoopName(loop);
    else
      unread << LoopName(loop);  // never asked: the command could not go out
  }
  // Reset before the log line, so a click on "全部读取" can start a new round at once.
  read_all_loop_ = 0;
  Timer2.SetEnabled(false);
  QStringList parts;
  // Empty groups are left out of the message.
  if (!read.isEmpty()) parts << Names(read) + QStringLiteral(" 已读取");
  if (!silent.isEmpty()) parts << Names(silent) + QStringLiteral(" 无应答");
  if (!unread.isEmpty()) parts << Names(unread) + QStringLiteral(" 未读取");
  station_.log.Post((complete ? QStringLiteral("全部读取完成: ")
                              : QStringLiteral("全部读取中止（命令未能发送）: ")) +
                    parts.join(QStringLiteral("; ")));
}

// ---- "全部写入"

bool FlyPID::BoxAsRead(int loop, int box) const {
  // read_gains_ holds what the board last reported for the loop, and is empty until the loop has
  // been read.
  const auto& read = read_gains_[static_cast<std::size_t>(loop - 1)];
  const BoxGain& exact =
      box_gains_[static_cast<std::size_t>(loop - 1)][static_cast<std::size_t>(box)];
  // True only if four things hold: the loop was read, the box still shows the exact text recorded
  // for it, the recorded value was exact, and that value has the same bits as the board's. If any
  // one fails, "全部写入" sends the loop.
  return read && exact.exact && Box(loop, box)->text() == exact.shown &&
         SameBits(exact.value, (*read)[static_cast<std::size_t>(box)]);
}

void FlyPID::Command14_Click() {
  // With the port closed, nothing is sent and nothing is logged.
  if (!station_.sender.PortOpenForCommand()) return;
  QStringList written, refused, unchanged, unread;
  for (int loop = 1; loop <= kLoops; ++loop) {
    if (!read_gains_[static_cast<std::size_t>(loop - 1)]) {
      unread << LoopName(loop);  // its own "写入" is disabled too
    } else if (BoxAsRead(loop, 0) && BoxAsRead(loop, 1) && BoxAsRead(loop, 2)) {
      unchanged << LoopName(loop);
    } else {
      (Send_writePID(static_cast<std::uint8_t>(loop)) ? written : refused) << LoopName(loop);
    }
  }
  QStringList parts;
  if (!written.isEmpty()) parts << Names(written) + QStringLiteral(" 已写入");
  if (!refused.isEmpty()) parts << Names(refused) + QStringLiteral(" 未发送");
  if (!unchanged.isEmpty()) parts << Names(unchanged) + QStringLiteral(" 未改动，未写入");
  if (!unread.isEmpty()) parts << Names(unread) + QStringLiteral(" 未读取过，未写入");
  station_.log.Post(QStringLiteral("全部写入: ") + parts.join(QStringLiteral("; ")));
}

// ---- Marks of the boxes that differ from the board

void FlyPID::MarkGain(int loop, int box, bool marked) {
  bool& mark = gain_marks_[static_cast<std::size_t>(loop - 1)][static_cast<std::size_t>(box)];
  // Returns early when the mark already has this state, so the palette is not set again for
  // nothing.
  if (mark == marked) return;
  mark = marked;
  QLineEdit* edit = Box(loop, box);
  if (marked) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, kDiffersFromBoard);
    edit->setPalette(palette);
  } else {
    // A default palette drops the highlight and lets the box follow its parent's colours again.
    edit->setPalette(QPalette());  // inherited again
  }
}

bool FlyPID::gain_marked(int loop, int box) const {
  return gain_marks_[static_cast<std::size_t>(loop - 1)][static_cast<std::size_t>(box)];
}

void FlyPID::GainEdited(int loop, int box) {
  // Any edit drops exactness, so "全部写入" will send this loop even if the same text is typed back.
  box_gains_[static_cast<std::size_t>(loop - 1)][static_cast<std::size_t>(box)].exact = false;
  // This only ever clears a mark. The mark goes once the typed value equals the board's value,
  // compared with ==, not by bits.
  if (!gain_marked(loop, box)) return;
  const auto& read = read_gains_[static_cast<std::size_t>(loop - 1)];
  const CheckedGain typed = CheckGain(loop, box);
  if (read && typed.problem == GainProblem::kNone &&
      typed.value == (*read)[static_cast<std::size_t>(box)])
    MarkGain(loop, box, false);
}

// ---- Gain-set files

void FlyPID::Command15_Click() {
  // All fifteen boxes are checked before a path is asked for. The first box that can't be saved
  // logs its loop and box and cancels the save.
  tuning::GainSet set;
  QStringList unread;
  for (int loop = 1; loop <= kLoops; ++loop) {
    std::array<float, 3> gains{};
    for (int box = 0; box < 3; ++box) {
      const CheckedGain gain = CheckGain(loop, box);
      if (gain.problem != GainProblem::kNone) {
        station_.log.Post(QStringLiteral("保存参数失败: %1 的 %2 “%3” 不是可保存的数")
                              .arg(LoopName(loop), BoxName(box), Box(loop, box)->text()));
        return;
      }
      gains[static_cast<std::size_t>(box)] = gain.value;
    }
    set.loops[static_cast<std::size_t>(loop - 1)] = {gains[0], gains[1], gains[2]};
    // A loop that was never read is still saved, with the value in its box. It is named in the
    // done message.
    if (!read_gains_[static_cast<std::size_t>(loop - 1)]) unread << LoopName(loop);
  }
  const QString path = station_.dialogs.Save(
      session::FileKind::kGainSet,
      {QStringLiteral("保存参数"), {}, QStringLiteral("ini"), kGainSetFilter, {}},
      QStringLiteral("gains"));
  // An empty path means the dialog was cancelled. Nothing is written.
  if (path.isEmpty()) return;
  const QString title = QStringLiteral("保存参数");
  const QString question = QStringLiteral("备注（可留空）:");
  std::optional<QString> note;
  // The ask_note hook replaces the input dialog. If it returns no note, the save is cancelled in
  // the same way as the dialog's cancel.
  if (ask_note) {
    note = ask_note(title, question);
  } else {
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, title, question, QLineEdit::Normal, QString(), &ok);
    if (ok) note = text;
  }
  if (!note) return;
  if (!tuning::IsValidNote(note->toStdString())) {
    station_.log.Post(
        QStringLiteral("保存参数失败: 备注中有控制字符（换行等，只可有制表符），未保存"));
    return;
  }
  set.date =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
  set.port = station_.port.port().DisplayName() + " " + station_.port.LineInUse().Text();
  set.note = note->toStdString();
  const session::Outcome outcome(station_.log);
  std::string problem;
  // A write failure is reported through Outcome with the reason from WriteGainSet. The file is
  // then not reported as done.
  if (!tuning::WriteGainSet(session::PathOf(path), set, &problem)) {
    outcome.Failed(title, path, problem);
    return;
  }
  outcome.Done(title, path,
               unread.isEmpty() ? QString()
                                : QStringLiteral("（") + Names(unread) +
                                      QStringLiteral(" 未从飞控读取过，保存的是框中的值）"));
}

void FlyPID::Command16_Click() {
  const QString path = station_.dialogs.Open(
      session::FileKind::kGainSet, {QStringLiteral("载入参数"), {}, {}, kGainSetFilter, {}});
  if (!path.isEmpty()) LoadGainSet(path);
}

// If the file can't be read, the failure is logged and every box keeps its text. Otherwise all
// fifteen boxes take the file's values and nothing is sent.
void FlyPID::LoadGainSet(const QString& path) {
  const QString shown_path = session::ShownFile(path);
  std::string problem;
  const auto set = tuning::ReadGainSet(session::PathOf(path), &problem);
  if (!set) {
    session::Outcome(station_.log).Failed(QStringLiteral("载入参数"), path, problem);
    return;
  }
  QStringList unread;
  for (int loop = 1; loop <= kLoops; ++loop) {
    const auto index = static_cast<std::size_t>(loop - 1);
    const tuning::LoopGains& g = set->loops[index];
    const auto& read = read_gains_[index];
    const std::array<float, 3> gains = {g.p, g.i, g.d};
    for (int box = 0; box < 3; ++box) {
      const float value = gains[static_cast<std::size_t>(box)];
      // The file's value exactly, in its shortest text: a write sends what the file holds.
      const QString text = widgets::Decimal(value);
      Box(loop, box)->setText(text);
      // The exact text and value are recorded, so BoxAsRead can treat a loaded value as unchanged.
      // Example: the board reported P=1.5 and the file holds the same bits, so the box is unmarked
      // and "全部写入" skips it.
      box_gains_[index][static_cast<std::size_t>(box)] = {text, value, true};
      // A box is marked when its loop was never read or its bits differ from the board's.
      MarkGain(loop, box, !(read && SameBits(value, (*read)[static_cast<std::size_t>(box)])));
    }
    if (!read) unread << LoopName(loop);
  }
  QString line = QStringLiteral("已载入参数（未发送）: ") + shown_path;
  // simplified() collapses whitespace. A file with no date and no port gives an empty string, and
  // the " 保存于 " part is dropped.
  const QString about = QString::fromStdString(set->date + " " + set->port).simplified();
  if (!about.isEmpty()) line += QStringLiteral(" 保存于 ") + about;
  const QString note = QString::fromStdString(set->note).simplified();
  if (!note.isEmpty()) line += QStringLiteral(" 备注: ") + note;
  station_.log.Post(line);
  // A loaded loop that was never read can't be written, because its "写入" stays disabled. The user
  // is told to read first.
  if (!unread.isEmpty()) {
    station_.log.Post(Names(unread) +
                      QStringLiteral(" 尚未从飞控读取过，不能写入；请先读取，再载入参数"));
  }
}

// ---- Step response

void FlyPID::Spin1_Changed() {
  RestartSteps();
}

// A fresh analyzer drops all earlier steps and uses the new threshold. Combo1's index, -1 when
// nothing is selected, picks the unit the figures are shown in.
void FlyPID::RestartSteps() {
  tuning::StepConfig config;
  config.threshold = Spin1->value();
  steps_ = tuning::StepAnalyzer(config);
  steps_loop_ = Combo1->currentIndex();
  if (isVisible())
    ShowSteps();
  else
    steps_shown_ = false;
}

void FlyPID::StepReported(const tuning::StepFigures& figures) {
  // Marks the step's time on the tracking plot, whether or not the window is visible.
  iPlotX1->AddMark(figures.time);
  // Hidden, the figures stay in the analyzer and the panel catches up when shown.
  if (isVisible())
    ShowSteps();
  else
    steps_shown_ = false;
}

void FlyPID::ShowSteps() {
  steps_shown_ = true;
  const std::vector<tuning::StepFigures> recent = steps_.recent();
  // Roll, pitch and yaw follow angles; the altitude loop metres.
  const QString unit = steps_loop_ == 3 ? QStringLiteral(" m") : QStringLiteral(" °");
  const auto rise = [](const tuning::StepFigures& f) {
    return f.rise_s ? Fixed(*f.rise_s, 3) : QStringLiteral("未达90%");
  };
  const auto settling = [](const tuning::StepFigures& f) {
    return f.settling_s ? Fixed(*f.settling_s, 3) : QStringLiteral("未稳定");
  };
  // Only a settled step has a steady error.
  const auto steady = [](const tuning::StepFigures& f) {
    return f.steady_error ? Fixed(*f.steady_error, 3) : QStringLiteral("—");
  };
  // With no steps yet, the four read-outs go back to their placeholders.
  if (recent.empty()) {
    Label65->setText(QStringLiteral("上升时间: --"));
    Label66->setText(QStringLiteral("超调量: --"));
    Label67->setText(QStringLiteral("调节时间: --"));
    Label68->setText(QStringLiteral("稳态误差: --"));
  } else {
    // recent() is oldest first, so its back is the newest step.
    const tuning::StepFigures& last = recent.back();
    Label65->setText(QStringLiteral("上升时间: ") + rise(last) +
                     (last.rise_s ? QStringLiteral(" s") : QString()));
    Label66->setText(QStringLiteral("超调量: ") + Fixed(last.overshoot_pct, 1) +
                     QStringLiteral(" %"));
    Label67->setText(QStringLiteral("调节时间: ") + settling(last) +
                     (last.settling_s ? QStringLiteral(" s") : QString()));
    Label68->setText(QStringLiteral("稳态误差: ") + steady(last) +
                     (last.steady_error ? unit : QString()));
  }
  const int rows = static_cast<int>(recent.size());
  Grid1->setRowCount(rows);
  for (int row = 0; row < rows; ++row) {
    // Rows are filled in reverse, so the newest step is on top. Example: with three steps, row 0
    // shows recent[2] and row 2 shows recent[0].
    const tuning::StepFigures& f = recent[static_cast<std::size_t>(rows - 1 - row)];
    // The targets came as f32: their shortest f32 texts.
    const QString cells[] = {widgets::Decimal(static_cast<float>(f.from)) + QStringLiteral("→") +
                                 widgets::Decimal(static_cast<float>(f.to)),
                             f.rise_s ? Fixed(*f.rise_s, 3) : QStringLiteral("--"),
                             Fixed(f.overshoot_pct, 1), settling(f), steady(f)};
    for (int column = 0; column < 5; ++column) {
      // Fresh items are made on every redraw. setItem replaces the item already in that cell.
      auto* item = new QTableWidgetItem(cells[column]);
      item->setTextAlignment(Qt::AlignCenter);
      Grid1->setItem(row, column, item);
    }
  }
}

}  // namespace tarvel::console
