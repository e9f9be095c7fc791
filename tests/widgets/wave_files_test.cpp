// What the plot's files and value cursor say: a PDF's texts at their size on screen, and the
// values as appended (with their units) whatever scale the curves are drawn at.

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <string>
#include <vector>

#include "wave_plot_fixture.h"
#include "widgets/wave_canvas.h"
#include "widgets/wave_plot.h"

namespace tarvel::widgets {
namespace {

using test::kStart;

class WaveFilesTest : public test::WavePlotFixture {};

struct PdfWord {
  QString text;
  double x_min, y_min, x_max, y_max;  // points from the page's top left
};

struct PdfText {
  double width = 0, height = 0;  // of the first page, points
  std::vector<PdfWord> words;
};

// The words of the PDF at `path` with their boxes as poppler's pdftotext reads them (the file
// on its standard input); false when the tool could not be started.
bool ReadPdfText(const QString& path, PdfText* out) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QProcess tool;
  tool.start(QStringLiteral("pdftotext"),
             {QStringLiteral("-bbox"), QStringLiteral("-"), QStringLiteral("-")});
  if (!tool.waitForStarted()) return false;
  tool.write(file.readAll());
  tool.closeWriteChannel();
  EXPECT_TRUE(tool.waitForFinished(30000));
  const QString html = QString::fromUtf8(tool.readAllStandardOutput());
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  const auto number = [](const QRegularExpressionMatch& m, int i) {
    return m.captured(i).toDouble();
  };
  const QRegularExpressionMatch page =
      QRegularExpression(QStringLiteral(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re"))
          .match(html);
  EXPECT_TRUE(page.hasMatch()) << html.toStdString();
  out->width = number(page, 1);
  out->height = number(page, 2);
  const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re"));
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out->words.push_back({m.captured(5), number(m, 1), number(m, 2), number(m, 3), number(m, 4)});
  }
  return true;
}

// Each kind of text in the picture, found in the PDF as on screen: its height is that of its
// font on screen (the page is the window's size in points), and it lies where the window has it.
TEST_F(WaveFilesTest, PdfTextsHaveTheirSizeOnScreen) {
  WavePlotOptions options;
  options.title = QStringLiteral("Track");
  options.channels = {{QStringLiteral("Target"), QColor(255, 64, 64)},
                      {QStringLiteral("Output"), QColor(0, 200, 0), true}};
  auto plot = Make(std::move(options));
  plot->SetTimeAxisShown(true);
  Feed(*plot, 5, 120);
  plot->RedrawNow();

  QTemporaryDir scratch;
  const QString path = scratch.filePath(QStringLiteral("plot.pdf"));
  ASSERT_TRUE(plot->tools().SavePictureTo(path));
  PdfText pdf;
  if (!ReadPdfText(path, &pdf)) GTEST_SKIP() << "pdftotext (Debian: poppler-utils) is missing";

  QCustomPlot& canvas = *plot->plot();
  const int key_left = canvas.width();
  EXPECT_NEAR(pdf.width, plot->width(), 1);
  EXPECT_NEAR(pdf.height, plot->height(), 1);
  auto* title = qobject_cast<QCPTextElement*>(canvas.plotLayout()->element(0, 0));
  ASSERT_NE(title, nullptr);
  const QRect area = canvas.axisRect()->rect();
  struct Case {
    const char* what;
    QString word;
    QFont font;
    double left, right;  // where on the page its box lies, points
  };
  const Case cases[] = {
      {"title", QStringLiteral("Track"), title->font(), 0, double(key_left)},
      {"time axis label", QStringLiteral("时间"), canvas.xAxis->labelFont(), double(area.left()),
       double(area.right())},
      {"value tick", QStringLiteral("120"), canvas.yAxis->tickLabelFont(), 0, double(area.left())},
      {"right tick", QStringLiteral("120"), canvas.yAxis2->tickLabelFont(), double(area.right()),
       double(key_left)},
      {"key", QStringLiteral("Output"), plot->font(), double(key_left), double(plot->width())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PdfWord* found = nullptr;
    for (const PdfWord& w : pdf.words) {
      if (w.text == c.word && w.x_min >= c.left - 1 && w.x_max <= c.right + 1) found = &w;
    }
    ASSERT_NE(found, nullptr);
    // poppler's box spans the font's ascent and descent at its size, as the screen's does.
    const double on_screen = QFontMetricsF(c.font, &canvas).height();
    const double height = found->y_max - found->y_min;
    EXPECT_GT(height, on_screen * 0.7) << "screen " << on_screen;
    EXPECT_LT(height, on_screen * 1.4) << "screen " << on_screen;
    EXPECT_GE(found->y_min, -1);
    EXPECT_LE(found->y_max, pdf.height + 1);
  }
}

// The values reach the cursor and the export as appended, with their units, whatever scale the
// curves are drawn at and however often it changed; only the drawing and its fit are scaled.
TEST_F(WaveFilesTest, ScalesOnlyTheDrawingAndItsFit) {
  struct Case {
    const char* name;
    double first_scale;  // while the first half is appended
    double last_scale;   // then, for the second half and at the export
  };
  const Case cases[] = {{"unscaled", 1, 1},
                        {"attenuated", 0.01, 0.01},
                        {"changed_midway", 0.01, 0.1},
                        {"refused", 0.5, std::nan("")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    now = kStart;
    WavePlotOptions options;
    options.channels = {
        {QStringLiteral("YAW"), QColor(255, 64, 64), false, QStringLiteral("°")},
        {QStringLiteral("Ax"), QColor(0, 0, 255), false, QStringLiteral("LSB"), c.first_scale}};
    auto plot = Make(std::move(options));
    plot->SetCursorEnabled(true);
    const float yaw = 61.1f;  // held as a double: 61.099998474121094
    for (int i = 0; i < 50; ++i) {
      if (i == 25) plot->SetChannelScale(1, c.last_scale);
      now += 0.04;
      plot->AppendRow(0, {static_cast<double>(yaw), 21232.0});
    }
    const double scale = std::isfinite(c.last_scale) ? c.last_scale : c.first_scale;
    EXPECT_DOUBLE_EQ(plot->channel_scale(1), scale);
    plot->SetChannelVisible(0, false);
    plot->RedrawNow();

    // Every point of the curve is drawn at the scale in force.
    const QCPRange values = plot->canvas().value_range();
    EXPECT_LT(values.lower, 21232 * scale);
    EXPECT_GT(values.upper, 21232 * scale);
    EXPECT_LT(values.upper - values.lower, 21232 * scale);
    const QImage drawn = plot->plot()->toPixmap().toImage();
    const int x =
        static_cast<int>(plot->plot()->xAxis->coordToPixel(now - 1) * drawn.devicePixelRatio());
    const double y = plot->plot()->yAxis->coordToPixel(21232 * scale);
    // The curve's row a second before the newest point: the bluest pixel (the line may be
    // smoothed).
    int bluest = -1;
    int most = 0;
    for (int row = 0; row < drawn.height(); ++row) {
      const QColor pixel = drawn.pixelColor(x, row);
      if (const int blue = pixel.blue() - pixel.red(); blue > most) {
        most = blue;
        bluest = row;
      }
    }
    EXPECT_GT(most, 100);
    EXPECT_NEAR(bluest, y * drawn.devicePixelRatio(), 1.5 * drawn.devicePixelRatio());
    plot->SetChannelVisible(0, true);

    plot->layers().ShowCursorAt(now - 0.5);
    plot->RedrawNow();
    QApplication::processEvents();
    const QStringList cursor = plot->layers().cursor_lines();
    ASSERT_EQ(cursor.size(), 3);
    EXPECT_EQ(cursor[1], "YAW: 61.1 °");
    EXPECT_EQ(cursor[2], "Ax: 21232 LSB");

    const std::string csv = plot->tools().CsvInView();
    const std::string titles = "\xEF\xBB\xBF时间 (s),YAW (°),Ax (LSB)\r\n";
    ASSERT_EQ(csv.substr(0, titles.size()), titles);
    std::size_t rows = 0;
    for (std::size_t at = titles.size(); at < csv.size(); ++rows) {
      const std::size_t end = csv.find("\r\n", at);
      ASSERT_NE(end, std::string::npos);
      const std::string row = csv.substr(at, end - at);
      EXPECT_EQ(row.substr(row.find(',')), ",61.1,21232") << row;
      at = end + 2;
    }
    EXPECT_GT(rows, 40u);
  }
}

}  // namespace
}  // namespace tarvel::widgets
