/*
 * Gives the waveform plot its user tools: keyed actions gathered in a context menu, saving the
 * picture as PNG, PDF or SVG, exporting the visible points as CSV, and a print preview. The
 * constructor builds the actions and the menu. Both are parented to the plot, so they live as long
 * as it does. The two file entries stay disabled until SetSaveFileQuestion supplies an asker. PNG,
 * PDF and print output draw the canvas and then the legend beside it through one painter, while
 * SVG and CSV are built from the graphs' data through plotexport. Every file job ends in
 * WriteFile, which reports through the plot's message signal.
 */
#include "widgets/wave_tools.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QMenu>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "fileio/whole_file.h"
#include "format/outcome_text.h"
#include "format/system_error.h"
#include "widgets/plot_export.h"
#include "widgets/wave_canvas.h"
#include "widgets/wave_graph.h"
#include "widgets/wave_layers.h"
#include "widgets/wave_legend.h"
#include "widgets/wave_plot.h"
#include "widgets/wave_style.h"

namespace tarvel::widgets {
namespace {

using namespace wave_style;

// Drops the alpha channel, because plotexport colours carry only red, green and blue, each already
// in 0–255 from QColor.
plotexport::Rgb ToRgb(const QColor& colour) {
  return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
          static_cast<std::uint8_t>(colour.blue())};
}

// The points of `graph` with keys inside `window`, and with `neighbours` also the one on either
// side of it; the values as held, or with `drawn` as the curve is drawn (times its scale).
plotexport::Series PointsOf(const QCPGraph* graph, const QCPRange& window, bool neighbours,
                            bool drawn) {
  plotexport::Series series;
  series.title = (drawn ? graph->name() : TitleWithUnit(graph)).toStdString();
  const double scale = drawn ? ScaleOf(graph) : 1.0;
  const QCPGraphDataContainer* data = graph->data().data();
  // findBegin and findEnd bound the key-sorted data, and with neighbours each widens by one point.
  // Example: keys 0–4 and window [1.5, 2.5] give only key 2 without neighbours, and keys 1, 2 and
  // 3 with them, so a drawn line can reach the window's edges.
  auto begin = data->findBegin(window.lower, neighbours);
  const auto end = data->findEnd(window.upper, neighbours);
  // The difference is clamped at zero before the cast to size_t, so reserve is never given a
  // wrapped-around count.
  const auto count = static_cast<std::size_t>(std::max<std::ptrdiff_t>(end - begin, 0));
  series.keys.reserve(count);
  series.values.reserve(count);
  for (; begin < end; ++begin) {
    series.keys.push_back(begin->key);
    series.values.push_back(begin->value * scale);
  }
  return series;
}

}  // namespace

// The plot is the QObject parent, so the tools are destroyed with it; the canvas, legend and
// layers are held by reference for that whole time.
WavePlotTools::WavePlotTools(WavePlot& plot, WaveCanvas& canvas, WaveLegend& legend,
                             WaveLayers& layers, QString title)
    : QObject(&plot),
      plot_(plot),
      canvas_(canvas),
      legend_(legend),
      layers_(layers),
      title_(std::move(title)) {
  BuildActions();
  // CustomContextMenu makes the canvas emit customContextMenuRequested instead of acting on its
  // own, and that signal is what routes right-clicks to ShowContextMenu.
  canvas_.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&canvas_, &QWidget::customContextMenuRequested, this, &WavePlotTools::ShowContextMenu);
}

void WavePlotTools::BuildActions() {
  // Each action is owned by the plot and added to it. WidgetWithChildrenShortcut makes its key
  // work only while focus is in the plot or one of its children, so plots side by side do not
  // fight over the same keys.
  const auto make = [this](const QString& text, const QKeySequence& key, bool checkable) {
    auto* action = new QAction(text, &plot_);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setCheckable(checkable);
    plot_.addAction(action);
    return action;
  };
  pause_action_ = make(QStringLiteral("暂停"), QKeySequence(Qt::Key_Space), false);
  time_axis_action_ = make(QStringLiteral("显示时间轴"), QKeySequence(Qt::Key_T), true);
  cursor_action_ = make(QStringLiteral("数值光标"), QKeySequence(Qt::Key_C), true);
  save_picture_action_ =
      make(QStringLiteral("保存图片…"), QKeySequence(Qt::CTRL | Qt::Key_S), false);
  export_action_ = make(QStringLiteral("导出数据…"), QKeySequence(Qt::CTRL | Qt::Key_E), false);
  // Saving and exporting need an asker to get a path, and SetSaveFileQuestion enables both once
  // one is set.
  save_picture_action_->setEnabled(false);
  export_action_->setEnabled(false);
  // Pause is not checkable and toggles from the view's own state, so it stays correct when the
  // pause is changed elsewhere; ShowState updates its text.
  connect(pause_action_, &QAction::triggered, this,
          [this] { plot_.SetPaused(!plot_.view().paused()); });
  // The checkable entries hand their new check state to the plot, then emit viewOptionsChanged so
  // listeners learn of a change made from this menu.
  connect(time_axis_action_, &QAction::triggered, this, [this](bool checked) {
    plot_.SetTimeAxisShown(checked);
    emit plot_.viewOptionsChanged();
  });
  connect(cursor_action_, &QAction::triggered, this, [this](bool checked) {
    plot_.SetCursorEnabled(checked);
    emit plot_.viewOptionsChanged();
  });
  connect(save_picture_action_, &QAction::triggered, this, &WavePlotTools::SavePicture);
  connect(export_action_, &QAction::triggered, this, &WavePlotTools::ExportData);

  // The menu holds the same action objects that carry the keys, so an entry and its key share one
  // state and one handler.
  menu_ = new QMenu(&plot_);
  menu_->addAction(pause_action_);
  menu_->addSeparator();
  menu_->addAction(time_axis_action_);
  menu_->addAction(cursor_action_);
  menu_->addSeparator();
  menu_->addAction(save_picture_action_);
  menu_->addAction(export_action_);
}

void WavePlotTools::ShowState() {
  // A paused plot offers 继续 in place of 暂停; the checks are read back from the layers, so they
  // follow changes made outside this menu.
  pause_action_->setText(plot_.view().paused() ? QStringLiteral("继续") : QStringLiteral("暂停"));
  time_axis_action_->setChecked(layers_.time_axis_shown());
  cursor_action_->setChecked(layers_.cursor_enabled());
}

void WavePlotTools::ShowContextMenu(const QPoint& at) {
  // `at` is in canvas coordinates and is mapped to the screen for popup; the value cursor is
  // hidden before the menu appears.
  layers_.HideCursor();
  menu_->popup(canvas_.mapToGlobal(at));  // no nested event loop
}

void WavePlotTools::SetSaveFileQuestion(SaveFileAsker asker) {
  ask_save_ = std::move(asker);
  // An empty std::function converts to false, so setting an empty asker disables both entries
  // again.
  save_picture_action_->setEnabled(static_cast<bool>(ask_save_));
  export_action_->setEnabled(static_cast<bool>(ask_save_));
}

void WavePlotTools::ShowPrintPreview() {
  // open() makes the dialog window-modal to the plot and returns at once. WA_DeleteOnClose frees
  // the dialog, so no pointer to it is kept.
  auto* dialog = new QPrintPreviewDialog(&plot_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->printer()->setPageOrientation(QPageLayout::Landscape);  // the plot is wide
  // paintRequested may be emitted again whenever the preview needs to redraw, so each emission
  // draws the plot afresh onto the printer it passes.
  connect(dialog, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* printer) { PaintOn(printer); });
  dialog->open();
}

void WavePlotTools::PaintOn(QPrinter* printer) {
  QCPPainter painter(printer);
  // The page is the printable area in device pixels at the printer's resolution, and RenderScaled
  // fits the plot into it.
  RenderScaled(painter, printer->pageLayout().paintRectPixels(printer->resolution()));
}

// ---------------------------------------------------------------- files

void WavePlotTools::SavePicture() {
  // Without an asker there is no way to get a path, so nothing happens.
  if (!ask_save_) return;
  const QString path =
      ask_save_(session::FileKind::kPicture,
                {QStringLiteral("保存图片"),
                 {},
                 QStringLiteral("png"),
                 QStringLiteral("PNG 图片 (*.png);;SVG 图片 (*.svg);;PDF 文档 (*.pdf)"),
                 {}},
                QStringLiteral("plot"));
  // An empty path means the question was cancelled.
  if (!path.isEmpty()) SavePictureTo(path);
}

void WavePlotTools::ExportData() {
  if (!ask_save_) return;
  const QString path = ask_save_(session::FileKind::kPlotData,
                                 {QStringLiteral("导出数据"),
                                  {},
                                  QStringLiteral("csv"),
                                  QStringLiteral("CSV 文件 (*.csv)"),
                                  {}},
                                 QStringLiteral("plot"));
  if (!path.isEmpty()) ExportDataTo(path);
}

bool WavePlotTools::SavePictureTo(const QString& path) {
  // The format is chosen by the lower-cased suffix alone: "a.SVG" gives SVG, "a.pdf" gives PDF,
  // and anything else, including no suffix at all, gives PNG.
  const QString suffix = QFileInfo(path).suffix().toLower();
  QByteArray bytes;
  if (suffix == QLatin1String("svg")) {
    bytes = QByteArray::fromStdString(SvgInView());
  } else if (suffix == QLatin1String("pdf")) {
    // The PDF is written into `bytes` through a QBuffer. At the end of this block the painter,
    // writer and buffer are destroyed in reverse order, so painting ends and the document is
    // complete before WriteFile reads the bytes.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Texts are sized in points, which the painter turns into pixels at its device's
    // resolution before the picture is scaled onto the page. At the screen's resolution they
    // take the share of the page they take of the window; at the writer's own (1200 dpi) each
    // would come out 1200 / 96 times too large.
    writer.setResolution(canvas_.logicalDpiY());
    // The page measures as many points as the plot and key measure pixels, and has no margins, so
    // the picture fills it in its screen proportions.
    const QSizeF size(canvas_.width() + legend_.width(), canvas_.height());
    writer.setPageSize(QPageSize(size, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("tarvel-station"));
    QCPPainter painter(&writer);
    RenderScaled(painter, writer.pageLayout().paintRectPixels(writer.resolution()));
  } else {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null image or a failed save leaves `bytes` empty, which WriteFile reports as a failure.
    PictureImage().save(&buffer, "PNG");
  }
  return WriteFile(path, bytes, "保存图片");
}

bool WavePlotTools::ExportDataTo(const QString& path) {
  return WriteFile(path, QByteArray::fromStdString(CsvInView()), "导出数据");
}

bool WavePlotTools::WriteFile(const QString& path, const QByteArray& bytes, const char* job) {
  // The path is shown with the platform's separators in both the done line and the failed line.
  const std::string shown = QDir::toNativeSeparators(path).toStdString();
  const auto fail = [&](const std::string& reason) {
    emit plot_.message(QString::fromStdString(format::FailedLine(job, shown, reason)));
    return false;
  };
  if (bytes.isEmpty()) return fail(format::SystemErrorText(EIO));  // nothing was drawn
  // The path is built from UTF-16 so that non-ASCII characters in file names are kept.
  const fileio::SaveResult saved = fileio::SaveWholeFile(
      std::filesystem::path(path.toStdU16String()),
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  // The save result's own reason is passed on as the wording of the failure.
  if (!saved.ok()) return fail(saved.reason());
  emit plot_.message(QString::fromStdString(format::DoneLine(job, shown)));
  return true;
}

void WavePlotTools::RenderScaled(QCPPainter& painter, const QRectF& page) {
  const int width = canvas_.width();
  const int height = canvas_.height();
  // A canvas with no area has nothing to draw and would make the divisions below meaningless.
  if (width <= 0 || height <= 0) return;
  // One scale for both directions keeps the proportions. Example: an 800×400 canvas with a 200 px
  // key on a 2000×1200 page gives min(2000/1000, 1200/400) = 2.
  const double scale = std::min(page.width() / (width + legend_.width()), page.height() / height);
  // Both painter modes are enabled together, so drawing goes to the vector or print device as
  // vectors, with no cached pixmaps.
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNoCaching);
  painter.scale(scale, scale);
  {
    // The picture scope is held only while the canvas draws and is released before the key draws,
    // so the layers are back in their screen state when this returns.
    WaveLayers::PictureScope picture(layers_);
    canvas_.toPainter(&painter, width, height);
  }
  // The translation happens after scaling, so moving by the unscaled canvas width puts the key
  // right beside the canvas on the page.
  painter.translate(width, 0);
  legend_.Draw(painter, legend_.size());
}

QImage WavePlotTools::PictureImage() {
  // The layout is the same as RenderScaled's but at 1:1: canvas and key side by side at screen
  // pixel size.
  const QSize size(canvas_.width() + legend_.width(), canvas_.height());
  // A widget of zero width or height gives a null image, which saves no bytes.
  if (size.isEmpty()) return {};
  QImage image(size, QImage::Format_RGB32);
  // RGB32 images start uninitialised, so the image is filled first and any part left unpainted
  // shows the plot's background.
  image.fill(kBackground);
  // The scope is declared before the painter, so it is destroyed after it: the painter finishes on
  // the image before the layers leave the picture state.
  WaveLayers::PictureScope picture(layers_);
  QCPPainter painter(&image);
  canvas_.toPainter(&painter, canvas_.width(), canvas_.height());
  painter.translate(canvas_.width(), 0);
  legend_.Draw(painter, legend_.size());
  return image;
}

std::string WavePlotTools::CsvInView() const {
  // Only the time window limits the export; points outside the value window are still written.
  const QCPRange window = canvas_.time_range();
  std::vector<plotexport::Series> series;
  double newest = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < canvas_.graphCount(); ++i) {
    const QCPGraph* graph = canvas_.graph(i);
    // Hidden channels are left out of the export entirely.
    if (!graph->visible()) continue;
    series.push_back(PointsOf(graph, window, false, false));
    // `newest` starts at minus infinity, so the first key beats it. If no visible channel has a
    // point in the window, it stays infinite and 0 is passed instead.
    if (!series.back().keys.empty()) newest = std::max(newest, series.back().keys.back());
  }
  return plotexport::CsvText(series, std::isfinite(newest) ? newest : 0);
}

std::string WavePlotTools::SvgInView() const {
  plotexport::SvgPicture picture;
  picture.width = canvas_.width() + legend_.width();
  picture.height = canvas_.height();
  picture.background = ToRgb(kBackground);
  picture.foreground = ToRgb(kForeground);
  picture.grid = ToRgb(kGridLine);
  picture.key_fill = ToRgb(kKeyFill);
  picture.key_border = ToRgb(kKeyBorder);
  picture.hidden_text = ToRgb(kKeyHiddenText);
  // QRect::right() is left + width − 1, so 1 is added to get the exclusive edge: a rect at x 50
  // with width 400 gives left 50 and right 450.
  const QRect area = canvas_.axisRect()->rect();
  picture.left = area.left();
  picture.top = area.top();
  picture.right = area.right() + 1;
  picture.bottom = area.bottom() + 1;
  const QCPRange time = canvas_.time_range();
  const QCPRange value = canvas_.value_range();
  picture.time_lower = time.lower;
  picture.time_upper = time.upper;
  picture.value_lower = value.lower;
  picture.value_upper = value.upper;
  picture.right_shown = canvas_.right_axis_shown();
  // The right axis' range and colour are filled in only while it is shown; each curve still
  // carries its own right-axis flag below.
  if (picture.right_shown) {
    const QCPRange right = canvas_.value_range(ValueAxis::kRight);
    picture.right_lower = right.lower;
    picture.right_upper = right.upper;
    picture.right_color = ToRgb(canvas_.yAxis2->tickLabelColor());
  }
  const bool time_labelled = layers_.time_axis_shown();
  // Ticks and labels come from the layers for each axis in turn, and the right axis is skipped
  // while hidden.
  for (QCPAxis* axis : {canvas_.xAxis, canvas_.yAxis, canvas_.yAxis2}) {
    if (axis == canvas_.yAxis2 && !picture.right_shown) continue;
    QVector<double> ticks;
    QVector<QString> labels;
    layers_.TickVectors(axis, &ticks, &labels);
    // The value axes always keep their labels. The time axis keeps bare ticks with empty labels
    // while the time axis is hidden.
    const bool labelled = axis != canvas_.xAxis || time_labelled;
    auto& out = axis == canvas_.xAxis   ? picture.time_ticks
                : axis == canvas_.yAxis ? picture.value_ticks
                                        : picture.right_ticks;
    for (int i = 0; i < ticks.size(); ++i) {
      // The index check gives an empty label to any tick beyond the end of the label list.
      out.push_back({ticks[i], labelled && i < labels.size() ? labels[i].toStdString() : ""});
    }
  }
  if (time_labelled) picture.time_label = kTimeAxisLabel.toStdString();
  picture.title = title_.toStdString();
  picture.key_left = canvas_.width();
  // QFontInfo converts the font, which may be sized in points, to pixels, and the SVG text is kept
  // at least 8 px high.
  picture.font_px = std::max(QFontInfo(canvas_.font()).pixelSize(), 8);
  for (int i = 0; i < canvas_.graphCount(); ++i) {
    const QCPGraph* graph = canvas_.graph(i);
    // Every graph is passed, hidden ones too with their visible flag, using neighbours and drawn
    // values so each curve matches its look on screen.
    picture.curves.push_back({PointsOf(graph, time, true, true), ToRgb(graph->pen().color()),
                              graph->visible(), graph->valueAxis() == canvas_.yAxis2});
  }
  return plotexport::SvgText(picture);
}

}  // namespace tarvel::widgets
