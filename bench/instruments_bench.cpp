// Cost of the main window's instruments at the live refresh (every 40 ms): the horizon set to
// the same and to changing angles, and a read-out set to changing texts.
// Run with QT_QPA_PLATFORM=offscreen (QT_SCALE_FACTOR=2 for 200 %).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QString>
#include <array>
#include <memory>
#include <utility>

#include "views/attitude_indicator.h"
#include "views/attitude_indicator_view.h"
#include "widgets/readout_label.h"

namespace {

using tarvel::views::AttitudeIndicatorView;

std::unique_ptr<AttitudeIndicatorView> ShownHorizon() {
  auto view = std::make_unique<AttitudeIndicatorView>();
  view->show();
  QApplication::processEvents();
  return view;
}

// Angle texts a turning board sends: each pair changes the picture.
const std::array<QString, 4> kRolls{"-38.9", "-37.2", "-35.8", "-34.1"};
const std::array<QString, 4> kPitches{"-23.6", "-23.1", "-22.5", "-22.0"};

// One refresh as the main window did it before SetAttitude: a new picture drawn for every tick
// and painted by a view that shows what it is given (the angles are the same every time, which
// changed nothing then).
class PictureView final : public QWidget {
 public:
  void Show(QImage image) {
    image_ = std::move(image);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

 private:
  QImage image_;
};

void BM_HorizonPictureEveryRefresh(benchmark::State& state) {
  PictureView view;
  view.resize(tarvel::views::kPiczitaiSize);
  view.show();
  QApplication::processEvents();
  for (auto _ : state) {
    view.Show(tarvel::views::DrawAttitudeIndicator("-38.9", "-23.6"));
    QApplication::processEvents();
  }
}
BENCHMARK(BM_HorizonPictureEveryRefresh)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// One refresh with SetAttitude: the same angles as before (the board lies still) or new ones;
// the view is painted whenever it asks to be.
void BM_HorizonSetAttitude(benchmark::State& state) {
  const bool changing = state.range(0) != 0;
  auto view = ShownHorizon();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = changing ? i++ % kRolls.size() : 0;
    view->SetAttitude(kRolls[k], kPitches[k]);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_HorizonSetAttitude)
    ->ArgName("changing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

// setText of a shown read-out with a new text each time, without painting (the text changes
// many times between two paints), for a plain QLabel (as read-outs were) and a ReadoutLabel.
void BM_ReadoutSetText(benchmark::State& state) {
  std::unique_ptr<QLabel> label;
  if (state.range(0) != 0) {
    label = std::make_unique<tarvel::widgets::ReadoutLabel>(QStringLiteral("航向:0.0"));
  } else {
    label = std::make_unique<QLabel>(QStringLiteral("航向:0.0"));
  }
  label->setTextFormat(Qt::PlainText);
  label->resize(140, 20);
  label->show();
  QApplication::processEvents();
  std::array<QString, 64> texts;
  for (std::size_t i = 0; i < texts.size(); ++i)
    texts[i] = QStringLiteral("航向:%1").arg(100 + 0.1 * static_cast<double>(i), 0, 'f', 1);
  std::size_t i = 0;
  for (auto _ : state)
    label->setText(texts[i++ % texts.size()]);
}
BENCHMARK(BM_ReadoutSetText)->ArgName("readout")->Arg(0)->Arg(1)->MeasureProcessCPUTime();

}  // namespace
