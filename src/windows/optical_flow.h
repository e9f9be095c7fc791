#pragma once
// Optical_Flow, the optical-flow window: each motion report of the flow sensor adds to two
// running coordinates shown as numbers and on a cross of four bars; they return to zero one
// second after the last report, or at once with "坐标清零".
//
// Contract:
//  - Decode_Flow (the 0x0F frame) writes the two raw-value labels, adds the sample with
//    new_motion and, only while "光流控制鼠标指针" is ticked, places the screen pointer at the
//    sample's (x, y), clipped to the screen. The box starts unticked every time the window is
//    made and is not stored: a frame from the cable never takes the pointer without consent.
//  - A report arriving while the window is not shown still counts; the window is made (hidden)
//    for it by whoever owns it.
//  - The coordinate labels change only with a report; the return to zero empties the bars.
//
// Controls keep window-style names and are public so the tests can read them; the handlers
// are public for the same reason and are what the signals call.

#include <QWidget>

#include "link/reports.h"
#include "platform/screen_pointer.h"
#include "platform/timer.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tarvel::widgets {
class FrameBox;
class LedBar;
}  // namespace tarvel::widgets

namespace tarvel::windows {

class Optical_Flow : public QWidget {
  Q_OBJECT

 public:
  // `pointer` must outlive the window.
  explicit Optical_Flow(platform::ScreenPointer& pointer, QWidget* parent = nullptr);

  void Decode_Flow(const link::FlowReport& report);
  void new_motion(const float& x, const float& y);
  void Timer1_Tick();
  void Command1_Click();  // "坐标清零"

  float flow_x = 0, flow_y = 0;  // accumulated coordinates, sensor counts

  QLabel* Label1;               // "Motion X :" raw X of the last report
  QLabel* Label2;               // "Motion Y :" raw Y of the last report
  widgets::FrameBox* Frame1;    // "模拟坐标"
  QPushButton* Command1;        // "坐标清零"
  QLabel* Label3;               // "X坐标 : " accumulated X
  QLabel* Label4;               // "Y坐标 : " accumulated Y
  QCheckBox* Check1;            // "光流控制鼠标指针": reports may move the screen pointer
  widgets::LedBar* iLedBarX1;   // right arm: -X when X <= 0
  widgets::LedBar* iLedBarX2;   // left arm: X when X > 0
  widgets::LedBar* iLedBarX3;   // upper arm: -Y when Y <= 0
  widgets::LedBar* iLedBarX4;   // lower arm: Y when Y > 0
  platform::Timer Timer1{200};  // return to zero, 1000 ms after the last report

 private:
  platform::ScreenPointer& pointer_;
};

}  // namespace tarvel::windows
