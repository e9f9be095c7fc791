#pragma once
// The console's buttons for all five loops at once: "全部读取" and "全部写入" (rounds of the
// GainLink), and gain-set files: "保存参数…" and "载入参数…".
//
//  - "保存参数…" writes the five loops' boxes (the exact gain behind a box not typed in) with
//    the date, the port and its line and a note into a gain-set file (tuning/gain_set.h). While
//    a loop's gains were never read from the board, the boxes are not the board's: it asks
//    first whether to save them as they are ("否" the default). A box that holds no gain, or a
//    note with control characters other than tab, refuses the save, nothing written.
//  - Under the buttons, "串口未打开，命令未发送" shows for a few seconds after a command of any
//    window found the port closed, as in the main window's status bar, which the console may
//    cover.
//  - "载入参数…" fills the boxes from such a file and sends nothing; the boxes that would change
//    the board are marked, and "写入" sends them (reading a loop first that was never read).

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tarvel::platform {
class ConfirmBox;
}
namespace tarvel::station {
class Station;
}

namespace tarvel::console {

class GainLink;

// Asks for a line of text (title, question); no answer: cancelled.
using AskNote = std::function<std::optional<QString>(const QString&, const QString&)>;

class GainRoundsPanel : public QWidget {
  Q_OBJECT

 public:
  // `ask_note` asks for the note of a set being saved (empty: the desktop's input dialog).
  GainRoundsPanel(station::Station& station, GainLink& gains, platform::ConfirmBox& confirm,
                  AskNote ask_note, QWidget* parent = nullptr);

  // "载入参数…" without the dialog: the boxes from the gain-set file at `path`.
  void LoadGainSet(const QString& path);

 private:
  void Save();

  station::Station& station_;
  GainLink& gains_;
  platform::ConfirmBox& confirm_;
  AskNote ask_note_;
  QPushButton* Command13;  // "全部读取"
  QPushButton* Command14;  // "全部写入"
  QPushButton* Command15;  // "保存参数…"
  QPushButton* Command16;  // "载入参数…"
  QLabel* note_;           // "命令未发送", for a while
};

}  // namespace tarvel::console
