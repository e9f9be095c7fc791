/*
 * Builds the port corner and ties it to the station: the connect switch and F5 feed the port
 * control's Switch, and the port control's stateChanged redraws the switch through ShowPortState.
 * Each received frame and each sent command light the RXD or TXD lamp, and a timer that disables
 * itself on its tick turns it dark again. The playback time label appears when the player starts
 * running, follows each played row, and is hidden again once the port is asked to open.
 */
#include "main/port_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "station/station.h"
#include "widgets/panel_parts.h"
#include "widgets/readout_label.h"
#include "widgets/rect_led.h"
#include "widgets/still_drawing.h"
#include "widgets/switch_led.h"

namespace tarvel::main_window {
namespace {

const QColor kWaitingLedColor(255, 176, 0);  // amber: neither connected (green) nor off

}  // namespace

PortPanel::PortPanel(station::Station& station, QWidget* parent)
    : QWidget(parent), station_(station) {
  widgets::MarkPaintsNothing(*this);  // the read-outs on it paint what lies behind them
  Build();
  // Read after Build, which creates the switch: this is the LED's own colour, put back whenever
  // the lamp is not waiting.
  switch_led_color_ = iSwitchLedX1->LedColor();
  connect(iSwitchLedX1, &widgets::SwitchLed::Switched, &station_.port_control,
          &session::PortControl::Switch);
  // F5 operates the connect switch as a click does: the lever flips and the switch reports.
  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  // Window context: F5 works wherever focus is in the window holding the panel, not only on the
  // panel itself.
  f5->setContext(Qt::WindowShortcut);
  connect(f5, &QShortcut::activated, iSwitchLedX1, &QAbstractButton::click);
  connect(Command5, &QPushButton::clicked, this, &PortPanel::threeDWanted);
  connect(&station_.port_control, &session::PortControl::stateChanged, this,
          &PortPanel::ShowPortState);
  connect(&station_.session, &station::LinkSession::frameReceived, this, &PortPanel::Rec_LedON);
  connect(&station_.sender, &station::CommandSender::sent, this, &PortPanel::Send_LedON);
  connect(&Timer2, &platform::Timer::tick, this, [this] {
    // Disabling itself on its first tick makes Timer2 act once: the RXD lamp goes dark one
    // interval after it was lit.
    Timer2.SetEnabled(false);
    iLedRectangleX1->SetActive(false);
  });
  connect(&Timer3, &platform::Timer::tick, this, [this] {
    iLedRectangleX2->SetActive(false);
    Timer3.SetEnabled(false);
  });
  connect(&station_.player, &csvlog::CsvPlayer::rowPlayed, this,
          [this](const csvlog::PlayedRow& row) {
            // The end-of-playback row is skipped, so the label keeps the last played row's time.
            if (!row.at_end) Label1->setText(QStringLiteral("记录时间: ") + row.time);
          });
  connect(&station_.player, &csvlog::CsvPlayer::runningChanged, this, [this](bool running) {
    // Only shown here; ShowPortState hides it again when the port is asked to open.
    if (running) Label1->show();
  });
}

void PortPanel::Build() {
  auto* lamps = new QHBoxLayout;
  Frame1 = widgets::Frame(QStringLiteral("串口状态"), lamps, this);
  Frame1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  iLedRectangleX1 = new widgets::RectLed(Frame1);
  iLedRectangleX1->SetCaption(QStringLiteral("RXD"));
  iLedRectangleX2 = new widgets::RectLed(Frame1);
  iLedRectangleX2->SetCaption(QStringLiteral("TXD"));
  iLedRectangleX2->SetActiveColor(Qt::red);
  for (widgets::RectLed* led : {iLedRectangleX1, iLedRectangleX2}) {
    led->setFixedSize(50, 18);
    lamps->addWidget(led);
  }
  iSwitchLedX1 = new widgets::SwitchLed(this);
  iSwitchLedX1->SetCaption(QStringLiteral("连接 AHRS"));
  iSwitchLedX1->setMinimumSize(150, 110);
  iSwitchLedX1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  Command5 = new QPushButton(QStringLiteral("3D显示"), this);
  Label1 = widgets::NewReadout(QStringLiteral("回放时间"), this);
  // Sized for the widest text it will show, so the label does not change width as the times
  // change.
  widgets::FixReadoutSize(*Label1, QStringLiteral("记录时间: 2026-12-31|23:59:59.999"));
  Label1->hide();

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(Frame1, 0, 0);
  grid->addWidget(Command5, 1, 0);
  // The switch spans rows 0 to 2 of column 1, beside the lamps and the 3D button; the time label
  // runs under both columns in row 3.
  grid->addWidget(iSwitchLedX1, 0, 1, 3, 1);
  grid->addWidget(Label1, 3, 0, 1, 2);
  grid->setRowStretch(0, 1);

  widgets::Name({{Frame1, "Frame1"},
                 {iLedRectangleX1, "iLedRectangleX1"},
                 {iLedRectangleX2, "iLedRectangleX2"},
                 {iSwitchLedX1, "iSwitchLedX1"},
                 {Command5, "Command5"},
                 {Label1, "Label1"},
                 {&Timer2, "Timer2"},
                 {&Timer3, "Timer3"}});
}

// The switch shows what the status report found (or the wait for a lost device).
void PortPanel::ShowPortState() {
  const session::PortControl& port = station_.port_control;
  const session::SwitchView& view = port.switch_view();
  iSwitchLedX1->SetCaption(view.caption);
  using Lamp = session::SwitchView::Lamp;
  // Amber only while waiting; otherwise the colour saved at construction.
  iSwitchLedX1->SetLedColor(view.lamp == Lamp::kWaiting ? kWaitingLedColor : switch_led_color_);
  iSwitchLedX1->SetLedActive(view.lamp != Lamp::kOff);
  // The lever stands up while the port is wanted open, however that was asked for.
  iSwitchLedX1->setChecked(port.open_requested() || port.state() == session::PortState::kConnected);
  if (port.open_requested()) Label1->hide();  // the played row's time: live data follows
}

void PortPanel::Rec_LedON() {
  iLedRectangleX1->SetActive(true);
  Timer2.SetInterval(300);
  Timer2.SetEnabled(true);
}

void PortPanel::Send_LedON() {
  iLedRectangleX2->SetActive(true);
  Timer3.SetInterval(200);
  Timer3.SetEnabled(true);
}

}  // namespace tarvel::main_window
