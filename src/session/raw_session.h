#pragma once
// RawSession: saving what crossed the serial line, as the user asks from the menus — the last
// ten minutes at once ("保存最近10分钟数据"), or a recording from now until it is stopped
// ("开始记录原始数据" / "停止记录原始数据"). The station's RawCapture keeps the bytes; this is
// the flow around it: the file dialog, the outcome and its reason in the log.

#include <QObject>
#include <QString>

namespace tarvel::station {
class MessageLog;
class RawCapture;
}  // namespace tarvel::station

namespace tarvel::session {

class FileDialogs;

class RawSession : public QObject {
  Q_OBJECT

 public:
  // All three must outlive the session.
  RawSession(station::RawCapture& raw, FileDialogs& dialogs, station::MessageLog& log,
             QObject* parent = nullptr);

  void SaveHistory();
  // Starts a recording (asking for its file) or stops the one running.
  void ToggleRecording();
  bool recording() const;

 signals:
  void recordingChanged(bool recording);

 private:
  station::RawCapture& raw_;
  FileDialogs& dialogs_;
  station::MessageLog& log_;
  QString file_;  // the recording's file
};

}  // namespace tarvel::session
