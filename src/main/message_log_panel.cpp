/*
 * Builds the message-log panel and feeds it from the station's MessageLog posted signal. The panel
 * holds a read-only, non-wrapping text box capped at kMaxLogLines, a Clear button and a diamond
 * lamp. Each posted line is added to the box and lights the lamp. LED_Time turns the lamp off 400
 * ms after the last line and disables itself on that tick. Reset empties the box and restarts the
 * count.
 */
#include "main/message_log_panel.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>

#include "station/message_log.h"
#include "widgets/diamond_led.h"
#include "widgets/panel_parts.h"

namespace tarvel::main_window {
namespace {

// The log keeps this many newest lines; older ones are dropped.
constexpr int kMaxLogLines = 5000;

}  // namespace

MessageLogPanel::MessageLogPanel(station::MessageLog& log, QWidget* parent)
    : widgets::Panel(QStringLiteral("信息显示"), parent) {
  Text_msg = new QPlainTextEdit(this);
  Text_msg->setReadOnly(true);
  Text_msg->setMaximumBlockCount(kMaxLogLines);
  Text_msg->setUndoRedoEnabled(false);
  Text_msg->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Three lines at least, however small the window.
  Text_msg->setMinimumHeight(Text_msg->fontMetrics().lineSpacing() * 3 +
                             2 * Text_msg->frameWidth() + 8);
  // The Ignored vertical policy lets the layout shrink the box to its minimum height instead of
  // holding it at the content's size hint.
  Text_msg->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  Command3 = new QPushButton(QStringLiteral("Clear"), this);
  Msg_Led = new widgets::DiamondLed(this);
  Msg_Led->setFixedSize(26, 26);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, TitleHeight() + 6, 4, 8);
  grid->addWidget(Text_msg, 0, 0, 3, 1);
  grid->addWidget(Command3, 0, 1);
  grid->addWidget(Msg_Led, 1, 1, Qt::AlignHCenter | Qt::AlignTop);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(0, 1);

  widgets::Name({{Text_msg, "Text_msg"},
                 {Command3, "Command3"},
                 {Msg_Led, "Msg_Led"},
                 {&LED_Time, "LED_Time"}});
  connect(&log, &station::MessageLog::posted, this, &MessageLogPanel::Show_msg);
  connect(Command3, &QPushButton::clicked, this,
          [this] { Text_msg->setPlainText(QStringLiteral("Clear....")); });
  connect(&LED_Time, &platform::Timer::tick, this, &MessageLogPanel::LED_Time_Tick);
}

void MessageLogPanel::Show_msg(const QString& str) {
  msg_count = static_cast<std::int16_t>(msg_count + 1);
  // Appending keeps the cost of a line constant however long the run; the box drops its oldest
  // lines beyond kMaxLogLines.
  if (Text_msg->document()->isEmpty()) {
    Text_msg->setPlainText(QString::number(msg_count) + QStringLiteral(":  ") + str);
  } else {
    Text_msg->appendPlainText(QStringLiteral(">  ") + str);
  }
  Text_msg->moveCursor(QTextCursor::End);
  Msg_Led->SetActive(true);
  // Each line re-arms the timer, so the lamp stays lit while lines keep coming.
  LED_Time.SetInterval(400);
  LED_Time.SetEnabled(true);
}

void MessageLogPanel::LED_Time_Tick() {
  // Disabling here makes the timer fire once per burst of lines.
  LED_Time.SetEnabled(false);
  Msg_Led->SetActive(false);
}

void MessageLogPanel::Reset() {
  Text_msg->clear();
  // The next posted line lands in the empty box and is numbered 1.
  msg_count = 0;
}

}  // namespace tarvel::main_window
