/*
 * Picks the start folder for each file kind and remembers the folder of each answered question.
 * The folder is kept in QSettings under "folders/<kind>", or in a per-run array when no settings
 * object is given. Save and Open both set the request's folder, ask the chooser and pass the
 * answer through Answered.
 */
#include "session/file_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "settings/program_places.h"

namespace tarvel::session {
namespace {

QString Key(FileKind kind) {
  // Indexed by the FileKind value, so these names must stay in the enum's order.
  static constexpr std::array<const char*, 6> kNames = {"csv",       "capture", "picture",
                                                        "plot_data", "gains",   "samples"};
  return QStringLiteral("folders/") + QLatin1String(kNames[static_cast<std::size_t>(kind)]);
}

}  // namespace

FileDialogs::FileDialogs(platform::FileChooser* chooser, QSettings* memory,
                         std::function<QString()> fallback)
    : chooser_(chooser), memory_(memory), fallback_(std::move(fallback)) {}

QString FileDialogs::Folder(FileKind kind) const {
  // The QSettings value wins when memory_ is set; used_ is read only without it.
  QString folder =
      memory_ ? memory_->value(Key(kind)).toString() : used_[static_cast<std::size_t>(kind)];
  // A folder removed since (a USB stick taken away) is no place to start.
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return fallback_ ? fallback_() : settings::FileDialogFolder();
}

QString FileDialogs::DatedName(const QString& stem, const QString& suffix, const QDateTime& at) {
  QString name = stem + at.toString(QStringLiteral("_yyyyMMdd_HHmmss"));
  if (!suffix.isEmpty()) name += QLatin1Char('.') + suffix;
  return name;
}

QString FileDialogs::Save(FileKind kind, platform::FileRequest request, const QString& stem) {
  if (!chooser_) return {};
  request.directory = Folder(kind);
  // A stem replaces any name the caller put in the request, and the suffix comes from
  // default_suffix.
  if (!stem.isEmpty()) request.name = DatedName(stem, request.default_suffix, clock());
  return Answered(kind, chooser_->SaveFileName(request));
}

QString FileDialogs::Open(FileKind kind, platform::FileRequest request) {
  if (!chooser_) return {};
  request.directory = Folder(kind);
  return Answered(kind, chooser_->OpenFileName(request));
}

QString FileDialogs::Answered(FileKind kind, const QString& file) {
  // A cancelled question changes no remembered folder.
  if (file.isEmpty()) return file;
  const QString folder = QFileInfo(file).absolutePath();
  if (memory_) {
    memory_->setValue(Key(kind), folder);
  } else {
    used_[static_cast<std::size_t>(kind)] = folder;
  }
  return file;
}

}  // namespace tarvel::session
