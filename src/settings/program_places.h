#pragma once
// Where the program keeps its files. A program run from a folder it may write (a build, an
// unpacked archive) keeps OSC.ini beside itself and starts its file dialogs there; so does one
// that finds OSC.ini beside itself, even where it may not change it (the settings are read
// from it, and the message log says that changes are not saved). An installed
// program (run from the folder a package installs programs to, from inside the system's
// folder for installed programs such as C:\Program Files on Windows, or from a folder it may
// not write) keeps OSC.ini in the user's configuration folder and starts its file dialogs in
// the user's documents folder.
//
// The choices take the facts they depend on as a ProgramPlaces, so tests can state any
// installation; SystemPlaces() gathers them for the running program.

#include <QString>
#include <QStringList>
#include <functional>

namespace tarvel::settings {

struct ProgramPlaces {
  QString program;           // the executable's folder
  QString installed_bindir;  // the folder a package installs programs to (/usr/bin); may be empty
  // The system's folders for installed programs (on Windows %ProgramFiles% and
  // %ProgramFiles(x86)%); a program anywhere inside one is installed. Empty elsewhere.
  QStringList program_files;
  QString config;            // the user's configuration folder for this program
  QString documents;         // the user's documents folder
  // Whether the program may write `path`: change it if it exists, create it if it does not.
  std::function<bool(const QString& path)> may_write;
  // Whether a file is at `path` (a symbolic link: whether what it points to is there).
  std::function<bool(const QString& path)> exists;
};

// Whether the running program may write `path` (a folder: create a file in it), found out by
// trying: on Windows the folder's access rights decide, which the read-only attribute that
// QFileInfo::isWritable() looks at does not show. Leaves nothing behind.
bool MayWrite(const QString& path);

// The running program's places; needs a QCoreApplication.
ProgramPlaces SystemPlaces();

// Whether the program runs from the folder it is installed to.
bool RunsInstalled(const ProgramPlaces& places);
// The full path of OSC.ini. The configuration folder may not exist yet.
QString OscIniFile(const ProgramPlaces& places);
// The folder the file dialogs of logs, captures and samples start in.
QString FileDialogFolder(const ProgramPlaces& places);
// FileDialogFolder of the running program; needs a QCoreApplication.
QString FileDialogFolder();

}  // namespace tarvel::settings
