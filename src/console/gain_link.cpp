/*
 * Runs the console's reads and writes of loop gains against the board as a queue of jobs, with at
 * most one job awaiting an answer at a time. Read, Write, ReadAll and WriteAll queue jobs and call
 * Next, which starts the front job through Ask or SendWrite. The answer arrives in OnPid, or the
 * timer calls TimedOut, and each path ends in Record, which logs or groups the outcome and then
 * calls Next again. job_, waiting_, sent_ and before_ describe the job in flight, and round_
 * gathers a round's outcomes until its jobs_left reaches zero.
 */
#include "console/gain_link.h"

#include <array>
#include <bit>
#include <cstdint>

#include "link/commands.h"
#include "platform/confirm_box.h"
#include "station/station.h"
#include "widgets/number_texts.h"

namespace tarvel::console {
namespace {

using tuning::GainBook;
using tuning::LoopGains;

const char* const kLoopNames[GainLink::kLoops] = {"横滚PID", "俯仰PID", "航向PID", "高度PID",
                                                  "角度平衡PID"};
const char* const kGainNames[GainBook::kGains] = {"Pk", "Ik", "Dk"};

// The outcomes the log words.
const QString kRead = QStringLiteral("已读取");
const QString kSilent = QStringLiteral("无应答");
const QString kUnread = QStringLiteral("未读取");
const QString kVerified = QStringLiteral("已写入并核对");
const QString kNotWritten = QStringLiteral("未写入");
const QString kRefused = QStringLiteral("未发送");

// The three gains in index order 0..2, so a gain number taken from GainBook::Verify picks p, i or
// d.
std::array<float, 3> Values(const LoopGains& g) {
  return {g.p, g.i, g.d};
}

// "飞控未接受 Ik（写入 0.2513，飞控为 0.25）": each gain the board answered otherwise.
QString NotTaken(const std::vector<int>& gains, const LoopGains& sent, const LoopGains& back) {
  QStringList parts;
  for (const int g : gains) {
    const auto k = static_cast<std::size_t>(g);
    parts << QStringLiteral("%1（写入 %2，飞控为 %3）")
                 .arg(GainName(g), widgets::Decimal(Values(sent)[k]),
                      widgets::Decimal(Values(back)[k]));
  }
  // The parts are joined by "、" after a single prefix, so two gains the board did not take still
  // give one line that names both.
  return QStringLiteral("写入后核对不符: 飞控未接受 ") + parts.join(QStringLiteral("、"));
}

}  // namespace

// Loops are numbered from 1, so loop 1 takes kLoopNames[0]; 0, 6 or a negative number gives an
// empty string.
QString LoopName(int loop) {
  return loop >= 1 && loop <= GainLink::kLoops ? QString::fromUtf8(kLoopNames[loop - 1])
                                               : QString();
}

QString GainName(int gain) {
  return gain >= 0 && gain < GainBook::kGains ? QLatin1String(kGainNames[gain]) : QString();
}

GainLink::GainLink(station::Station& station, platform::ConfirmBox& confirm, QObject* parent)
    : QObject(parent), station_(station), confirm_(confirm) {
  wait_timer_.setObjectName(QStringLiteral("Timer2"));
  // Each tick ends the wait in progress through TimedOut; the timer runs only while Ask has
  // enabled it.
  connect(&wait_timer_, &platform::Timer::tick, this, &GainLink::TimedOut);
}

// Every change to the book is announced with changed, and the boxes' panel redraws the loop from
// the book.
void GainLink::Type(int loop, int gain, std::optional<float> value) {
  book_.Type(loop, gain, value);
  emit changed(loop);
}

// A set touches every loop, so changed goes out once for each of them.
void GainLink::Load(const tuning::GainSet& set) {
  book_.Load(set);
  for (int loop = 1; loop <= kLoops; ++loop)
    emit changed(loop);
}

GainBook::Boxes GainLink::AskBoxes(const std::vector<int>& loops) {
  QStringList unwritten;
  for (const int loop : loops) {
    if (book_.Unwritten(loop)) unwritten << LoopName(loop);
  }
  // When no listed loop has unwritten boxes there is nothing to lose, so the board's gains replace
  // the boxes without a question.
  if (unwritten.isEmpty()) return GainBook::Boxes::kReplace;
  // One question covers all the listed loops; with loops 2 and 5 unwritten, a single question
  // names both, joined by "、".
  const bool replace = confirm_.Ask(
      QStringLiteral("读取参数"),
      unwritten.join(QStringLiteral("、")) +
          QStringLiteral(" 的框中有未写入飞控的参数（输入或载入的）。\n"
                         "用飞控的参数替换它们吗？\n选“否”仍会读取，但保留框中的值。"));
  return replace ? GainBook::Boxes::kReplace : GainBook::Boxes::kKeepUsers;
}

void GainLink::Read(int loop) {
  if (loop < 1 || loop > kLoops || !station_.sender.PortOpenForCommand()) return;
  // The choice about the boxes is made now, at the click, and carried in the job, so no question
  // is ever asked later from a frame or a tick.
  Queue({.write = false, .loop = loop, .boxes = AskBoxes({loop}), .in_round = false});
}

void GainLink::Write(int loop) {
  if (loop < 1 || loop > kLoops || !station_.sender.PortOpenForCommand()) return;
  // A write asks nothing; its boxes field keeps the default, which only reads use.
  Queue({.write = true, .loop = loop});
}

void GainLink::ReadAll() {
  if (!round_.title.isEmpty() || !station_.sender.PortOpenForCommand()) return;
  // One answer applies to all five reads of the round.
  const GainBook::Boxes boxes = AskBoxes({1, 2, 3, 4, 5});
  round_ = {};
  round_.title = QStringLiteral("全部读取");
  // jobs_left counts every loop; each Record of a round job takes one off, and the round ends at
  // zero.
  round_.jobs_left = kLoops;
  for (int loop = 1; loop <= kLoops; ++loop)
    queue_.push_back({.write = false, .loop = loop, .boxes = boxes, .in_round = true});
  Next();
}

void GainLink::WriteAll() {
  if (!round_.title.isEmpty() || !station_.sender.PortOpenForCommand()) return;
  round_ = {};
  round_.title = QStringLiteral("全部写入");
  round_.jobs_left = kLoops;
  // Only loops with a marked gain are queued; every other loop gets an outcome that tells whether
  // its board gains were ever read.
  std::vector<std::pair<int, QString>> skipped;
  for (int loop = 1; loop <= kLoops; ++loop) {
    bool marked = false;
    for (int g = 0; g < GainBook::kGains; ++g)
      marked = marked || book_.Marked(loop, g);
    if (marked) {
      queue_.push_back({.write = true, .loop = loop, .in_round = true});
    } else {
      skipped.emplace_back(loop, book_.Known(loop) ? QStringLiteral("未改动，未写入")
                                                   : QStringLiteral("未读取过，未写入"));
    }
  }
  // Skipped loops are recorded only after the marked ones are queued. Because Record calls Next,
  // the first write may start during these calls, but jobs_left still counts all five. With loops
  // 2 and 4 marked, the three skipped records take it from 5 to 2, and the two writes bring it to
  // 0.
  for (const auto& [loop, outcome] : skipped)
    Record({.write = true, .loop = loop, .in_round = true}, outcome);
  Next();
}

void GainLink::Queue(Job job) {
  queue_.push_back(job);
  Next();
}

void GainLink::Next() {
  // The loop runs while nothing is awaited, so a job that ends without waiting, such as a refused
  // write, lets the next job start at once.
  while (waiting_ == Wait::kNone && !queue_.empty()) {
    job_ = queue_.front();
    queue_.pop_front();
    if (!job_.write)
      Ask(job_.loop, Wait::kRead);
    else if (!book_.Known(job_.loop))
      Ask(job_.loop, Wait::kBefore);  // the board's gains first: what the write changes
    else
      SendWrite();
  }
}

void GainLink::Ask(int loop, Wait wait) {
  // The answer may come while the command is written (a port that answers at once): the wait
  // is set up before.
  waiting_ = wait;
  wait_timer_.SetEnabled(true);
  wait_timer_.SetInterval(kWaitMs);  // the wait starts afresh
  // On a failed send, Abort undoes the wait that was just set up and empties the queue.
  if (!station_.sender.Send(link::ReadPidCommand(static_cast<std::uint8_t>(loop)))) Abort();
}

void GainLink::SendWrite() {
  const int loop = job_.loop;
  // ToWrite gives no gains when a box holds no gain; the write is then refused and recorded, and
  // nothing is sent.
  const std::optional<LoopGains> gains = book_.ToWrite(loop);
  if (!gains) {
    emit refused(loop);
    waiting_ = Wait::kNone;
    Record(job_, kRefused);
    return;
  }
  // sent_ and before_ are kept for the verify step and for the written signal; before_ stays empty
  // while the board's gains are unknown.
  sent_ = *gains;
  before_.reset();
  if (book_.Known(loop))
    before_ = LoopGains{*book_.board(loop, 0), *book_.board(loop, 1), *book_.board(loop, 2)};
  if (!station_.sender.Send(
          link::WritePidCommand(static_cast<std::uint8_t>(loop), sent_.p, sent_.i, sent_.d))) {
    Abort();
    return;
  }
  // The read-back request goes out right after the write command, and its answer is compared in
  // OnPid.
  Ask(loop, Wait::kVerify);
}

void GainLink::OnPid(const link::PidReport& report) {
  const int loop = report.loop;
  if (loop < 1 || loop > kLoops) return;
  const LoopGains gains{report.p, report.i, report.d};
  // A frame for a loop other than the job's counts as unasked, and the wait and its timer go on.
  if (waiting_ == Wait::kNone || loop != job_.loop) {
    book_.Read(loop, gains, GainBook::Boxes::kKeepUsers);  // nobody asked: the boxes stay
    emit changed(loop);
    return;
  }
  // The wait is cleared and the timer stopped before the outcome is handled, because SendWrite and
  // Record may start the next wait.
  const Wait wait = std::exchange(waiting_, Wait::kNone);
  wait_timer_.SetEnabled(false);
  switch (wait) {
    case Wait::kRead:
      book_.Read(loop, gains, job_.boxes);
      emit changed(loop);
      Record(job_, kRead);
      break;
    case Wait::kBefore:
      // The board's gains just read become the values the write is compared with; the boxes are
      // kept, since they hold what is about to be sent.
      book_.Read(loop, gains, GainBook::Boxes::kKeepUsers);
      emit changed(loop);
      SendWrite();
      break;
    case Wait::kVerify: {
      // Verify returns the indices of the gains whose read-back differs from what was sent;
      // written is emitted with the read-back either way.
      const std::vector<int> not_taken = book_.Verify(loop, sent_, gains);
      emit changed(loop);
      emit written(loop, before_, gains);
      Record(job_, not_taken.empty() ? kVerified : NotTaken(not_taken, sent_, gains));
      break;
    }
    case Wait::kNone: break;
  }
}

void GainLink::TimedOut() {
  // A tick with no wait pending does nothing. Otherwise the outcome names which stage went
  // unanswered, and Record moves the queue on.
  const Wait wait = std::exchange(waiting_, Wait::kNone);
  wait_timer_.SetEnabled(false);
  switch (wait) {
    case Wait::kRead: Record(job_, kSilent); break;
    case Wait::kBefore: Record(job_, QStringLiteral("读取无应答，未写入")); break;
    case Wait::kVerify: Record(job_, QStringLiteral("已写入，读回无应答，未核对")); break;
    case Wait::kNone: break;
  }
}

void GainLink::Record(const Job& job, const QString& outcome) {
  if (!job.in_round) {
    // A single read that was answered shows in its boxes, a refused write was worded by the
    // panel; everything else is said.
    if (outcome != kRead && outcome != kRefused)
      station_.log.Post(LoopName(job.loop) + QLatin1Char(' ') + outcome);
  } else {
    auto group = round_.outcomes.begin();
    // The linear search keeps the groups in first-seen order, and a new outcome is inserted at the
    // end.
    while (group != round_.outcomes.end() && group->first != outcome)
      ++group;
    if (group == round_.outcomes.end()) group = round_.outcomes.insert(group, {outcome, {}});
    group->second << LoopName(job.loop);
    if (--round_.jobs_left == 0) EndRound();
  }
  // Next runs after every outcome, including calls made from Abort, where the queue has already
  // been emptied.
  Next();
}

void GainLink::EndRound() {
  QStringList parts;
  for (const auto& [outcome, loops] : round_.outcomes)
    parts << loops.join(QStringLiteral("、")) + QLatin1Char(' ') + outcome;
  QString title = round_.title;
  // The title tells whether the round was aborted; a finished read round gets 完成 appended, while a
  // write round keeps its bare title.
  if (round_.aborted)
    title += QStringLiteral("中止（命令未能发送）");
  else if (title == QStringLiteral("全部读取"))
    title += QStringLiteral("完成");
  station_.log.Post(title + QStringLiteral(": ") + parts.join(QStringLiteral("; ")));
  // Clearing round_ empties the title, so ReadAll and WriteAll are accepted again.
  round_ = {};
}

void GainLink::Abort() {
  // The job that could not go on, and those waiting behind it: a round says which loops were
  // left; a single job is not repeated (the sender said why the command did not go out).
  const Wait wait = std::exchange(waiting_, Wait::kNone);
  wait_timer_.SetEnabled(false);
  std::deque<Job> left;
  // The queue is swapped out first, so the Next calls made inside Record find it empty and start
  // nothing.
  left.swap(queue_);
  if (job_.in_round) {
    round_.aborted = true;
    // A read becomes 未读取. A write whose read-back could not be sent becomes 已写入，未核对. Any other
    // write, where no write command went out, becomes 未写入.
    const QString outcome = !job_.write             ? kUnread
                            : wait == Wait::kVerify ? QStringLiteral("已写入，未核对")
                                                    : kNotWritten;
    Record(job_, outcome);
  }
  // Only round jobs are recorded; waiting single jobs are dropped without a log line.
  for (const Job& job : left) {
    if (job.in_round) Record(job, job.write ? kNotWritten : kUnread);
  }
}

}  // namespace tarvel::console
