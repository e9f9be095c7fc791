#pragma once
// The main window's message log ("信息显示"): every line the station posts, numbered from the
// start-up, with "Clear" and the lamp that lights while lines are being written.

#include <cstdint>

#include "platform/timer.h"
#include "widgets/panel.h"

class QPlainTextEdit;
class QPushButton;

namespace tarvel::station {
class MessageLog;
}
namespace tarvel::widgets {
class DiamondLed;
}

namespace tarvel::main_window {

class MessageLogPanel : public widgets::Panel {
  Q_OBJECT

 public:
  explicit MessageLogPanel(station::MessageLog& log, QWidget* parent = nullptr);

  // As the station starts: an empty log, numbered from 1 again.
  void Reset();

  // The log asks for no more than its least height: what room the window has left it grows into.
  QSize sizeHint() const override { return minimumSizeHint(); }

 private:
  void Show_msg(const QString& str);  // a line posted to the station's log
  void LED_Time_Tick();

  QPlainTextEdit* Text_msg;             // the message log
  QPushButton* Command3;                // "Clear"
  widgets::DiamondLed* Msg_Led;         // lit while messages are being written
  std::int16_t msg_count = 0;           // lines since start-up
  platform::Timer LED_Time{400, this};  // message lamp off
};

}  // namespace tarvel::main_window
