#pragma once
// The console's five loops ("横滚PID" .. "角度平衡PID"): P, I and D boxes with "读取" and
// "写入" for each, a view of the GainLink's book.
//
//  - A box shows the board's gain with three decimals after a read, a loaded gain in its
//    shortest text, or what the user typed; behind a box not typed in stands the exact gain,
//    so a loop written back unchanged never rounds a small gain away.
//  - Marked (light yellow, and said in its tooltip): the box differs from the board's gain,
//    or the board's is not known yet. After a verified write nothing of the loop is marked.
//  - "写入" is enabled once the loop has gains to send: read from the board, or typed or
//    loaded (the write then reads the board first). A box that holds no gain (an empty box,
//    "o.5", "1.5abc", a number beyond single precision) stops its loop's write: nothing is
//    sent and the log names the box.

#include <QWidget>
#include <array>

class QLineEdit;
class QPushButton;

namespace tarvel::station {
class Station;
}

namespace tarvel::console {

class GainLink;

class LoopGainsPanel : public QWidget {
  Q_OBJECT

 public:
  LoopGainsPanel(station::Station& station, GainLink& gains, QWidget* parent = nullptr);

 private:
  static constexpr int kLoops = 5;
  struct LoopControls {
    std::array<QLineEdit*, 3> boxes{};  // P, I, D
    QPushButton* read = nullptr;
    QPushButton* write = nullptr;
  };

  void Build();
  void Edited(int loop, int gain);
  void ShowLoop(int loop);
  void SayRefused(int loop);
  QLineEdit* Box(int loop, int gain) const {
    return loops_[static_cast<std::size_t>(loop - 1)].boxes[static_cast<std::size_t>(gain)];
  }

  station::Station& station_;
  GainLink& gains_;
  std::array<LoopControls, kLoops> loops_{};
};

}  // namespace tarvel::console
