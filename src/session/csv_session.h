#pragma once
// CsvSession: recording telemetry to a CSV log and playing one back, as the user starts them
// from the menus. The recorder and the player (src/log) do the work; this is the flow around
// them: the port closed first, the notes, the file dialog, the outcome in the log.
//
// Contract:
//  - Choose() ("保存数据到文件[记录]") closes the port and asks for the kind (kindWanted());
//    Record(kind) logs the notes of that kind, ends a recording or playback in progress, asks
//    for the file and starts recording into it. A cancelled dialog leaves recording off.
//  - Play() ("打开数据[回放]") closes the port, ends a recording, asks for a log and plays it.
//  - A recording whose writes fail says so once, with the reason, and goes on trying.

#include <QObject>

#include "platform/timer.h"

namespace tarvel::csvlog {
class CsvPlayer;
class CsvRecorder;
}  // namespace tarvel::csvlog
namespace tarvel::station {
class MessageLog;
struct Resolutions;
}  // namespace tarvel::station

namespace tarvel::session {

class FileDialogs;
class PortControl;

class CsvSession : public QObject {
  Q_OBJECT

 public:
  // All of them must outlive the session.
  CsvSession(csvlog::CsvRecorder& recorder, csvlog::CsvPlayer& player, PortControl& port,
             FileDialogs& dialogs, const station::Resolutions& resolutions,
             station::MessageLog& log, QObject* parent = nullptr);
  ~CsvSession() override;

  void Choose();
  void Record(int kind);
  void Play();

 signals:
  void kindWanted();  // the record-kind chooser should be shown

 private:
  csvlog::CsvRecorder& recorder_;
  csvlog::CsvPlayer& player_;
  PortControl& port_;
  FileDialogs& dialogs_;
  const station::Resolutions& resolutions_;
  station::MessageLog& log_;
  QString file_;                       // the log being recorded
  platform::Timer flush_{1000, this};  // rows reach the disk at least once a second
};

}  // namespace tarvel::session
