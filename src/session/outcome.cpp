#include "session/outcome.h"

#include <QDir>

#include "format/outcome_text.h"
#include "station/message_log.h"

namespace tarvel::session {

QString ShownFile(const QString& file) {
  return QDir::toNativeSeparators(file);
}

QString ShownFile(const std::filesystem::path& file) {
  return ShownFile(QString::fromStdU16String(file.u16string()));
}

std::filesystem::path PathOf(const QString& file) {
  return std::filesystem::path(file.toStdU16String());
}

void Outcome::Done(const QString& job, const QString& file, const QString& detail) const {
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

}  // namespace tarvel::session
