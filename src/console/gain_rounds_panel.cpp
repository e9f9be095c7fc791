/*
 * Builds the console's all-loops frame: two buttons that start GainLink's read and write rounds,
 * two that save the boxes to a gain-set file or load them from one, and a red note for commands
 * that did not go out. Save gathers the book's boxes into a tuning::GainSet and may refuse or ask
 * before any dialog appears. It then asks for a path and a note, writes the file and reports
 * through session::Outcome. LoadGainSet reads a file into the GainLink, which redraws the boxes,
 * and logs what was loaded.
 */
#include "console/gain_rounds_panel.h"

#include <QDateTime>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>

#include "console/console_parts.h"
#include "console/gain_link.h"
#include "platform/confirm_box.h"
#include "platform/serial_port.h"
#include "session/outcome.h"
#include "station/station.h"
#include "tuning/gain_set.h"
#include "widgets/frame_box.h"
#include "widgets/panel_parts.h"

namespace tarvel::console {
namespace {

using tuning::GainBook;

// How long, in milliseconds, the not-sent note stays before it is cleared.
constexpr int kNoteMs = 3000;
const QString kGainSetFilter = QStringLiteral("PID 参数 (*.ini);;所有文件 (*)");

QString Names(const QStringList& loops) {
  return loops.join(QStringLiteral("、"));
}

}  // namespace

GainRoundsPanel::GainRoundsPanel(station::Station& station, GainLink& gains,
                                 platform::ConfirmBox& confirm, AskNote ask_note, QWidget* parent)
    : QWidget(parent),
      station_(station),
      gains_(gains),
      confirm_(confirm),
      ask_note_(std::move(ask_note)) {
  // The outer grid has no margins and holds only the frame, so the frame fills the panel.
  auto* outer = new QGridLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* grid = new QGridLayout;
  auto* frame = widgets::Frame(QStringLiteral("全部回路"), grid, this);
  outer->addWidget(frame);
  grid->setContentsMargins(10, 4, 10, 8);
  grid->setSpacing(6);
  Command13 = MakeButton(frame, QStringLiteral("全部读取"), 88);
  Command14 = MakeButton(frame, QStringLiteral("全部写入"), 88);
  Command15 = MakeButton(frame, QStringLiteral("保存参数…"), 88);
  Command16 = MakeButton(frame, QStringLiteral("载入参数…"), 88);
  Command13->setToolTip(QStringLiteral("依次读取五个回路的参数"));
  Command14->setToolTip(QStringLiteral("写入框中与飞控不同的回路，并读回核对"));
  grid->addWidget(Command13, 0, 0);
  grid->addWidget(Command14, 0, 1);
  grid->addWidget(Command15, 1, 0);
  grid->addWidget(Command16, 1, 1);
  note_ = new QLabel(frame);
  note_->setWordWrap(true);
  note_->setStyleSheet(QStringLiteral("color: #c00000"));
  grid->addWidget(note_, 2, 0, 1, 2);
  // Row 3 takes the spare height, which keeps the buttons and the note at the top.
  grid->setRowStretch(3, 1);
  // This single-shot timer clears the note. Because start() restarts a running timer, each new
  // failure keeps the note up for another 3000 ms, counted from that failure.
  auto* hide_note = new QTimer(this);
  hide_note->setSingleShot(true);
  hide_note->setInterval(kNoteMs);
  connect(hide_note, &QTimer::timeout, note_, &QLabel::clear);
  connect(&station_.sender, &station::CommandSender::notSent, this, [this, hide_note] {
    note_->setText(station::CommandSender::NotSentText());
    hide_note->start();
  });
  widgets::Name({{Command13, "Command13"},
                 {Command14, "Command14"},
                 {Command15, "Command15"},
                 {Command16, "Command16"},
                 {note_, "note"}});
  // The round buttons call GainLink directly; ReadAll and WriteAll themselves ignore a click while
  // a round runs or the port is closed.
  connect(Command13, &QPushButton::clicked, &gains_, &GainLink::ReadAll);
  connect(Command14, &QPushButton::clicked, &gains_, &GainLink::WriteAll);
  connect(Command15, &QPushButton::clicked, this, &GainRoundsPanel::Save);
  connect(Command16, &QPushButton::clicked, this, [this] {
    const QString path = station_.dialogs.Open(
        session::FileKind::kGainSet, {QStringLiteral("载入参数"), {}, {}, kGainSetFilter, {}});
    // An empty path means the dialog was cancelled, and nothing is loaded.
    if (!path.isEmpty()) LoadGainSet(path);
  });
}

void GainRoundsPanel::Save() {
  const QString title = QStringLiteral("保存参数");
  const GainBook& book = gains_.book();
  tuning::GainSet set;
  QStringList unread;
  // The loop stops at the first box that holds no gain, before any question or dialog appears, so
  // a refused save asks nothing and writes nothing.
  for (int loop = 1; loop <= GainBook::kLoops; ++loop) {
    std::array<float, 3> values{};
    for (int g = 0; g < GainBook::kGains; ++g) {
      const std::optional<float> value = book.box(loop, g);
      // A box never filled shows its first "0".
      if (!value && book.source(loop, g) != GainBook::Source::kEmpty) {
        station_.log.Post(QStringLiteral("保存参数失败: %1 的 %2 不是可保存的数，未保存")
                              .arg(LoopName(loop), GainName(g)));
        return;
      }
      // A box never filled is saved as 0, so a loop never touched gives {0, 0, 0}.
      values[static_cast<std::size_t>(g)] = value.value_or(0.0f);
    }
    set.loops[static_cast<std::size_t>(loop - 1)] = {values[0], values[1], values[2]};
    // A loop whose board gains were never read is collected both for the question and for the
    // final log line.
    if (!book.Known(loop)) unread << LoopName(loop);
  }
  // Declining the question ends the save before the file dialog opens.
  if (!unread.isEmpty() &&
      !confirm_.Ask(title,
                    Names(unread) + QStringLiteral(" 尚未从飞控读取过，框中的值不是飞控中的参数。\n"
                                                   "仍按框中的值保存吗？"))) {
    return;
  }
  const QString path = station_.dialogs.Save(session::FileKind::kGainSet,
                                             {title, {}, QStringLiteral("ini"), kGainSetFilter, {}},
                                             QStringLiteral("gains"));
  if (path.isEmpty()) return;
  const QString question = QStringLiteral("备注（可留空）:");
  std::optional<QString> note;
  // ask_note_ replaces the desktop dialog when it is given. In either case a cancel leaves note
  // empty and nothing is saved, while an empty text that was accepted becomes an empty note.
  if (ask_note_) {
    note = ask_note_(title, question);
  } else {
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, title, question, QLineEdit::Normal, QString(), &ok);
    if (ok) note = text;
  }
  if (!note) return;
  // The note is checked only after the path is chosen, so a refused note still writes no file.
  if (!tuning::IsValidNote(note->toStdString())) {
    station_.log.Post(
        QStringLiteral("保存参数失败: 备注中有控制字符（换行等，只可有制表符），未保存"));
    return;
  }
  // Local time, formatted to the second.
  set.date =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
  // The port's shown name and the text of its line in use, separated by a space.
  set.port = station_.port.port().DisplayName() + " " + station_.port.LineInUse().Text();
  set.note = note->toStdString();
  const session::Outcome outcome(station_.log);
  std::string problem;
  // WriteGainSet states its reason in problem, and the failure line carries it.
  if (!tuning::WriteGainSet(session::PathOf(path), set, &problem)) {
    outcome.Failed(title, path, problem);
    return;
  }
  // The extra text naming unread loops is added only when there are any.
  outcome.Done(title, path,
               unread.isEmpty() ? QString()
                                : QStringLiteral("（") + Names(unread) +
                                      QStringLiteral(" 未从飞控读取过，保存的是框中的值）"));
}

void GainRoundsPanel::LoadGainSet(const QString& path) {
  std::string problem;
  const auto set = tuning::ReadGainSet(session::PathOf(path), &problem);
  // On a failed read the book is left untouched, and the log line carries problem.
  if (!set) {
    session::Outcome(station_.log).Failed(QStringLiteral("载入参数"), path, problem);
    return;
  }
  // Load emits changed for every loop, so all the boxes redraw before the log lines are posted.
  gains_.Load(*set);
  QString line = QStringLiteral("已载入参数（未发送）: ") + session::ShownFile(path);
  // Date and port are joined and simplified, so a set with neither gives an empty text and no 保存于
  // part.
  const QString about = QString::fromStdString(set->date + " " + set->port).simplified();
  if (!about.isEmpty()) line += QStringLiteral(" 保存于 ") + about;
  const QString note = QString::fromStdString(set->note).simplified();
  if (!note.isEmpty()) line += QStringLiteral(" 备注: ") + note;
  station_.log.Post(line);
  QStringList unread;
  // This is checked after loading, against the board gains known in the book rather than the file,
  // so it names the loops that a write will read first.
  for (int loop = 1; loop <= GainBook::kLoops; ++loop) {
    if (!gains_.book().Known(loop)) unread << LoopName(loop);
  }
  if (!unread.isEmpty()) {
    station_.log.Post(Names(unread) +
                      QStringLiteral(" 尚未从飞控读取过；写入时先读取飞控的参数，再写入并核对"));
  }
}

}  // namespace tarvel::console
