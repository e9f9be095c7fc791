#pragma once
// hmc5883_calib, the magnetometer calibration window ("HMC5883L 磁力计标定过程"): guides the
// user through turning the board, shows the six extremes the board reports, and sends the
// save command with "保存标定".
//
// Contract:
//  - The six extremes live in the station's record (written by the extremes frames whether
//    or not this window exists); the load step (first show, or first show after the close
//    box) zeroes them and starts Timer1 at 50 ms, whose tick shows them in Label4..Label9.
//  - "保存标定" sends the save command once and hides the window; the window stays loaded and
//    Timer1 keeps running. When the coverage of the session's samples is under 60 % it first
//    asks for confirmation (a user action, never from the receive path). With the port closed
//    the command cannot go: the log says the calibration was not saved and the window stays.
//  - While the window is visible, the raw magnetometer readings of the sensor frames are
//    collected as the session's samples; StartSession() (a new calibration) forgets them.
//    Every 500 ms while visible and only when there are new samples, the quality panel shows
//    the coverage, the fit, its stage and why a fuller one is refused, the next step to take,
//    and what the board's min/max correction would leave as heading error.
//  - "保存样本" writes the samples as a CSV file (mx,my,mz, raw counts).
//  - Its texts wrap at the window's width; the window grows as tall as they need (it never
//    shrinks by itself) while it stays whole on its screen, and scrolls beyond that.
//
// Controls keep window-style names and are public so the tests can read them; the handlers
// are public for the same reason and are what the signals call.

#include <QWidget>
#include <array>
#include <vector>

#include "magfit/analysis.h"
#include "magfit/vec.h"
#include "platform/confirm_box.h"
#include "platform/timer.h"
#include "station/station.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace tarvel::widgets {
class FrameBox;
}

namespace tarvel::calib {

class CoverageView;

class hmc5883_calib : public QWidget {
  Q_OBJECT

 public:
  // Below this coverage "保存标定" asks first.
  static constexpr double kSaveCoveragePct = 60;
  // The quality panel is brought up to date this often while the window is visible.
  static constexpr int kAnalysisMs = 500;

  // `station` (whose file dialogs ask where samples go) and `confirm` must outlive the window.
  hmc5883_calib(station::Station& station, platform::ConfirmBox& confirm,
                QWidget* parent = nullptr);

  void EnsureLoaded();  // the load step, once per life of the window
  bool loaded() const { return loaded_; }
  // A calibration starts: the samples of an earlier one are forgotten.
  void StartSession();
  // The user confirmed a new calibration: the board is told to start ("开始磁标定"), and so
  // does a fresh session here.
  void Begin();

  void Timer1_Tick();     // the six extremes
  void Command1_Click();  // "保存标定"
  void Command2_Click();  // "保存样本"
  void Analysis_Tick();   // the quality panel
  // Adds one sensor frame's readings to the session (while visible).
  void AddSample(const link::MotionReport& motion,
                 station::Delivery how = station::Delivery::kLive);

  const std::vector<magfit::Vec3>& samples() const { return samples_; }
  const magfit::Analysis& analysis() const { return analysis_; }

  // --- The guided steps and the board's extremes
  widgets::FrameBox* Frame1;  // "第一步"
  widgets::FrameBox* Frame2;  // "第二步"
  widgets::FrameBox* Frame3;  // "当前值": the six extremes
  QLabel* Label4;             // "min_hx:"
  QLabel* Label5;             // "min_hy:"
  QLabel* Label6;             // "min_hz:"
  QLabel* Label7;             // "max_hx:"
  QLabel* Label8;             // "max_hy:"
  QLabel* Label9;             // "max_hz:"
  QLabel* Label10;            // what to do after the two steps
  QPushButton* Command1;      // "保存标定"

  // --- The quality of what has been turned so far
  widgets::FrameBox* Frame4;    // "标定质量"
  CoverageView* coverage_view;  // the 80 cells on two hemispheres, empty ones outlined
  QLabel* coverage_label;       // share of cells filled, samples
  QLabel* next_step_label;      // the step that fills the largest empty region
  QLabel* stage_label;          // fit stage in use and why a fuller one is refused
  QLabel* fit_label;            // offset, matrix, radius, RMS residual
  QLabel* board_label;          // the board's min/max correction and its heading error
  QPushButton* Command2;        // "保存样本"
  platform::Timer Timer1{100};  // the extremes read-outs; 50 ms once loaded
  platform::Timer analysis_timer{kAnalysisMs};

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void BuildControls();
  void ShowAnalysis();
  // Makes the window taller when its texts need more room than it has (never smaller: a
  // window that changes size under the pointer is hard to use), as far as its screen allows.
  void GrowToContent();

  station::Station& station_;
  platform::ConfirmBox& confirm_;
  QScrollArea* scroll_area_ = nullptr;  // all of the window, scrolled when the screen is short
  bool loaded_ = false;
  std::vector<magfit::Vec3> samples_;  // raw magnetometer counts
  std::vector<magfit::Vec3> gravity_;  // the accelerometer at the same moments
  std::size_t analysed_count_ = 0;     // samples the shown analysis was made from
  bool analysed_ = false;
  magfit::Analysis analysis_;
};

}  // namespace tarvel::calib
