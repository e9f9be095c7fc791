#pragma once
// GainLink: the five loops' gains between the console's boxes and the board. It keeps the
// tuning::GainBook (what the board has, what the boxes hold) and runs every read and write of
// gains as a queue of jobs, one at a time, each waiting for the board's answer:
//  - A read sends the loop's read command and waits up to kWaitMs for its PID frame; the
//    board's gains then go into the book (and into the boxes, or not, see Read).
//  - A write sends the boxes' gains and reads the loop back; the read-back is compared with
//    what was sent bit for bit (GainBook::Verify). Only then do the board's values change in
//    the book, and the log says "<loop> 已写入并核对" or names each gain the board did not take
//    with what it answered. A loop whose board values are not known yet (a gain set loaded
//    before any read) is read first, keeping the boxes, so the write has gains to compare
//    with and the tuning log a "before".
//  - "全部读取" and "全部写入" are rounds of such jobs with one line in the log at the end,
//    the loops grouped by outcome. A command that cannot go out (the port closed meanwhile, a
//    replay) ends everything queued, and the log says which loops were left.
//  - A read over boxes the user typed or loaded and has not written asks first (the console's
//    yes/no question, "否" the default) whether the board's gains replace them; "否" still
//    reads, and keeps the user's boxes, marked where they differ from the board.
//  - A PID frame nobody waits for (the board's own, or a late answer) updates the board's
//    values and never replaces a user's box.
// Questions are asked only from the user's actions (Read, ReadAll), never from a frame or a
// tick.

#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "link/reports.h"
#include "platform/timer.h"
#include "tuning/gain_book.h"

namespace tarvel::platform {
class ConfirmBox;
}
namespace tarvel::station {
class Station;
}

namespace tarvel::console {

// "横滚PID" .. "角度平衡PID" for loops 1..5 (empty for other numbers).
QString LoopName(int loop);
// "Pk", "Ik", "Dk" for gains 0..2, as the log names them.
QString GainName(int gain);

class GainLink : public QObject {
  Q_OBJECT

 public:
  static constexpr int kLoops = tuning::GainBook::kLoops;
  static constexpr int kWaitMs = 500;  // for each answer of the board

  GainLink(station::Station& station, platform::ConfirmBox& confirm, QObject* parent = nullptr);

  const tuning::GainBook& book() const { return book_; }

  // The user's side: a typed box (its value, or none for a text that is not a gain), a set.
  void Type(int loop, int gain, std::optional<float> value);
  void Load(const tuning::GainSet& set);

  // The board's side; each queues its jobs behind those already waiting.
  void Read(int loop);
  void Write(int loop);
  // Ignored while a round is running (it goes on).
  void ReadAll();
  void WriteAll();
  bool busy() const { return waiting_ != Wait::kNone || !queue_.empty(); }

  // A PID frame from the board.
  void OnPid(const link::PidReport& report);

 signals:
  void changed(int loop);  // the book changed for `loop`
  // A write of `loop` was not sent: a box holds no gain (the panel says which and why).
  void refused(int loop);
  // The board's gains of `loop` changed by a write, as read back (after).
  void written(int loop, std::optional<tuning::LoopGains> before, tuning::LoopGains after);

 private:
  enum class Wait { kNone, kRead, kBefore, kVerify };
  struct Job {
    bool write = false;
    int loop = 0;
    tuning::GainBook::Boxes boxes = tuning::GainBook::Boxes::kReplace;  // for reads
    bool in_round = false;
  };
  // A round's outcomes, the loops grouped by outcome text in the order they first came.
  struct Round {
    QString title;  // "全部读取" or "全部写入"; empty: no round
    int jobs_left = 0;
    bool aborted = false;
    std::vector<std::pair<QString, QStringList>> outcomes;
  };

  // Whether the user agrees to replace the unwritten boxes of `loops` by the board's gains.
  tuning::GainBook::Boxes AskBoxes(const std::vector<int>& loops);
  void Queue(Job job);
  void Next();
  void Ask(int loop, Wait wait);
  void SendWrite();
  // The outcome of `job`: said in the log (a round's at its end); then the next job.
  void Record(const Job& job, const QString& outcome);
  void EndRound();
  void Abort();
  void TimedOut();

  station::Station& station_;
  platform::ConfirmBox& confirm_;
  tuning::GainBook book_;
  std::deque<Job> queue_;
  Job job_;  // the job being done while waiting_ is not kNone
  Wait waiting_ = Wait::kNone;
  tuning::LoopGains sent_;                   // the write being verified
  std::optional<tuning::LoopGains> before_;  // the board's gains before it
  Round round_;
  platform::Timer wait_timer_{kWaitMs, this};
};

}  // namespace tarvel::console
