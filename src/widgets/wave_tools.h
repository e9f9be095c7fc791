#pragma once
// WavePlotTools: the waveform plot's tools for the user: the context menu and its keys, saving
// the picture, exporting the points in view, the print preview.
//
// Contract:
//  - The entries, also on keys that work while the plot has the keyboard focus (a click gives
//    it): pause/resume (Space), the time axis (T), the value cursor (C), save the picture
//    (Ctrl+S), export the points in view (Ctrl+E). ShowState() brings their texts and checks
//    to the plot's state; toggling the time axis or the cursor from here emits the plot's
//    viewOptionsChanged.
//  - Saving and exporting ask for a file through the question set with SetSaveFileQuestion
//    (disabled while none is set), save it whole (a failure keeps the old file) and report the
//    outcome through the plot's message(), worded as every file job's is.
//  - Pictures (PNG, PDF, the print) are drawn from the screen's layers without the value
//    cursor and the pause note; the SVG picture is drawn from the data and shows neither, nor
//    the marks. The export holds the visible channels' points inside the time window in view.

#include <QObject>
#include <QPoint>
#include <QString>
#include <string>

#include "session/file_dialogs.h"

class QAction;
class QByteArray;
class QImage;
class QMenu;
class QPrinter;
class QRectF;
class QCPPainter;

namespace tarvel::widgets {

class WavePlot;
class WaveCanvas;
class WaveLayers;
class WaveLegend;

// How the plot asks for the file it saves (the station's file dialogs: session::FileDialogs::
// Asker): the kind of file, the question, the stem of a proposed name; a path, empty when
// cancelled.
using SaveFileAsker = session::FileDialogs::SaveAsker;

class WavePlotTools : public QObject {
 public:
  WavePlotTools(WavePlot& plot, WaveCanvas& canvas, WaveLegend& legend, WaveLayers& layers,
                QString title);

  // The context menu's entries (also the keys' actions).
  QAction* pause_action() const { return pause_action_; }
  QAction* save_picture_action() const { return save_picture_action_; }
  QAction* export_action() const { return export_action_; }
  QAction* time_axis_action() const { return time_axis_action_; }
  QAction* cursor_action() const { return cursor_action_; }

  void ShowState();

  void SetSaveFileQuestion(SaveFileAsker asker);
  // Ask for a file and save the picture, or export the points in view.
  void SavePicture();
  void ExportData();
  // Writes the picture in view to `path`: SVG or PDF by the suffix (".svg", ".pdf"), PNG
  // otherwise. True when the file was written whole.
  bool SavePictureTo(const QString& path);
  // Writes the points in view to `path` as CSV (plotexport::CsvText), the time relative to the
  // newest of them.
  bool ExportDataTo(const QString& path);
  // The texts behind those files.
  std::string CsvInView() const;
  std::string SvgInView() const;

  // A print preview of the plot, window-modal without a nested event loop (so it may be opened
  // from any handler); it deletes itself when closed.
  void ShowPrintPreview();

 private:
  void BuildActions();
  void ShowContextMenu(const QPoint& at);
  // Saves `bytes` as the whole file at `path` and reports the outcome of `job` ("保存图片").
  bool WriteFile(const QString& path, const QByteArray& bytes, const char* job);
  // The plot and its key at their size, scaled into `page`.
  void RenderScaled(QCPPainter& painter, const QRectF& page);
  QImage PictureImage();
  void PaintOn(QPrinter* printer);

  WavePlot& plot_;
  WaveCanvas& canvas_;
  WaveLegend& legend_;
  WaveLayers& layers_;
  QString title_;
  SaveFileAsker ask_save_;
  QMenu* menu_;
  QAction* pause_action_;
  QAction* save_picture_action_;
  QAction* export_action_;
  QAction* time_axis_action_;
  QAction* cursor_action_;
};

}  // namespace tarvel::widgets
