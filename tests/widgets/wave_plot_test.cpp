/*
 * Tests of the waveform plot's behaviour: each builds a plot through the fixture, whose clock
 * returns the test's `now`, so every Append is stamped with whatever time the test last set. Data
 * goes in through Append, AppendRow, Break or Feed. Appending only marks a redraw as pending, so
 * the tests call RedrawNow before they read the canvas's time and value ranges, the view's follow,
 * fit and pause state, or the cursor's lines. The exports (CSV, SVG, PDF, picture) are read back
 * and compared with the points held in the plot's graphs.
 */
#include "widgets/wave_plot.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "wave_plot_fixture.h"
#include "widgets/wave_canvas.h"

#ifndef _WIN32
#include "support/room_left.h"
#endif

namespace tarvel::widgets {
namespace {

using test::kStart;

class WavePlotTest : public test::WavePlotFixture {};

TEST_F(WavePlotTest, HiddenChannelKeepsCollectingAndIsLeftOutOfTheFit) {
  auto plot = Make(3);
  plot->SetChannelVisible(1, false);
  for (int i = 0; i < 50; ++i) {
    now += 0.04;
    plot->Append(0, 10);
    plot->Append(1, 1000);  // far outside the visible curves
    plot->Append(2, i % 2 ? -20 : 20);
  }
  plot->RedrawNow();
  // The hidden channel still stores every one of its 50 points; hiding it only removes its curve
  // and its values from the fit.
  EXPECT_EQ(plot->point_count(1), 50);
  EXPECT_TRUE(plot->channel_visible(0));
  EXPECT_FALSE(plot->plot()->graph(1)->visible());
  EXPECT_LT(plot->canvas().value_range().lower, -20);
  EXPECT_GT(plot->canvas().value_range().upper, 20);
  EXPECT_LT(plot->canvas().value_range().upper, 30);  // 5 % margin of a 40 span

  // Showing it again takes effect at the next redraw, when the fit must take in the 1000s.
  plot->SetChannelVisible(1, true);
  plot->RedrawNow();
  EXPECT_GT(plot->canvas().value_range().upper, 1000);
}

TEST_F(WavePlotTest, ValueFitCoversOnlyThePointsInTheTimeWindowAndSkipsNonFiniteValues) {
  auto plot = Make(1);
  EXPECT_EQ(plot->canvas().value_range(), QCPRange(1, 361));  // before any data
  plot->Append(0, 500);  // a spike that scrolls out of the 8.64 s window
  Feed(*plot, 10, 3);
  plot->Append(0, std::numeric_limits<double>::infinity());
  plot->Append(0, std::numeric_limits<double>::quiet_NaN());
  plot->Append(7, 1e9);  // unknown channel
  plot->RedrawNow();
  // 253 = the spike at kStart, plus lround(10 * 25) = 250 fed points, plus the infinite and NaN
  // points, which are stored though the fit skips them. The point for channel 7 adds nothing to
  // channel 0.
  EXPECT_EQ(plot->point_count(0), 253);
  EXPECT_LT(plot->canvas().value_range().lower, 3);
  EXPECT_GT(plot->canvas().value_range().upper, 3);
  EXPECT_LT(plot->canvas().value_range().upper, 5);  // a flat line gets a small band around it
}

TEST_F(WavePlotTest, FollowsTheNewestPointUntilPannedOrZoomed) {
  auto plot = Make(2);
  Feed(*plot, 20, 1);
  plot->RedrawNow();
  EXPECT_TRUE(plot->view().following());
  EXPECT_DOUBLE_EQ(plot->canvas().time_range().upper, now);
  EXPECT_NEAR(plot->canvas().time_range().size(), 8.64, 1e-9);

  // The first pass pans and the second zooms. FollowNewest at the end of each pass restores
  // following, so both passes start from the same state.
  for (const bool zoom : {false, true}) {
    if (zoom) {
      plot->canvas().ZoomTime(0.5);
    } else {
      plot->canvas().PanTime(-5);
    }
    EXPECT_FALSE(plot->view().following());
    const QCPRange parked = plot->canvas().time_range();
    Feed(*plot, 2, 1);
    plot->RedrawNow();
    // While parked, two more seconds of points leave the time range exactly as it was.
    EXPECT_EQ(plot->canvas().time_range(), parked);

    plot->FollowNewest();
    EXPECT_TRUE(plot->view().following());
    EXPECT_DOUBLE_EQ(plot->canvas().time_range().upper, now);
    EXPECT_NEAR(plot->canvas().time_range().size(), 8.64, 1e-9);
  }
}

// dx and dy are the drag's offset in pixels. The two flags say whether the view should still
// follow the newest point and still fit the values once the mouse is released.
struct Drag {
  int dx, dy;
  bool following_after, fitting_after;
};
void PrintTo(const Drag& drag, std::ostream* os) {
  *os << "drag by (" << drag.dx << ", " << drag.dy << ")";
}
class WavePlotDragTest : public WavePlotTest, public ::testing::WithParamInterface<Drag> {};

TEST_P(WavePlotDragTest, MouseDragStopsFollowingOrFittingOfTheAxisItMoves) {
  auto plot = Make(1);
  Feed(*plot, 10, 50);
  plot->RedrawNow();
  const QPoint from = Centre(*plot);
  const QPoint to = from + QPoint(GetParam().dx, GetParam().dy);
  // A press, a single move and a release at the same point, sent straight to the plot's surface as
  // a real drag would arrive.
  Mouse(*plot, QEvent::MouseButtonPress, from, Qt::LeftButton);
  Mouse(*plot, QEvent::MouseMove, to, Qt::LeftButton);
  Mouse(*plot, QEvent::MouseButtonRelease, to, Qt::NoButton);
  EXPECT_EQ(plot->view().following(), GetParam().following_after);
  EXPECT_EQ(plot->view().fitting_values(), GetParam().fitting_after);
  // Whatever the drag stopped, FollowNewest turns both following and value fitting back on.
  plot->FollowNewest();
  EXPECT_TRUE(plot->view().following() && plot->view().fitting_values());
}

INSTANTIATE_TEST_SUITE_P(Directions, WavePlotDragTest,
                         ::testing::Values(Drag{120, 2, false, true},  // wobble is tolerated
                                           Drag{0, 100, true, false}, Drag{60, 80, false, false}));

TEST_F(WavePlotTest, WheelZoomsTimeAndCtrlWheelZoomsValues) {
  auto plot = Make(1);
  Feed(*plot, 10, 50);
  plot->RedrawNow();
  const QCPRange values = plot->canvas().value_range();
  // One wheel notch (120 units) at the centre of the axes: with no modifier only the time axis
  // zooms, and the fitted value range stays untouched.
  Wheel(*plot, Qt::NoModifier);
  EXPECT_FALSE(plot->view().following());
  EXPECT_LT(plot->canvas().time_range().size(), 8.6);
  EXPECT_EQ(plot->canvas().value_range(), values);
  EXPECT_TRUE(plot->view().fitting_values());

  // With Ctrl held the value axis zooms instead, and that stops the automatic fit.
  Wheel(*plot, Qt::ControlModifier);
  EXPECT_LT(plot->canvas().value_range().size(), values.size());
  EXPECT_FALSE(plot->view().fitting_values());
}

TEST_F(WavePlotTest, RedrawsAreCoalescedAndSkippedWhenNothingChanged) {
  auto plot = Make(12);
  const int before = plot->canvas().replot_count();
  EXPECT_FALSE(plot->canvas().redraw_pending());
  // A thousand appends over 12 channels cause no replot; they only leave one redraw pending.
  for (int i = 0; i < 1000; ++i)
    plot->Append(i % 12, i);
  EXPECT_EQ(plot->canvas().replot_count(), before);
  EXPECT_TRUE(plot->canvas().redraw_pending());
  plot->RedrawNow();
  // The second call has nothing new to draw, so the count rises by exactly one.
  plot->RedrawNow();
  EXPECT_EQ(plot->canvas().replot_count(), before + 1);
  EXPECT_FALSE(plot->canvas().redraw_pending());
}

TEST_F(WavePlotTest, AHiddenPlotIsNotDrawnAndCatchesUpWhenShown) {
  auto plot = Make(3);
  plot->hide();
  const int before = plot->canvas().replot_count();
  Feed(*plot, 1, 7);
  plot->RedrawNow();
  // While the plot is hidden, RedrawNow draws nothing, even with a second of new points waiting.
  EXPECT_EQ(plot->canvas().replot_count(), before);
  plot->show();
  // Showing the plot triggers exactly one replot, which catches up on the 25 points fed during
  // that second.
  EXPECT_EQ(plot->canvas().replot_count(), before + 1);
  EXPECT_EQ(plot->point_count(0), 25);
}

// A day at the full 25 points per second, on a shown and a hidden channel rather than twelve:
// the trimming is per channel, and twelve would take half a minute under the sanitizers. The
// benchmark runs the full twelve-channel day.
TEST_F(WavePlotTest, DayLongSessionKeepsOnlyTheRetainedMinutes) {
  auto plot = Make(2);
  plot->SetChannelVisible(1, false);
  for (int hour = 0; hour < 24; ++hour) {
    // Each hour feeds lround(3600 * 25) = 90000 points per channel, about 2.16 million per channel
    // over the day. The redraw after every hour lets the retention trim as the data grows.
    Feed(*plot, 3600, std::sin(hour));
    plot->RedrawNow();
  }
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    // The channels keep between 600 and 660 seconds of points, that is 15000 to 16501 points,
    // whether the channel is shown or hidden.
    EXPECT_GE(plot->point_count(c), 600 * 25);  // ten minutes to pan back through
    EXPECT_LE(plot->point_count(c), 660 * 25 + 1);
    // The oldest point kept is at least ten minutes older than the newest one.
    EXPECT_LE(plot->plot()->graph(c)->data()->constBegin()->key, now - 600);
  }
}

TEST_F(WavePlotTest, PrintPreviewOpensWithoutBlockingAndRendersOnePage) {
  auto plot = Make(3);
  Feed(*plot, 5, 10);
  // The dialog is found as a child of the plot. processEvents then lets the preview widget lay out
  // its pages.
  plot->ShowPrintPreview();  // returns: no nested event loop
  auto* dialog = plot->findChild<QPrintPreviewDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  QApplication::processEvents();
  auto* preview = dialog->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->pageCount(), 1);
  dialog->close();
}

// The rows of an exported CSV: the time, then one cell per column ("" when empty).
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  // rfind with a start position of 0 only matches at the very beginning, so this checks that the
  // text starts with the mark.
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);  // UTF-8 byte-order mark
  std::vector<std::vector<std::string>> rows;
  // Skips the three bytes of the mark. Each line must then end in CRLF.
  std::size_t at = 3;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos);
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    // Each comma starts a new cell, so a line with n commas yields n + 1 cells, and an empty cell
    // stays as "".
    std::vector<std::string> cells(1);
    for (const char c : line) {
      if (c == ',') {
        cells.emplace_back();
      } else {
        cells.back() += c;
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST_F(WavePlotTest, ExportedCsvReadsBackAsThePointsInView) {
  auto plot = Make(3);
  plot->SetChannelVisible(1, false);
  // 500 steps of 40 ms make 20 s of data.
  for (int i = 0; i < 500; ++i) {  // 20 s, one shared stamp per refresh
    now += 0.04;
    if (i == 300) plot->Break(0, 3);
    // Values that only read back exactly when written in full.
    const double exact = 0.1 * i + 1.0 / 3;
    // On every seventh step only channel 2 gets a point, so that row's time has no value for
    // channel 0.
    if (i % 7 == 0) {
      plot->Append(2, -exact);  // a stamp of its own: channel 0 has no point there
    } else {
      // All three channels share one stamp. The 1e300 on the hidden channel 1 must not reach the
      // file.
      plot->AppendRow(0, {exact, 1e300, -exact});
    }
  }
  plot->RedrawNow();
  plot->canvas().PanTime(-6);  // the gap at 12 s lies inside 5.36 .. 14 s
  const QCPRange window = plot->canvas().time_range();

  const auto rows = CsvRows(plot->tools().CsvInView());
  ASSERT_GT(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"时间 (s)", "c0", "c2"}));  // hidden c1 left out
  // Every point of the visible channels inside the window, and nothing else; one row a stamp.
  std::map<std::pair<int, double>, double> expected;  // (channel, time in the file) -> value
  // The file's time column counts seconds back from the newest point in view, so the newest point
  // is found across both visible channels first. The expected keys are then taken relative to it.
  double newest = 0;
  for (const int channel : {0, 2}) {
    for (const QCPGraphData& point : *plot->plot()->graph(channel)->data()) {
      if (point.key >= window.lower && point.key <= window.upper)
        newest = std::max(newest, point.key);
    }
  }
  for (const int channel : {0, 2}) {
    for (const QCPGraphData& point : *plot->plot()->graph(channel)->data()) {
      if (point.key >= window.lower && point.key <= window.upper)
        expected[{channel, point.key - newest}] = point.value;
    }
  }
  std::size_t cells = 0;
  bool gap_seen = false;
  std::vector<double> times;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 3u);
    // Looking the time up in the map by exact double equality only works if the file writes each
    // time so that it reads back exactly.
    const double time = std::stod(rows[r][0]);
    times.push_back(time);
    for (const int column : {1, 2}) {
      const int channel = column == 1 ? 0 : 2;
      const std::string& cell = rows[r][static_cast<std::size_t>(column)];
      const auto found = expected.find({channel, time});
      if (found == expected.end()) {
        EXPECT_EQ(cell, "") << "row " << r;
        continue;
      }
      ++cells;
      // The NaN left by the Break is a point of its own and is exported as an empty cell.
      if (std::isnan(found->second)) {
        gap_seen = true;
        EXPECT_EQ(cell, "");
      } else {
        EXPECT_EQ(std::stod(cell), found->second) << "row " << r;
      }
    }
  }
  // Each expected point is matched once, so no point in view is missing from the file and no extra
  // one is present.
  EXPECT_EQ(cells, expected.size());
  EXPECT_TRUE(gap_seen);
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_EQ(std::adjacent_find(times.begin(), times.end()), times.end());  // rows stay distinct
  // The last row is the newest point, at time 0.
  EXPECT_EQ(times.back(), 0);
}

TEST_F(WavePlotTest, PauseFreezesTheViewWhileStoringAndResumeShowsEverything) {
  auto plot = Make(2);
  Feed(*plot, 10, 5);
  plot->RedrawNow();
  plot->SetTimeAxisShown(true);
  plot->tools().pause_action()->trigger();
  EXPECT_TRUE(plot->view().paused());
  // The pause action's label switches to the resume text and switches back when the action is
  // triggered again.
  EXPECT_EQ(plot->tools().pause_action()->text(), "继续");
  const QCPRange frozen = plot->canvas().time_range();
  const QStringList labels = plot->layers().TimeTickLabels();
  const int replots = plot->canvas().replot_count();
  Feed(*plot, 3, 500);
  // While paused, new points alone leave no redraw pending. The explicit RedrawNow below still
  // replots exactly once.
  EXPECT_FALSE(plot->canvas().redraw_pending());  // new points alone redraw nothing
  plot->RedrawNow();
  EXPECT_EQ(plot->canvas().time_range(), frozen);
  // The 500s appended while paused do not reach the value axis, yet point_count shows them stored:
  // 250 + lround(3 * 25) = 325.
  EXPECT_LT(plot->canvas().value_range().upper, 500);
  EXPECT_EQ(plot->layers().TimeTickLabels(), labels);
  EXPECT_EQ(plot->point_count(0), 325);
  EXPECT_EQ(plot->canvas().replot_count(), replots + 1);

  plot->tools().pause_action()->trigger();
  EXPECT_FALSE(plot->view().paused());
  EXPECT_EQ(plot->tools().pause_action()->text(), "暂停");
  EXPECT_TRUE(plot->view().following());
  // Resuming jumps to the newest point, and the refit now takes in the 500s.
  EXPECT_DOUBLE_EQ(plot->canvas().time_range().upper, now);
  EXPECT_GT(plot->canvas().value_range().upper, 500);
}

TEST_F(WavePlotTest, TimeAxisLabelsSaySecondsBeforeTheNewestPoint) {
  auto plot = Make(1);
  EXPECT_FALSE(plot->time_axis_shown());
  QSignalSpy changed(plot.get(), &WavePlot::viewOptionsChanged);
  plot->tools().time_axis_action()->trigger();  // as the user does it
  EXPECT_TRUE(plot->time_axis_shown());
  EXPECT_EQ(changed.count(), 1);
  now += 0.013;  // the newest point off any round number of the clock
  Feed(*plot, 20, 1);
  plot->RedrawNow();
  // Ticks every 2 s across the 8.64 s window. Labels are seconds before the newest point, so the
  // 0.013 s offset of the clock never shows.
  EXPECT_EQ(plot->layers().TimeTickLabels(), (QStringList{"-8", "-6", "-4", "-2", "0"}));
  plot->canvas().PanTime(-5);
  plot->canvas().ZoomTime(0.5);  // 7.16 .. 11.48 s before the newest point
  Feed(*plot, 1, 1);             // which moves on by a second
  plot->RedrawNow();
  // A further second of data moves the parked window from 7.16 .. 11.48 to 8.16 .. 12.48 s before
  // the newest point, so the whole-second ticks read -12 .. -9.
  EXPECT_EQ(plot->layers().TimeTickLabels(), (QStringList{"-12", "-11", "-10", "-9"}));
}

TEST_F(WavePlotTest, CursorShowsVisibleValuesAtOrBeforeItsTimeAndMovesWithoutAFullReplot) {
  auto plot = Make(3);
  plot->SetCursorEnabled(true);
  plot->SetChannelVisible(2, false);
  // At kStart the three channels hold 1.5, 2.5 and 3.5. Break(1) at kStart + 0.5 opens a gap in c1
  // until its 8 at kStart + 1, the newest point.
  plot->AppendRow(0, {1.5, 2.5, 3.5});
  now += 0.5;
  plot->Break(1);
  plot->Append(0, 7);
  now += 0.5;
  plot->Append(1, 8);
  plot->RedrawNow();
  plot->layers().ShowCursorAt(kStart + 0.25);
  plot->RedrawNow();  // the first showing lays out the cursor's layer
  QApplication::processEvents();
  // At kStart + 0.25 the newest point is 0.75 s ahead. Each visible channel shows its last value
  // at or before the cursor; c2 is left out because it is hidden.
  EXPECT_EQ(plot->layers().cursor_lines(), (QStringList{"-0.750 s", "c0: 1.5", "c1: 2.5"}));
  QSignalSpy replots(plot->plot(), &QCustomPlot::afterReplot);
  plot->layers().ShowCursorAt(kStart + 0.75);  // c1 is in its gap, c2 hidden
  EXPECT_EQ(plot->layers().cursor_lines(), (QStringList{"-0.250 s", "c0: 7"}));
  const QPoint inside = plot->plot()->axisRect()->rect().center();
  for (int x = 0; x < 5; ++x)
    Mouse(*plot, QEvent::MouseMove, inside + QPoint(x, 0), Qt::NoButton);
  // Moving the mouse moves the cursor without emitting afterReplot and without leaving a redraw
  // pending.
  EXPECT_EQ(replots.count(), 0);
  EXPECT_FALSE(plot->canvas().redraw_pending());
  EXPECT_TRUE(plot->layers().cursor_visible());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(plot->plot(), &leave);
  // When the pointer leaves the surface, the cursor is hidden.
  EXPECT_FALSE(plot->layers().cursor_visible());
}

// The plot is put on screen in two ways: drawn straight, or through buffers while the cursor is
// shown. Inside the axes (the texts are drawn alike but not to the pixel) both show what the
// library draws itself, and a paint before the buffers are first drawn never shows them empty.
TEST_F(WavePlotTest, ShowsTheSamePictureDrawnStraightOrThroughBuffers) {
  auto plot = Make(3);
  for (int step = 0; step < 200; ++step) {
    now += 0.04;
    plot->AppendRow(0, {std::sin(step * 0.1) * 50, std::cos(step * 0.07) * 30, step * 0.2});
  }
  plot->RedrawNow();
  // The one-pixel border of the axis rect is left out of the comparison.
  QRect curves = plot->plot()->axisRect()->rect().adjusted(1, 1, -1, -1);
  const auto shown = [&](const QRect& part) {
    // grab returns what the widget paints on screen, while toPixmap returns the library's own
    // rendering.
    return plot->plot()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(part);
  };
  const QImage library =
      plot->plot()->toPixmap().toImage().convertToFormat(QImage::Format_RGB32).copy(curves);
  EXPECT_EQ(shown(curves), library);

  plot->SetCursorEnabled(true);
  plot->layers().ShowCursorAt(now -
                              2);  // right of the middle; its buffers are drawn by the next redraw
  // Only the left half is compared, since the cursor sits right of the middle and changes the
  // right half.
  curves.setWidth(curves.width() / 2);
  const QImage before_redraw = shown(curves);
  plot->RedrawNow();
  // A paint made before the buffers are first redrawn already matches what the redraw gives, and
  // both match the library's own picture.
  EXPECT_EQ(shown(curves), before_redraw);
  EXPECT_EQ(before_redraw, library.copy(0, 0, curves.width(), curves.height()));
}

TEST_F(WavePlotTest, SvgIsWellFormedWithOnePolylinePerUnbrokenRun) {
  // The first title holds <, & and quotes, so the SVG only parses if they are escaped.
  auto plot = Make(2, "a<b & \"c\"");
  plot->SetTimeAxisShown(true);
  Feed(*plot, 2, 10);
  plot->Break(0);
  Feed(*plot, 2, 20);
  plot->Break(0);
  // After a Break, the infinite value starts no further run, so channel 0 still has three runs.
  plot->Append(0, std::numeric_limits<double>::infinity());  // a gap of its own
  Feed(*plot, 2, 30);
  plot->RedrawNow();

  QXmlStreamReader xml(QByteArray::fromStdString(plot->tools().SvgInView()));
  int polylines = 0;
  QStringList texts;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("polyline")) ++polylines;
    if (xml.name() == QLatin1String("text")) texts.push_back(xml.readElementText());
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(polylines, 3 + 1);  // channel 0 in three runs, channel 1 unbroken
  EXPECT_TRUE(texts.contains("a<b & \"c\""));
  EXPECT_TRUE(texts.contains("-2"));
  EXPECT_TRUE(texts.contains("时间 (s)"));
}

struct SaveCase {
  const char* name;
  // The expected outcome: picture or data, and whether saving should succeed.
  const char* file;  // under the scratch folder; a folder named like it is made when "folder"
  bool folder_in_place;
  bool picture;  // save the picture, else export the data
  bool ok;
};
void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.name;
}
class WavePlotSaveTest : public WavePlotTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(WavePlotSaveTest, SaveReportsSuccessOrTheReasonOfFailure) {
  const SaveCase& c = GetParam();
  QTemporaryDir scratch;
  const QString path = scratch.filePath(QString::fromUtf8(c.file));
  if (c.folder_in_place) {
    ASSERT_TRUE(QDir().mkpath(path));
  }
  auto plot = Make(2);
  Feed(*plot, 3, 4);
  plot->RedrawNow();
  QString asked_filter;
  // Stands in for the file dialog: it records the filter asked for and always answers with the
  // case's path.
  plot->SetSaveFileQuestion([&](session::FileKind, const platform::FileRequest& q, const QString&) {
    asked_filter = q.filter;
    return path;
  });
  QSignalSpy messages(plot.get(), &WavePlot::message);
  (c.picture ? plot->tools().save_picture_action() : plot->tools().export_action())->trigger();
  // Each save, whether it succeeds or fails, sends exactly one message, and that message names the
  // path in native separators.
  ASSERT_EQ(messages.count(), 1);
  const QString line = messages.at(0).at(0).toString();
  EXPECT_EQ(line.startsWith(c.picture ? "已保存图片: " : "已导出数据: "), c.ok)
      << line.toStdString();
  EXPECT_EQ(line.contains("失败"), !c.ok) << line.toStdString();
  EXPECT_TRUE(line.contains(QDir::toNativeSeparators(path)));
  // When a folder is in the way, or the parent folder is missing, no file is left at the path.
  EXPECT_EQ(QFileInfo(path).isFile(), c.ok);
  if (c.ok) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(5);
    // Any of the four formats' leading bytes is accepted; the test does not tie the signature to
    // the kind saved.
    EXPECT_TRUE(head.startsWith("\x89PNG") || head.startsWith("%PDF") || head.startsWith("<?xml") ||
                head.startsWith("\xEF\xBB\xBF"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, WavePlotSaveTest,
    ::testing::Values(SaveCase{"png", "plot.png", false, true, true},
                      SaveCase{"svg", "plot.svg", false, true, true},
                      SaveCase{"pdf", "plot.pdf", false, true, true},
                      SaveCase{"csv", "data.csv", false, false, true},
                      SaveCase{"picture_folder_in_place", "plot.png", true, true, false},
                      SaveCase{"svg_in_missing_folder", "missing/plot.svg", false, true, false},
                      SaveCase{"export_folder_in_place", "data.csv", true, false, false},
                      SaveCase{"export_in_missing_folder", "missing/data.csv", false, false,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// An export over an earlier one that the disk has no room for keeps the earlier file whole, and
// the log line gives the reason in Chinese.
TEST_F(WavePlotTest, AnExportThatFailsKeepsTheOldFile) {
  QTemporaryDir scratch;
  const QString path = scratch.filePath(QStringLiteral("data.csv"));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Writes the earlier export that the failed export must leave untouched.
    old.write("the earlier export\n");
  }
  auto plot = Make(2);
  Feed(*plot, 3, 400);
  plot->RedrawNow();
  QSignalSpy messages(plot.get(), &WavePlot::message);
  bool saved = true;
  {
    // The export runs while the RoomLeft object is alive; it is destroyed at the closing brace,
    // before the checks.
    test_support::RoomLeft room(64);
    saved = plot->tools().ExportDataTo(path);
  }
  EXPECT_FALSE(saved);
  ASSERT_EQ(messages.count(), 1);
  const QString line = messages.at(0).at(0).toString();
  // The reason is the text after the last separator; it must contain no Latin letters.
  const QString reason = line.section(QStringLiteral(" 原因: "), -1);
  EXPECT_TRUE(line.startsWith(QStringLiteral("导出数据失败: "))) << line.toStdString();
  EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
      << line.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("the earlier export\n"));
  // Hidden files are listed too, so no temporary file may remain beside data.csv.
  EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"data.csv"});
}
#endif

}  // namespace
}  // namespace tarvel::widgets
