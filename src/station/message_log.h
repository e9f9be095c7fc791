#pragma once
// MessageLog: the one way anything writes a line to the message log. Windows, the command
// sender and the main window itself post lines; the main window's log widget listens to
// posted() and numbers, keeps and shows them.

#include <QObject>
#include <QString>

namespace tarvel::station {

class MessageLog : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  void Post(const QString& line) { emit posted(line); }

 signals:
  void posted(const QString& line);
};

}  // namespace tarvel::station
