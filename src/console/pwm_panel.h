#pragma once
// The console's PWM bars: the receiver's six inputs ("PWM输入", with "记录中立值") and the
// eight motor and servo outputs ("PWM输出"). The PWM frames go to the station's
// ConsoleChannels record and never wake the console; Timer1 copies that record onto the bars
// every 20 ms once the console is loaded, while it can be seen.

#include <QWidget>
#include <array>

#include "platform/timer.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace tarvel::station {
class Station;
}
namespace tarvel::widgets {
class LedBar;
}

namespace tarvel::console {

class servomid;

class PwmPanel : public QWidget {
  Q_OBJECT

 public:
  explicit PwmPanel(station::Station& station, QWidget* parent = nullptr);

  // The console's load step: every channel at 1500 and Timer1 running.
  void Start();
  // The bars and value labels from the channel record now (Timer1's tick).
  void Refresh();

 private:
  void Build();
  QGroupBox* MakeGroup(const QString& caption, int channels, int first_name, widgets::LedBar** bars,
                       QLabel** values);
  void AskServoMid();  // "记录中立值": asks for confirmation in servomid

  station::Station& station_;
  std::array<widgets::LedBar*, 6> in_bars_{};
  std::array<QLabel*, 6> in_values_{};
  std::array<widgets::LedBar*, 8> out_bars_{};
  std::array<QLabel*, 8> out_values_{};
  QPushButton* Command12 = nullptr;  // "记录中立值"
  servomid* servo_dialog = nullptr;  // made on first use
  platform::Timer Timer1{20, this};
};

}  // namespace tarvel::console
