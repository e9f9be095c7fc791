#include "widgets/wave_layers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "pixels.h"
#include "wave_plot_fixture.h"
#include "widgets/wave_style.h"

namespace tarvel::widgets {
namespace {

class WavePauseNoteTest : public test::WavePlotFixture {
 protected:
  // A falling ramp over the window in view, so the first curve crosses the note's corner.
  std::unique_ptr<WavePlot> Ramped() {
    auto plot = Make(2);
    for (int step = 0; step < 250; ++step) {
      now += 0.04;
      plot->AppendRow(0, {100.0 - step * 0.4, 50.0});
    }
    plot->RedrawNow();
    return plot;
  }
  // The note's text and the first curve's colour inside the corner the note takes.
  static std::pair<int, int> NoteAndCurve(const QImage& image, const QRect& corner) {
    return {test::CountNear(image, wave_style::kPausedText, 30, corner),
            test::CountNear(image, QColor(255, 0, 0), 30, corner)};
  }
};

struct PauseCase {
  const char* name;
  std::function<void(WavePlot&)> pause;
  std::function<void(WavePlot&)> resume;
};
void PrintTo(const PauseCase& c, std::ostream* os) {
  *os << c.name;
}
class WavePauseNoteWaysTest : public WavePauseNoteTest,
                              public ::testing::WithParamInterface<PauseCase> {};

TEST_P(WavePauseNoteWaysTest, APausedPlotSaysSoOverItsCurvesUntilResumed) {
  auto plot = Ramped();
  plot->layers().SetPausedNote(true);  // only to learn the corner it takes
  const QRect corner = plot->layers().paused_note_rect();
  plot->layers().SetPausedNote(false);
  ASSERT_FALSE(corner.isEmpty());
  const auto [note_before, curve_before] = NoteAndCurve(test::Render(*plot->plot()), corner);
  EXPECT_EQ(note_before, 0);
  ASSERT_GT(curve_before, 0);  // the curve passes under the note

  GetParam().pause(*plot);
  EXPECT_TRUE(plot->layers().paused_note_shown());
  const auto [note_paused, curve_paused] = NoteAndCurve(test::Render(*plot->plot()), corner);
  EXPECT_GT(note_paused, 10);
  EXPECT_EQ(curve_paused, 0);  // drawn over the curve, on its own dark box

  GetParam().resume(*plot);
  EXPECT_FALSE(plot->layers().paused_note_shown());
  const auto [note_after, curve_after] = NoteAndCurve(test::Render(*plot->plot()), corner);
  EXPECT_EQ(note_after, 0);
  EXPECT_GT(curve_after, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WavePauseNoteWaysTest,
    ::testing::Values(PauseCase{"menu_and_menu",
                                [](WavePlot& p) { p.tools().pause_action()->trigger(); },
                                [](WavePlot& p) { p.tools().pause_action()->trigger(); }},
                      PauseCase{"call_and_follow_newest", [](WavePlot& p) { p.SetPaused(true); },
                                [](WavePlot& p) { p.FollowNewest(); }},
                      PauseCase{"menu_and_call",
                                [](WavePlot& p) { p.tools().pause_action()->trigger(); },
                                [](WavePlot& p) { p.SetPaused(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture and the data are of the curves, not of the state of the view.
TEST_F(WavePauseNoteTest, PicturesAndTheExportLeaveTheNoteOut) {
  auto plot = Ramped();
  plot->SetPaused(true);
  const QRect corner = plot->layers().paused_note_rect();
  QTemporaryDir scratch;
  const QString path = scratch.filePath(QStringLiteral("paused.png"));
  ASSERT_TRUE(plot->tools().SavePictureTo(path));
  const QImage picture = QImage(path).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(picture.isNull());
  const auto [note, curve] = NoteAndCurve(picture, corner);
  EXPECT_EQ(note, 0);
  EXPECT_GT(curve, 0);
  EXPECT_EQ(plot->tools().CsvInView().find(wave_style::kPausedNote.toStdString()),
            std::string::npos);
  EXPECT_TRUE(plot->layers().paused_note_shown());  // still on screen
}

struct MarkCase {
  const char* name;
  MarkKind kind;
  QString label;
  QColor drawn, not_drawn;  // the line's colour, and the other kind's
  bool labelled;
};
void PrintTo(const MarkCase& c, std::ostream* os) {
  *os << c.name;
}
class WaveMarkTest : public test::WavePlotFixture,
                     public ::testing::WithParamInterface<MarkCase> {};

// A mark is drawn as its kind says, in pictures too, and goes with the points the retention drops.
TEST_P(WaveMarkTest, AMarkIsDrawnByItsKindAndDroppedWithThePoints) {
  const MarkCase& c = GetParam();
  WavePlotOptions options;
  options.channels = {{"c0", QColor(255, 0, 0)}};
  options.retention_s = 20;
  auto plot = Make(std::move(options));
  Feed(*plot, 4, 50);
  const double at = plot->newest_time();
  plot->AddMark(at, c.kind, c.label);
  Feed(*plot, 4, 50);
  plot->RedrawNow();
  plot->canvas().LayOut();
  const QRect area = plot->plot()->axisRect()->rect();
  const int x = static_cast<int>(std::round(plot->plot()->xAxis->coordToPixel(at)));
  const QRect line(x - 1, area.top() + 30, 3, area.height() - 40);  // below any label
  const QRect beside(x + 3, area.top(), 40, 20);                    // where the label goes
  for (const QImage& image :
       {test::Render(*plot->plot()),
        plot->plot()->toPixmap().toImage().convertToFormat(QImage::Format_RGB32)}) {
    EXPECT_GT(test::CountNear(image, c.drawn, 20, line), 10);
    EXPECT_EQ(test::CountNear(image, c.not_drawn, 20, line), 0);
    EXPECT_EQ(test::CountNear(image, c.drawn, 20, beside) > 5, c.labelled);
  }

  Feed(*plot, 14, 50);  // the mark's time is still inside the retained 20 s
  EXPECT_EQ(plot->layers().mark_count(), 1);
  Feed(*plot, 6, 50);  // and has left them, with the points of its time
  EXPECT_EQ(plot->layers().mark_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WaveMarkTest,
    ::testing::Values(
        MarkCase{
            "step", MarkKind::kStep, {}, wave_style::kMarkLine, wave_style::kChangeMark, false},
        MarkCase{"change", MarkKind::kChange, QStringLiteral("写入"), wave_style::kChangeMark,
                 wave_style::kMarkLine, true},
        MarkCase{"change_without_label",
                 MarkKind::kChange,
                 {},
                 wave_style::kChangeMark,
                 wave_style::kMarkLine,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvel::widgets
