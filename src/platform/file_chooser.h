#pragma once
// The file dialogs of the station behind one small interface, so tests answer them without a
// dialog on screen. An empty answer means the user cancelled. The desktop's own dialogs are
// DialogFileChooser (dialog_file_chooser.h); this header needs no widgets.

#include <QString>

namespace tarvel::platform {

struct FileRequest {
  QString title;           // the dialog's caption
  QString directory;       // where the dialog starts
  QString default_suffix;  // added to a name typed without one ("csv"); empty: none
  QString filter;          // Qt's form: "Log CSV Files (*.csv);;All Files (*)"
  QString name;            // the file name a save proposes; empty: none
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // A file to write. When it exists, the user has already agreed to replace it.
  virtual QString SaveFileName(const FileRequest& request) = 0;
  // An existing file to read.
  virtual QString OpenFileName(const FileRequest& request) = 0;
};

}  // namespace tarvel::platform
