#pragma once
// The console's "阶跃响应": the step threshold, the figures of the last step of the tracked
// loop, and the tuning log beside them: every verified write of gains (before and after) and
// every step with the gains in force on the board, newest first, exported as CSV by
// "导出记录…" (saved whole, like every file of the station).
//
//  - The tracking samples, stamped by the plot's clock, feed a tuning::StepAnalyzer with the
//    threshold of Spin1 ("阶跃阈值"). Each step it reports goes to the labels and the log, and
//    stepFound() lets the plot mark it.
//  - Picking another loop, changing the threshold or a gap in the samples starts the detection
//    afresh; the first two also clear the labels (the log keeps what it has). After another
//    loop is picked, the samples of the first kSelectSettleS are not analysed: the old loop's
//    may still be arriving.

#include <QWidget>
#include <limits>
#include <optional>

#include "tuning/step_response.h"
#include "tuning/tuning_log.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvel::station {
class Station;
}

namespace tarvel::console {

class GainLink;

class StepPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kSelectSettleS = 0.25;

  StepPanel(station::Station& station, const GainLink& gains, QWidget* parent = nullptr);

  // Detection afresh for `loop` (1..4); `settle`: another loop was picked.
  void Restart(int loop, bool settle);
  // A tracking sample at the plot's `time`; `after_gap`: the samples had stopped before it.
  void Add(double time, bool after_gap, double target, double current);
  // A verified write of `loop`'s gains, into the log.
  void AddWrite(int loop, const std::optional<tuning::LoopGains>& before,
                const tuning::LoopGains& after);

  const tuning::StepAnalyzer& analyzer() const { return steps_; }
  const tuning::TuningLog& log() const { return log_; }

 signals:
  void stepFound(double time);

 private:
  void Build();
  void ShowFigures(const tuning::StepFigures* last);
  void AddRow(const tuning::TuningEntry& entry);
  void Export();

  station::Station& station_;
  const GainLink& gains_;
  QDoubleSpinBox* Spin1;   // "阶跃阈值": the smallest change of the target that is a step
  QLabel* Label65;         // rise time of the last step
  QLabel* Label66;         // overshoot
  QLabel* Label67;         // settling time, or "未稳定"
  QLabel* Label68;         // steady-state error, "—" for a step that did not settle
  QTableWidget* Grid1;     // the tuning log, newest first
  QPushButton* Command17;  // "导出记录…"

  tuning::StepAnalyzer steps_;
  tuning::TuningLog log_;
  int loop_ = 0;
  bool settle_ = false;  // the next sample starts the wait after a pick
  double from_ = -std::numeric_limits<double>::infinity();  // plot time analysis starts at
};

}  // namespace tarvel::console
