/*
 * Builds the optical-flow window and keeps its running sum. Each report goes from Decode_Flow into
 * new_motion, which adds it to flow_x and flow_y, sets the four arms of the cross by sign and
 * restarts Timer1 at kReturnMs. Timer1_Tick is the only path back to zero: it clears whichever
 * coordinate is non-zero, empties both bars of that axis and stops the timer, leaving the
 * coordinate labels as they were. Command1_Click reaches the same tick at once by rearming the
 * timer at 1 ms. The pointer moves only from Decode_Flow, and only while Check1 is ticked.
 */
#include "windows/optical_flow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "widgets/led_bar.h"
#include "widgets/number_texts.h"
#include "widgets/placement.h"

namespace tarvel::windows {
namespace {

constexpr int kReturnMs = 1000;  // coordinates go back to zero this long after a report

using widgets::Decimal;
using widgets::Place;

// Places one arm of the cross and gives it a 0..100 scale; `reversed` is set on the left and lower
// arms only.
widgets::LedBar* MakeArm(QWidget* parent, Qt::Orientation orientation, bool reversed, int x, int y,
                         int w, int h) {
  auto* bar = Place(new widgets::LedBar(parent), x, y, w, h);
  bar->SetRange(0, 100);
  bar->SetOrientation(orientation);
  bar->SetReversed(reversed);
  return bar;
}

}  // namespace

Optical_Flow::Optical_Flow(platform::ScreenPointer& pointer, QWidget* parent)
    : QWidget(parent, Qt::Window), pointer_(pointer) {
  setWindowTitle(QStringLiteral("Optical_Flow"));
  setFixedSize(420, 400);

  // The cross: arms of 120 px round a 20 px centre at (150, 150).
  iLedBarX2 = MakeArm(this, Qt::Horizontal, true, 20, 140, 120, 20);
  iLedBarX1 = MakeArm(this, Qt::Horizontal, false, 160, 140, 120, 20);
  // The horizontal arms span x 20..140 and 160..280 and the vertical ones the same in y, so the
  // centre square 140..160 stays empty.
  iLedBarX3 = MakeArm(this, Qt::Vertical, false, 140, 20, 20, 120);
  iLedBarX4 = MakeArm(this, Qt::Vertical, true, 140, 160, 20, 120);

  Label1 = widgets::MakeLabel(this, QStringLiteral("Motion X :"), 300, 30, 110);
  Label2 = widgets::MakeLabel(this, QStringLiteral("Motion Y :"), 300, 55, 110);

  Frame1 = widgets::MakeFrame(this, QStringLiteral("模拟坐标"), 20, 295, 380, 70);
  Label3 = widgets::MakeLabel(Frame1, QStringLiteral("X坐标 : 0"), 15, 30, 120);
  Label4 = widgets::MakeLabel(Frame1, QStringLiteral("Y坐标 : 0"), 140, 30, 120);
  Command1 = Place(new QPushButton(QStringLiteral("坐标清零"), Frame1), 270, 25, 95, 30);

  // Unticked on every construction; nothing here reads a stored state for it.
  Check1 = Place(new QCheckBox(QStringLiteral("光流控制鼠标指针"), this), 20, 372, 300, 22);
  Check1->setChecked(false);

  connect(Command1, &QPushButton::clicked, this, &Optical_Flow::Command1_Click);
  connect(&Timer1, &platform::Timer::tick, this, &Optical_Flow::Timer1_Tick);
  Timer1.SetEnabled(true);  // the first tick finds both coordinates at zero
}

// The raw labels show the report's integers and the sum works in float, while the pointer gets
// this report's raw (x, y), not the accumulated coordinates.
void Optical_Flow::Decode_Flow(const link::FlowReport& report) {
  Label1->setText(QStringLiteral("Motion X :") + QString::number(report.x));
  Label2->setText(QStringLiteral("Motion Y :") + QString::number(report.y));
  const float x = static_cast<float>(report.x), y = static_cast<float>(report.y);
  new_motion(x, y);
  if (Check1->isChecked()) pointer_.PlaceAt({report.x, report.y});
}

// Reports (3, -2) then (-5, 4) give flow_x = -2 and flow_y = 2, so iLedBarX2 shows 0, iLedBarX1
// shows 2, iLedBarX4 shows 2 and iLedBarX3 shows 0.
void Optical_Flow::new_motion(const float& x, const float& y) {
  flow_x += x;
  flow_y += y;
  iLedBarX2->SetPosition(flow_x > 0 ? flow_x : 0);
  iLedBarX1->SetPosition(flow_x > 0 ? 0 : -flow_x);
  iLedBarX4->SetPosition(flow_y > 0 ? flow_y : 0);
  iLedBarX3->SetPosition(flow_y > 0 ? 0 : -flow_y);
  Label3->setText(QStringLiteral("X坐标 : ") + Decimal(flow_x));
  Label4->setText(QStringLiteral("Y坐标 : ") + Decimal(flow_y));
  // Disabling first restarts the countdown, so a stream of reports keeps the cross up and the
  // return comes kReturnMs after the last report, not the first.
  Timer1.SetEnabled(false);
  Timer1.SetInterval(kReturnMs);
  Timer1.SetEnabled(true);
}

// Labels 3 and 4 keep the last sums; only the bars and the stored coordinates go to zero, and
// stopping the timer makes this a single tick until a report or click rearms it.
void Optical_Flow::Timer1_Tick() {
  if (flow_x != 0) {
    flow_x = 0;
    iLedBarX1->SetPosition(0);
    iLedBarX2->SetPosition(0);
  }
  if (flow_y != 0) {
    flow_y = 0;
    iLedBarX3->SetPosition(0);
    iLedBarX4->SetPosition(0);
  }
  Timer1.SetEnabled(false);
}

// A 1 ms interval makes the next tick the zeroing one; the interval stays at 1 until new_motion
// sets kReturnMs again.
void Optical_Flow::Command1_Click() {
  Timer1.SetEnabled(false);
  Timer1.SetInterval(1);
  Timer1.SetEnabled(true);
}

}  // namespace tarvel::windows
