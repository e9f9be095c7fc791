#pragma once
// FileDialogs: how the station asks the user for a file. Each kind of file (CSV logs, raw
// captures, plot pictures, plot data, gain sets, magnetometer samples) starts in the folder
// last used for that kind, remembered in the user's settings; a save of something new
// proposes a name with the date and time, so a quick "保存" never replaces yesterday's file.
// The first time, a kind starts where the program keeps its files (settings::FileDialogFolder).

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>

#include "platform/file_chooser.h"

class QSettings;

namespace tarvel::session {

enum class FileKind { kCsvLog, kCapture, kPicture, kPlotData, kGainSet, kMagSamples };

class FileDialogs {
 public:
  // `chooser` answers the questions (null: every question is cancelled); `memory` keeps the
  // folders between runs (null: for this run only); `fallback` names the folder of a kind never
  // used (empty: settings::FileDialogFolder()). Both must outlive the dialogs.
  explicit FileDialogs(platform::FileChooser* chooser = nullptr, QSettings* memory = nullptr,
                       std::function<QString()> fallback = {});

  // A file to write, `request` without its folder, which is the kind's. A non-empty `stem`
  // proposes the name "<stem>_<date>_<time>.<suffix>" (the request's default suffix).
  // Empty: cancelled.
  QString Save(FileKind kind, platform::FileRequest request, const QString& stem = {});
  // An existing file to read.
  QString Open(FileKind kind, platform::FileRequest request);

  // Save as a function, for widgets that ask for the files they write themselves (the plots'
  // pictures and data).
  using SaveAsker =
      std::function<QString(FileKind kind, platform::FileRequest request, const QString& stem)>;
  SaveAsker Asker() {
    return [this](FileKind kind, platform::FileRequest request, const QString& stem) {
      return Save(kind, std::move(request), stem);
    };
  }

  // Where the next question of `kind` starts.
  QString Folder(FileKind kind) const;
  // "<stem>_20261214_101530.<suffix>" (no dot when `suffix` is empty).
  static QString DatedName(const QString& stem, const QString& suffix, const QDateTime& at);

  // The time a proposed name carries (tests set their own).
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

 private:
  QString Answered(FileKind kind, const QString& file);

  platform::FileChooser* chooser_;
  QSettings* memory_;
  std::function<QString()> fallback_;
  std::array<QString, 6> used_;  // this run's folders when nothing is remembered between runs
};

}  // namespace tarvel::session
