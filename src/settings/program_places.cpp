#include "settings/program_places.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tarvel::settings {
namespace {

// Whether `folder` is `root` or lies inside it. Windows names folders without regard to case.
bool IsInside(const QString& folder, const QString& root) {
#ifdef Q_OS_WIN
  constexpr Qt::CaseSensitivity kCase = Qt::CaseInsensitive;
#else
  constexpr Qt::CaseSensitivity kCase = Qt::CaseSensitive;
#endif
  if (root.isEmpty()) return false;
  const QString f = QDir::cleanPath(QDir::fromNativeSeparators(folder));
  QString r = QDir::cleanPath(QDir::fromNativeSeparators(root));
  if (f.compare(r, kCase) == 0) return true;
  if (!r.endsWith(QLatin1Char('/'))) r += QLatin1Char('/');  // "C:/" stays as it is
  return f.startsWith(r, kCase);
}

}  // namespace

bool MayWrite(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) {
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral("tarvel-write-test-XXXXXX")));
    return probe.open();  // removed again when it goes
  }
  if (info.exists()) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append);  // changes nothing in it
  }
  const QFileInfo folder(info.absolutePath());
  return folder.isDir() && MayWrite(folder.absoluteFilePath());
}

ProgramPlaces SystemPlaces() {
  ProgramPlaces places;
  places.program = QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
  // Windows has no package folder; installed programs live under Program Files.
  for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
    const QString folder = qEnvironmentVariable(name);
    if (!folder.isEmpty() && !places.program_files.contains(folder)) places.program_files << folder;
  }
#else
  places.installed_bindir = QStringLiteral(TARVEL_INSTALLED_BINDIR);
#endif
  places.config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  places.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (places.documents.isEmpty()) places.documents = QDir::homePath();
  places.may_write = MayWrite;
  places.exists = [](const QString& path) { return QFileInfo(path).isFile(); };
  return places;
}

bool RunsInstalled(const ProgramPlaces& places) {
  if (!places.installed_bindir.isEmpty() && QDir(places.program) == QDir(places.installed_bindir))
    return true;
  for (const QString& root : places.program_files) {
    if (IsInside(places.program, root)) return true;
  }
  return false;
}

QString OscIniFile(const ProgramPlaces& places) {
  const QString beside = QDir(places.program).filePath(QStringLiteral("OSC.ini"));
  // An installed program never writes beside itself, even when it could (run as root). A file
  // beside any other is read even when it is read-only: its settings are the ones meant.
  if (!RunsInstalled(places) && (places.exists(beside) || places.may_write(beside))) return beside;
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
