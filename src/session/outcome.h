#pragma once
// Outcome: the message-log lines of file jobs, worded once (format/outcome_text.h) with the
// file as the user's system writes paths. Every "created / saved / failed, and why" line of
// the station goes through here or through those two functions.

#include <QString>
#include <filesystem>
#include <string>

namespace tarvel::station {
class MessageLog;
}

namespace tarvel::session {

// `file` as the system shows paths (backslashes on Windows).
QString ShownFile(const QString& file);
QString ShownFile(const std::filesystem::path& file);
// The path of a name the user chose.
std::filesystem::path PathOf(const QString& file);

class FileDialogs;
enum class FileKind;

class Outcome {
 public:
  explicit Outcome(station::MessageLog& log) : log_(log) {}

  // "已<job>: <file><detail>"
  void Done(const QString& job, const QString& file, const QString& detail = {}) const;
  // "<job>失败: <file> 原因: <reason><after>"
  void Failed(const QString& job, const QString& file, const QString& reason,
              const QString& after = {}) const;
  void Failed(const QString& job, const QString& file, const std::string& reason,
              const QString& after = {}) const {
    Failed(job, file, QString::fromStdString(reason), after);
  }
  // Any other line of a file job (the fixed texts of the CSV log).
  void Post(const QString& line) const;

  // A CSV file the user asked for: where to save it (a file of `kind`, proposing
  // "<stem>_<date>_<time>.csv"), then `bytes` saved there whole (fileio::SaveWholeFile), and
  // the outcome, "已<job>: <file><detail>" or why it failed. Nothing when the question is
  // cancelled.
  void SaveAskedCsv(FileDialogs& dialogs, FileKind kind, const QString& job, const QString& stem,
                    const std::string& bytes, const QString& detail) const;

 private:
  station::MessageLog& log_;
};

}  // namespace tarvel::session
