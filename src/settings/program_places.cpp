#include "settings/program_places.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tarvel::settings {
namespace {

// Tried, not read from the permissions: on Windows Qt reports only the read-only attribute,
// which every folder under C:\Program Files lacks although only an administrator may write
// there. The probe file goes away again at once.
bool MayWrite(const QString& path) {
  const QFileInfo info(path);
  if (info.isFile()) return QFile(path).open(QIODevice::ReadWrite);
  QTemporaryFile probe(QDir(info.isDir() ? path : info.absolutePath())
                           .filePath(QStringLiteral(".tarvel-may-write-XXXXXX")));
  return probe.open();
}

}  // namespace

ProgramPlaces SystemPlaces() {
  ProgramPlaces places;
  places.program = QCoreApplication::applicationDirPath();
  places.installed_bindir = QStringLiteral(TARVEL_INSTALLED_BINDIR);
  places.config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  places.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (places.documents.isEmpty()) places.documents = QDir::homePath();
  places.may_write = MayWrite;
  return places;
}

bool RunsInstalled(const ProgramPlaces& places) {
  return QDir(places.program) == QDir(places.installed_bindir);
}

QString OscIniFile(const ProgramPlaces& places) {
  const QString beside = QDir(places.program).filePath(QStringLiteral("OSC.ini"));
  // An installed program never writes beside itself, even when it could (run as root).
  if (!RunsInstalled(places) && places.may_write(beside)) return beside;
  return QDir(places.config).filePath(QStringLiteral("OSC.ini"));
}

QString FileDialogFolder(const ProgramPlaces& places) {
  if (!RunsInstalled(places) && places.may_write(places.program)) return places.program;
  return places.documents;
}

QString FileDialogFolder() {
  return FileDialogFolder(SystemPlaces());
}

}  // namespace tarvel::settings
