#pragma once
// The console's tracking: the loop whose samples the board sends ("PID" list), the read-outs
// of the newest sample and the plot of target, current value and control output. The control
// output ("控制量", ±100..200 at a step) has its own axis at the plot's right, so target and
// current keep their scale; its box is remembered with the plot's view choices.
//
//  - The list sends the select frame when the user picks a loop (also the same one again) or
//    confirms an exactly typed loop name with Enter; typing alone sends nothing. loopPicked()
//    follows every such pick.
//  - Add() plots a sample at the plot's clock and returns its stamp; a sample after a gap in
//    the tracking frames breaks the curves first.

#include <QWidget>
#include <functional>

#include "link/reports.h"
#include "widgets/readout_label.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSettings;

namespace tarvel::station {
class Station;
}
namespace tarvel::widgets {
class WavePlot;
}

namespace tarvel::console {

class TrackingPanel : public QWidget {
  Q_OBJECT

 public:
  // `plot_clock` stamps the plot (empty: steady clock).
  TrackingPanel(station::Station& station, std::function<double()> plot_clock,
                QWidget* parent = nullptr);

  // The loop picked last and the plot's view choices, between runs (null: not kept).
  void RememberView(QSettings* memory);
  // The console's load step: the remembered loop (else roll) is selected, and the board told
  // if the port is open.
  void Start();
  // The loop tracked: 1..4, 0 before any.
  int loop() const;

  struct Stamp {
    double time;     // the plot's stamp of the sample
    bool after_gap;  // the tracking frames had stopped before it
  };
  Stamp Add(const link::TrackReport& report);
  // Marks on the plot: a step found at `time`; a change of gains now, labelled.
  void MarkStep(double time);
  void MarkChange(const QString& label);

 signals:
  void loopPicked(int loop);

 private:
  void Build(std::function<double()> plot_clock);
  void Pick();

  station::Station& station_;
  QComboBox* Combo1;           // the loop to track
  QCheckBox* Check1;           // "跟踪PID"
  QLabel* Label42;             // "目标值："
  QLabel* Label43;             // "当前值："
  QCheckBox* Check2;           // show the control-output trace
  QLabel* Label44;             // "控制量："
  QPushButton* Command7;       // "跟踪最新": the plot follows the newest samples again
  widgets::WavePlot* iPlotX1;  // 0 target, 1 current, 2 control output (right axis)
  widgets::StaleReadouts stale_;
  int first_loop_ = 0;  // the list's index the load step selects
};

}  // namespace tarvel::console
