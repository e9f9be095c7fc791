/*
 * Runs the calibration window. While the window is visible, sensor frames from the link session
 * reach AddSample, which keeps each live magnetometer reading together with the same frame's
 * accelerometer reading. While shown, analysis_timer refits those samples through Analysis_Tick,
 * and ShowAnalysis fills the quality panel and grows the window. Timer1 separately copies the
 * station's six extremes into Label4 to Label9. Begin tells the board to start and clears the
 * session, and Command1_Click refreshes the analysis before it judges coverage and sends the save
 * command.
 */
#include "calib/hmc5883_calib.h"

#include <QLabel>
#include <QPushButton>

#include "calib/coverage_view.h"
#include "calib/quality_texts.h"
#include "link/commands.h"
#include "magfit/sample_csv.h"
#include "session/outcome.h"
#include "widgets/number_texts.h"

namespace tarvel::calib {
namespace {

constexpr int kRefreshMs = 50;                  // the extremes read-outs, once loaded
constexpr std::size_t kAnalysedSamples = 4000;  // fitted at most, taken evenly through them

QString Value(float v) {
  return widgets::Decimal(v);
}

}  // namespace

// BuildControls comes first because ShowAnalysis and the connections use the labels, view and
// buttons it creates; the first ShowAnalysis fills the panel from an empty analysis.
hmc5883_calib::hmc5883_calib(station::Station& station, platform::ConfirmBox& confirm,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station), confirm_(confirm) {
  BuildControls();
  ShowAnalysis();
  connect(Command1, &QPushButton::clicked, this, &hmc5883_calib::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &hmc5883_calib::Command2_Click);
  connect(&Timer1, &platform::Timer::tick, this, &hmc5883_calib::Timer1_Tick);
  connect(&analysis_timer, &platform::Timer::tick, this, &hmc5883_calib::Analysis_Tick);
  connect(&station_.session, &station::LinkSession::motionFrame, this, &hmc5883_calib::AddSample);
}

// loaded_ keeps this to once per window; zeroing the record makes the read-outs start from this
// calibration rather than from extremes that frames had already written.
void hmc5883_calib::EnsureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  station_.mag_extremes = {};
  Timer1.SetEnabled(true);
  Timer1.SetInterval(kRefreshMs);
}

// Clearing analysed_ makes the next Analysis_Tick refit even if the sample count then matches
// analysed_count_ (for example both 0).
void hmc5883_calib::StartSession() {
  samples_.clear();
  gravity_.clear();
  analysed_ = false;
  analysed_count_ = 0;
  analysis_ = {};
  ShowAnalysis();
}

void hmc5883_calib::Begin() {
  station_.sender.SendLogged(link::MagBeginCommand(), QStringLiteral("开始磁标定"));
  StartSession();
}

void hmc5883_calib::showEvent(QShowEvent* event) {
  EnsureLoaded();
  analysis_timer.SetEnabled(true);
  QWidget::showEvent(event);
}

// The refit costs time and only shows on a visible panel, so its timer runs only between show and
// hide.
void hmc5883_calib::hideEvent(QHideEvent* event) {
  analysis_timer.SetEnabled(false);
  QWidget::hideEvent(event);
}

void hmc5883_calib::Timer1_Tick() {
  const station::MagExtremes& e = station_.mag_extremes;
  Label4->setText(QStringLiteral("min_hx:") + Value(e.min_hx));
  Label5->setText(QStringLiteral("min_hy:") + Value(e.min_hy));
  Label6->setText(QStringLiteral("min_hz:") + Value(e.min_hz));
  Label7->setText(QStringLiteral("max_hx:") + Value(e.max_hx));
  Label8->setText(QStringLiteral("max_hy:") + Value(e.max_hy));
  Label9->setText(QStringLiteral("max_hz:") + Value(e.max_hz));
}

// Both vectors grow together, so index i in each comes from the same frame, the pairing
// DipFromGravity relies on.
void hmc5883_calib::AddSample(const link::MotionReport& m, station::Delivery how) {
  if (!isVisible() || how != station::Delivery::kLive) return;  // not a replay's repeats
  samples_.push_back(
      {static_cast<double>(m.mag_x), static_cast<double>(m.mag_y), static_cast<double>(m.mag_z)});
  gravity_.push_back(
      {static_cast<double>(m.acc_x), static_cast<double>(m.acc_y), static_cast<double>(m.acc_z)});
}

void hmc5883_calib::Analysis_Tick() {
  // The count test is enough because samples_ only grows until StartSession clears it, and that
  // also resets analysed_.
  if (analysed_ && analysed_count_ == samples_.size()) return;
  analysis_ = magfit::Analyse(samples_, kAnalysedSamples, gravity_);
  analysed_ = true;
  analysed_count_ = samples_.size();
  ShowAnalysis();
}

void hmc5883_calib::ShowAnalysis() {
  std::optional<double> dip;
  // A circle from one turn has its centre in its own plane: the field would seem level.
  if (analysis_.fit && analysis_.directions_known)
    dip = magfit::DipFromGravity(samples_, gravity_, *analysis_.fit);
  // dip stays empty without a fit or known directions; DescribeQuality then reports the dip as
  // unknown and assumes 0°.
  const QualityTexts t = DescribeQuality(analysis_, station_.mag_extremes, dip);
  coverage_view->SetCoverage(analysis_.coverage);
  coverage_label->setText(t.coverage);
  next_step_label->setText(t.next_step);
  stage_label->setText(t.stage);
  fit_label->setText(t.fit);
  board_label->setText(t.board);
  GrowToContent();
}

void hmc5883_calib::Command1_Click() {
  // The coverage of every sample so far, not of the last half-second's analysis.
  Analysis_Tick();
  const double coverage = analysis_.coverage.percent();
  if (coverage < kSaveCoveragePct) {
    // The message names the cause: no samples at all, a single axis of rotation (no percentage can
    // be given), or the measured share under kSaveCoveragePct.
    const QString text =
        samples_.empty()
            ? QStringLiteral("没有收到磁力计原始数据，无法判断转动是否充分。仍要保存标定吗？")
        : !analysis_.directions_known
            ? QStringLiteral(
                  "目前只绕一个轴转过，标定结果可能不准确（建议覆盖至少 %1% 的方向）。"
                  "仍要保存标定吗？")
                  .arg(kSaveCoveragePct)
            : QStringLiteral(
                  "目前只覆盖了 %1% 的方向（建议至少 %2%），标定结果可能不准确。"
                  "仍要保存标定吗？")
                  .arg(widgets::Fixed(coverage, 0))
                  .arg(kSaveCoveragePct);
    // Declining sends nothing and leaves the window open.
    if (!confirm_.Ask(QStringLiteral("保存标定"), text)) return;
  }
  // With the port closed nothing reaches the board: hiding the window would look like a
  // saved calibration, so say so and leave it open.
  if (!station_.sender.SendLogged(link::MagSaveCommand(), QStringLiteral("保存磁力标定数据"))) {
    station_.log.Post(QStringLiteral("串口没有打开，磁力计标定没有保存"));
    return;
  }
  // Only hidden: Timer1 keeps running and the samples stay for a later save or "保存样本".
  hide();
}

void hmc5883_calib::Command2_Click() {
  // The CSV text is built now from every sample so far; SaveAskedCsv asks through the station's
  // dialogs where it goes.
  session::Outcome(station_.log)
      .SaveAskedCsv(station_.dialogs, session::FileKind::kMagSamples,
                    QStringLiteral("保存磁力计样本"), QStringLiteral("mag_samples"),
                    magfit::SampleCsvText(samples_),
                    QStringLiteral("（%1 个）").arg(samples_.size()));
}

}  // namespace tarvel::calib
