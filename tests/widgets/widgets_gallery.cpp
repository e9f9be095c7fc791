// Shows every instrument widget in a few states on one panel, to judge how they look together.
// With "--shot file.png" it saves the window as a picture and quits (for headless checks).
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>

#include "views/attitude_indicator_view.h"
#include "widgets/compass.h"
#include "widgets/diamond_led.h"
#include "widgets/label_instrument.h"
#include "widgets/led_bar.h"
#include "widgets/panel.h"
#include "widgets/rect_led.h"
#include "widgets/round_led.h"
#include "widgets/switch_led.h"
#include "widgets/thermometer.h"

namespace w = tarvel::widgets;

namespace {

// Sets the geometry and hands back the same typed pointer, so a widget can be created, placed and
// configured in one chain. The parent passed to new owns it.
template <typename T>
T* Place(T* widget, int x, int y, int width, int height) {
  widget->setGeometry(x, y, width, height);
  return widget;
}

// An 18-pixel-high caption centred in its width, 90 by default, placed under a widget.
QLabel* Note(QWidget* parent, const QString& text, int x, int y, int width = 90) {
  auto* label = Place(new QLabel(text, parent), x, y, width, 18);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

void BuildTop(w::Panel* panel) {
  // Barometer group as the main window has it: altitude bar, thermometer, read-out, heartbeat.
  auto* baro = Place(new QGroupBox(QStringLiteral("气压计"), panel), 10, 32, 190, 250);
  auto* altitude = Place(new w::LedBar(baro), 10, 24, 30, 170);
  altitude->SetRange(0, 100);
  altitude->SetPosition(50);
  Note(baro, QStringLiteral("50.0m"), 0, 200, 50);
  auto* thermometer = Place(new w::Thermometer(baro), 58, 24, 44, 190);
  thermometer->SetRange(-20, 80);
  thermometer->SetPosition(25);
  auto* read_out = Place(new w::LabelInstrument(baro), 110, 30, 64, 26);
  read_out->SetCaption(QStringLiteral("25.0C"));
  auto* heartbeat = Place(new w::RectLed(baro), 118, 70, 40, 14);
  heartbeat->SetActive(true);
  // The same read-out while its frames have stopped.
  auto* stale_out = Place(new w::LabelInstrument(baro), 110, 100, 64, 26);
  stale_out->SetCaption(QStringLiteral("25.0C"));
  stale_out->SetStale(true);
  Note(baro, QStringLiteral("过期"), 110, 128, 64);

  // Compass at three headings, the last one stale (its frames have stopped).
  const double headings[] = {0.0, 90.0, 233.5};
  for (int i = 0; i < 3; ++i) {
    // Compasses sit at x 212, 382 and 552, each 160 wide. Their notes start 35 further right, at y
    // 200, just below the compass bottom at 196.
    auto* compass = Place(new w::Compass(panel), 212 + i * 170, 36, 160, 160);
    compass->SetHeading(headings[i]);
    compass->SetStale(i == 2);
    Note(panel,
         QStringLiteral("航向 %1%2")
             .arg(headings[i])
             .arg(i == 2 ? QStringLiteral(" 过期") : QString()),
         212 + i * 170 + 35, 200);
  }

  // Optical-flow cross: four bars growing outwards from the centre.
  auto* flow = Place(new QGroupBox(QStringLiteral("模拟坐标"), panel), 730, 32, 200, 250);
  // The horizontal bars at y 110 to 134 meet the vertical pair, which runs across x 88 to 112. The
  // reversed left and down bars fill from the centre outwards.
  auto* left = Place(new w::LedBar(flow), 10, 110, 80, 24);
  left->SetOrientation(Qt::Horizontal);
  left->SetReversed(true);
  left->SetPosition(60);
  auto* right = Place(new w::LedBar(flow), 110, 110, 80, 24);
  right->SetOrientation(Qt::Horizontal);
  auto* up = Place(new w::LedBar(flow), 88, 24, 24, 80);
  up->SetPosition(30);
  auto* down = Place(new w::LedBar(flow), 88, 140, 24, 80);
  down->SetReversed(true);
  down->SetPosition(100);
  Note(flow, QStringLiteral("X 60, Y -30"), 10, 226, 180);
}

void BuildConsole(QWidget* parent) {
  // PWM bars of the console (900..2100) and its round lamps.
  auto* pwm = Place(new QGroupBox(QStringLiteral("PWM输入"), parent), 10, 300, 330, 230);
  // Both ends of the 900 .. 2100 range are included, so the first and last bars show empty and
  // full.
  const double values[] = {900, 1100, 1500, 1750, 2000, 2100};
  for (int i = 0; i < 6; ++i) {
    auto* bar = Place(new w::LedBar(pwm), 14 + i * 52, 24, 26, 160);
    bar->SetRange(900, 2100);
    bar->SetPosition(values[i]);
    // The last bar shows a non-default fill colour.
    if (i == 5) bar->SetActiveColor(QColor(255, 196, 40));
    Note(pwm, QStringLiteral("CH%1").arg(i + 1), i * 52, 188, 56);
    Note(pwm, QString::number(values[i]), i * 52, 204, 56);
  }

  auto* lamps = Place(new QGroupBox(QStringLiteral("GPS位置 / 目标信息 / 系统状态"), parent), 350,
                      300, 250, 110);
  const QColor colours[] = {QColor(40, 230, 70), QColor(40, 230, 70), QColor(255, 196, 40)};
  for (int i = 0; i < 3; ++i) {
    auto* lamp = Place(new w::RoundLed(lamps), 24 + i * 60, 30, 22, 22);
    lamp->SetActiveColor(colours[i]);
    // Only the middle lamp is off, and its note differs from the others.
    lamp->SetActive(i != 1);
    Note(lamps, i == 1 ? QStringLiteral("熄灭") : QStringLiteral("点亮"), i * 60 - 5, 58, 60);
  }
  auto* big = Place(new w::RoundLed(lamps), 196, 26, 30, 30);
  big->SetActiveColor(Qt::red);
  big->SetActive(true);
}

void BuildLog(w::Panel* panel) {
  auto* text = Place(
      new QLabel(QStringLiteral("1:  欢迎使用\n>  正在打开端口 ...\n>  端口打开成功 ..."), panel),
      10, 32, 200, 60);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text->setStyleSheet(QStringLiteral("background: white; border: 1px solid #888;"));
  auto* lit = Place(new w::DiamondLed(panel), 224, 34, 26, 26);
  lit->SetActive(true);
  Place(new w::DiamondLed(panel), 224, 66, 26, 26);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString shot;
  const QStringList args = app.arguments();
  // The option is taken only when a value follows it; a trailing "--shot" is ignored and the
  // window just stays open.
  const qsizetype at = args.indexOf(QStringLiteral("--shot"));
  if (at >= 0 && at + 1 < args.size()) shot = args.at(at + 1);

  // The window lives on the stack for the whole of exec, and every widget is its descendant, so
  // all are freed with it.
  QWidget window;
  window.setWindowTitle(QStringLiteral("Instrument widgets"));
  window.resize(1180, 720);

  auto* top = Place(new w::Panel(QStringLiteral("AHRS数据 显示面板"), &window), 6, 4, 940, 290);
  BuildTop(top);
  BuildConsole(&window);

  auto* log = Place(new w::Panel(QStringLiteral("信息显示"), &window), 610, 300, 270, 110);
  BuildLog(log);

  auto* link = Place(new QGroupBox(QStringLiteral("串口状态"), &window), 610, 420, 150, 60);
  auto* rxd = Place(new w::RectLed(link), 16, 28, 50, 18);
  rxd->SetCaption(QStringLiteral("RXD"));
  rxd->SetActive(true);
  auto* txd = Place(new w::RectLed(link), 84, 28, 50, 18);
  txd->SetCaption(QStringLiteral("TXD"));
  txd->SetActiveColor(Qt::red);

  auto* closed = Place(new w::SwitchLed(&window), 956, 10, 190, 130);
  closed->SetCaption(QStringLiteral("连接 AHRS"));
  // Set active and then clicked, unlike the unclicked switch above, so both lever positions can be
  // seen.
  auto* open = Place(new w::SwitchLed(&window), 956, 150, 190, 130);
  open->SetCaption(QStringLiteral("端口已打开"));
  open->SetLedActive(true);
  open->click();  // lever up, as after the user turned it on
  auto* small = Place(new w::SwitchLed(&window), 956, 300, 100, 90);
  small->SetCaption(QStringLiteral("端口已关闭"));
  small->SetLedColor(Qt::red);
  small->SetLedActive(true);

  // Placed at 1500, the middle of the 900 .. 2100 range.
  auto* bar = Place(new w::LedBar(&window), 890, 420, 280, 26);
  bar->SetOrientation(Qt::Horizontal);
  bar->SetRange(900, 2100);
  bar->SetPosition(1500);

  // The horizon at its design size, and grown with room to spare beside the picture.
  auto* level = Place(new tarvel::views::AttitudeIndicatorView(&window), 10, 545, 157, 117);
  level->SetAttitude(QStringLiteral("-38.9"), QStringLiteral("-23.6"));
  Note(&window, QStringLiteral("157 x 117"), 44, 665);
  auto* grown = Place(new tarvel::views::AttitudeIndicatorView(&window), 180, 545, 400, 170);
  grown->SetAttitude(QStringLiteral("20"), QStringLiteral("12.5"));
  Note(&window, QStringLiteral("400 x 170"), 600, 620);

  window.show();
  if (!shot.isEmpty()) {
    // The grab waits 300 ms after show so the window is painted inside the running event loop. The
    // exit code is 0 if the picture was saved and 1 if not. Capturing the window by reference
    // holds because it outlives exec.
    QTimer::singleShot(300, &window, [&window, shot] {
      const bool saved = window.grab().save(shot);
      QApplication::exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
