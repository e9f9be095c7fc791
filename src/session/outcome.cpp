/*
 * Formats file-job outcomes for the log and converts between QString names and filesystem paths.
 * SaveAskedCsv chains FileDialogs, SaveWholeFile and then Done or Failed.
 */
#include "session/outcome.h"

#include <QDir>

#include "fileio/whole_file.h"
#include "format/outcome_text.h"
#include "session/file_dialogs.h"
#include "station/message_log.h"

namespace tarvel::session {

QString ShownFile(const QString& file) {
  return QDir::toNativeSeparators(file);
}

QString ShownFile(const std::filesystem::path& file) {
  // Goes through UTF-16 so that names with non-ASCII characters keep every character.
  return ShownFile(QString::fromStdU16String(file.u16string()));
}

std::filesystem::path PathOf(const QString& file) {
  return std::filesystem::path(file.toStdU16String());
}

void Outcome::Done(const QString& job, const QString& file, const QString& detail) const {
  // The format functions take UTF-8 std::string, which toStdString produces, and fromStdString
  // decodes the line back the same way.
  Post(QString::fromStdString(
      format::DoneLine(job.toStdString(), ShownFile(file).toStdString(), detail.toStdString())));
}

void Outcome::Failed(const QString& job, const QString& file, const QString& reason,
                     const QString& after) const {
  Post(QString::fromStdString(format::FailedLine(job.toStdString(), ShownFile(file).toStdString(),
                                                 reason.toStdString(), after.toStdString())));
}

void Outcome::Post(const QString& line) const {
  log_.Post(line);
}

void Outcome::SaveAskedCsv(FileDialogs& dialogs, FileKind kind, const QString& job,
                           const QString& stem, const std::string& bytes,
                           const QString& detail) const {
  const QString path = dialogs.Save(
      kind, {job, {}, QStringLiteral("csv"), QStringLiteral("CSV 文件 (*.csv);;所有文件 (*)"), {}},
      stem);
  // A cancelled dialog posts nothing, and a save failure reports the reason SaveWholeFile gave.
  if (path.isEmpty()) return;
  const fileio::SaveResult saved = fileio::SaveWholeFile(PathOf(path), bytes);
  if (saved.ok())
    Done(job, path, detail);
  else
    Failed(job, path, saved.reason());
}

}  // namespace tarvel::session
