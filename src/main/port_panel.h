#pragma once
// The main window's port corner: the receive and transmit lamps ("串口状态"), the connect switch
// with its lamp (F5 operates it too), "3D显示", and the time of the row a playback shows.

#include <QColor>
#include <QWidget>

#include "platform/timer.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace tarvel::station {
class Station;
}
namespace tarvel::widgets {
class RectLed;
class SwitchLed;
}  // namespace tarvel::widgets

namespace tarvel::main_window {

class PortPanel : public QWidget {
  Q_OBJECT

 public:
  explicit PortPanel(station::Station& station, QWidget* parent = nullptr);

 public slots:
  // The switch as the port control's report found it (it follows the port control by itself).
  void ShowPortState();

 signals:
  void threeDWanted();  // "3D显示"

 private:
  void Build();
  void Rec_LedON();
  void Send_LedON();

  station::Station& station_;
  QGroupBox* Frame1;                  // "串口状态"
  widgets::RectLed* iLedRectangleX1;  // RXD
  widgets::RectLed* iLedRectangleX2;  // TXD
  widgets::SwitchLed* iSwitchLedX1;   // connect switch with its LED
  QPushButton* Command5;              // "3D显示"
  QLabel* Label1;                     // "回放时间", then the played row's "记录时间: ..."
  QColor switch_led_color_;           // the switch's LED colour when it is not waiting
  platform::Timer Timer2{300, this};  // RXD off
  platform::Timer Timer3{200, this};  // TXD off
};

}  // namespace tarvel::main_window
