/*
 * Lays out and feeds the instrument column. The constructor builds the widgets and passes each
 * with its name to widgets::Name. It then splits the read-outs and instruments into two stale_
 * groups tied to attitude frames, and wires the "清零" button to send the altitude-zero command.
 * ShowAttitude, ShowBarometer, ShowFrame and ShowPlayedRow each touch only their own widgets, so
 * callers combine them; only ShowAttitude marks the groups fresh.
 */
#include "main/instruments_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/commands.h"
#include "link/frame_types.h"
#include "session/health_ticker.h"
#include "station/station.h"
#include "views/attitude_indicator_view.h"
#include "widgets/compass.h"
#include "widgets/label_instrument.h"
#include "widgets/led_bar.h"
#include "widgets/number_texts.h"
#include "widgets/panel_parts.h"
#include "widgets/readout_label.h"
#include "widgets/rect_led.h"
#include "widgets/still_drawing.h"
#include "widgets/thermometer.h"

namespace tarvel::main_window {

using widgets::Fixed;

InstrumentsPanel::InstrumentsPanel(station::Station& station, QWidget* parent)
    : QWidget(parent), station_(station) {
  widgets::MarkPaintsNothing(*this);  // the read-outs on it paint what lies behind them
  // Build must run first: widgets::Name and stale_.Add take the widget pointers it creates, and
  // before it those fields hold no value.
  Build();
  widgets::Name({{Frame6, "Frame6"},
                 {Piczitai, "Piczitai"},
                 {Label19, "Label19"},
                 {Label20, "Label20"},
                 {Label21, "Label21"},
                 {iCompassX1, "iCompassX1"},
                 {iLedBarX1, "iLedBarX1"},
                 {Label3, "Label3"},
                 {iThermometerX1, "iThermometerX1"},
                 {iLabelX1, "iLabelX1"},
                 {iLedRectangleX3, "iLedRectangleX3"},
                 {Command4, "Command4"},
                 {Label16, "Label16"},
                 {Label17, "Label17"},
                 {Label18, "Label18"},
                 {Label24, "Label24"},
                 {Label5, "Label5"},
                 {Label6, "Label6"}});
  // The attitude frame: angles, barometer texts, solution rate, the newest roll and pitch, and
  // the temperature, horizon and heading instruments.
  stale_.Add(
      {Label19, Label20, Label21, Label3, Label16, Label17, Label18, Label24, Label5, Label6});
  // iLedBarX1, iThermometerX1, iLedRectangleX3, Command4 and Frame6 are in neither group.
  stale_.Add({iLabelX1, Piczitai, iCompassX1});
  session::GreyWhenStale(stale_, station_.ticker, link::kTypeImu, this);
  connect(Command4, &QPushButton::clicked, this, [this] {
    // The click itself changes no widget; a new altitude shows only through later ShowBarometer
    // calls.
    station_.sender.SendLogged(link::AltitudeZeroCommand(), QStringLiteral("气压高度标零"));
  });
}

void InstrumentsPanel::Build() {
  // Attitude: the horizon, and the three angles beside it in large type.
  auto* attitude = new QGridLayout;
  Frame6 = widgets::Frame(QStringLiteral("姿态解算 IMU"), attitude, this);
  Piczitai = new views::AttitudeIndicatorView(Frame6);
  Piczitai->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The horizon spans rows 0 to 2 of column 0, and column 0 gets all the extra width (stretch set
  // below), so the angles keep a fixed column 1.
  attitude->addWidget(Piczitai, 0, 0, 3, 1);
  Label19 = widgets::NewReadout(QStringLiteral("航向:0.0"), Frame6);
  Label20 = widgets::NewReadout(QStringLiteral("俯仰:0.0"), Frame6);
  Label21 = widgets::NewReadout(QStringLiteral("横滚:0.0"), Frame6);
  int row = 0;
  for (QLabel* l : {Label19, Label20, Label21}) {
    QFont f = l->font();
    f.setPointSize(13);
    f.setBold(true);
    l->setFont(f);
    // The font is set before the size is fixed from the sample text, so the sample is taken in the
    // large bold type.
    widgets::FixReadoutSize(*l, QStringLiteral("航向:-179.9"));
    attitude->addWidget(l, row++, 1);
  }
  attitude->setColumnStretch(0, 1);

  // Heading, then the barometer instruments and the altitude-zero button.
  iCompassX1 = new widgets::Compass(this);
  iCompassX1->setMinimumSize(150, 150);
  // An Ignored vertical policy lets the compass take whatever height the row gives, not below 150;
  // across the row it grows with stretch 1.
  iCompassX1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  auto* other_grid = new QGridLayout;
  auto* other = widgets::Frame(QStringLiteral("其他"), other_grid, this);
  iLedBarX1 = new widgets::LedBar(other);
  iLedBarX1->SetRange(0, 100);
  iLedBarX1->setMinimumSize(30, 100);
  iLedBarX1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  // Centred under the bar; a value too wide for it ("-12345.6m") is drawn smaller rather than
  // cut off at both ends.
  Label3 = widgets::NewReadout(QStringLiteral("0.0m"), other);
  Label3->setAlignment(Qt::AlignCenter);
  widgets::FixReadoutSize(*Label3, QStringLiteral("-999.9m"));
  iThermometerX1 = new widgets::Thermometer(other);
  // Temperature reaches the thermometer unscaled from ShowBarometer, on this -20 to 80 scale.
  iThermometerX1->SetRange(-20, 80);
  iThermometerX1->setMinimumSize(44, 120);
  iThermometerX1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  iLabelX1 = new widgets::LabelInstrument(other);
  iLabelX1->SetCaption(QStringLiteral("0.0C"));
  iLabelX1->setFixedSize(56, 26);
  iLedRectangleX3 = new widgets::RectLed(other);
  iLedRectangleX3->setFixedSize(44, 14);
  Command4 = new QPushButton(QStringLiteral("清零"), other);
  // Column 0 holds the bar over rows 0 to 3 with its altitude in row 4, and column 1 holds the
  // thermometer over all five rows. Column 2 holds the temperature caption, the heartbeat lamp, an
  // empty stretching row 2, and the button over rows 3 and 4 at the bottom.
  other_grid->addWidget(iLedBarX1, 0, 0, 4, 1, Qt::AlignHCenter);
  other_grid->addWidget(Label3, 4, 0);
  other_grid->addWidget(iThermometerX1, 0, 1, 5, 1);
  other_grid->addWidget(iLabelX1, 0, 2, Qt::AlignHCenter);
  other_grid->addWidget(iLedRectangleX3, 1, 2, Qt::AlignHCenter);
  other_grid->setRowStretch(2, 1);
  other_grid->addWidget(Command4, 3, 2, 2, 1, Qt::AlignBottom);
  auto* instruments = new QHBoxLayout;
  instruments->addWidget(iCompassX1, 1);
  instruments->addWidget(other);

  auto* texts = new QGridLayout;
  // An untitled frame with the barometer texts in column 0 and the rate, roll and pitch texts in
  // column 1.
  auto* baro_text = widgets::Frame(QString(), texts, this);
  Label16 = widgets::NewReadout(QStringLiteral("高度:"), baro_text);
  Label17 = widgets::NewReadout(QStringLiteral("温度:"), baro_text);
  Label18 = widgets::NewReadout(QStringLiteral("气压:"), baro_text);
  Label24 = widgets::NewReadout(QStringLiteral("姿态解算:"), baro_text);
  Label5 = widgets::NewReadout(QStringLiteral("Roll:"), baro_text);
  Label6 = widgets::NewReadout(QStringLiteral("Pitch:"), baro_text);
  row = 0;
  for (QLabel* l : {Label16, Label17, Label18})
    texts->addWidget(l, row++, 0);
  row = 0;
  for (QLabel* l : {Label24, Label5, Label6})
    texts->addWidget(l, row++, 1);
  widgets::FixReadoutSize(*Label16, QStringLiteral("高度:-9999.9m"));
  widgets::FixReadoutSize(*Label17, QStringLiteral("温度:-40.0度"));
  widgets::FixReadoutSize(*Label18, QStringLiteral("气压:110000Pa"));
  // Label24 also carries the played-row text from ShowPlayedRow, so it is sized for that longer
  // form with a six-digit row number.
  widgets::FixReadoutSize(*Label24, QStringLiteral("正在回放 第000000帧"));
  widgets::FixReadoutSize(*Label5, QStringLiteral("Roll:-179.9"));
  widgets::FixReadoutSize(*Label6, QStringLiteral("Pitch:-179.9"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The horizon frame and the instruments row share extra height equally, while the text frame
  // keeps its natural height.
  column->addWidget(Frame6, 1);
  column->addLayout(instruments, 1);
  column->addWidget(baro_text);
}

void InstrumentsPanel::ShowAttitude(double yaw, double roll, double pitch, const QString& yaw_text,
                                    const QString& roll_text, const QString& pitch_text) {
  // Only this method calls MarkFresh; the barometer, frame and played-row updates do not.
  stale_.MarkFresh();
  // The horizon is given the negated roll, while the read-out below shows roll_text as passed.
  DrawHorizon(widgets::Decimal(-roll), widgets::Decimal(pitch));
  iCompassX1->SetHeading(yaw);
  Label19->setText(QStringLiteral("航向:") + yaw_text);
  Label20->setText(QStringLiteral("俯仰:") + pitch_text);
  Label21->setText(QStringLiteral("横滚:") + roll_text);
}

void InstrumentsPanel::ShowBarometer(double altitude, const QString& altitude_text,
                                     double temperature, const QString& temperature_text,
                                     const QString& pressure_text) {
  iLedBarX1->SetPosition(altitude);
  // One altitude_text feeds both Label3 and Label16, and the numeric altitude moves the bar.
  Label3->setText(altitude_text + QStringLiteral("m"));
  Label16->setText(QStringLiteral("高度:") + altitude_text + QStringLiteral("m"));
  iThermometerX1->SetPosition(temperature);
  Label17->setText(QStringLiteral("温度:") + temperature_text + QStringLiteral("度"));
  iLabelX1->SetCaption(temperature_text + QStringLiteral("C"));
  Label18->setText(QStringLiteral("气压:") + pressure_text + QStringLiteral("Pa"));
}

void InstrumentsPanel::ShowFrame(const link::ImuReport& imu) {
  // The values all come from the same report: altitude and temperature at one decimal, and
  // pressure through QString::number with no precision given.
  ShowBarometer(imu.altitude, Fixed(imu.altitude, 1), imu.temperature, Fixed(imu.temperature, 1),
                QString::number(imu.pressure_pa()));
  Label24->setText(QStringLiteral("姿态解算:") + QString::number(imu.solution_rate) +
                   QStringLiteral(" 次每秒"));
  // The lamp is toggled rather than set, so it alternates while frames arrive and holds its last
  // state when they stop.
  iLedRectangleX3->Toggle();
  // These come straight from the report at one decimal, unlike the texts passed to ShowAttitude.
  Label5->setText(QStringLiteral("Roll:") + Fixed(imu.roll, 1));
  Label6->setText(QStringLiteral("Pitch:") + Fixed(imu.pitch, 1));
}

void InstrumentsPanel::ShowPlayedRow(int number) {
  // This overwrites the solution-rate text until the next ShowFrame writes it back.
  Label24->setText(QStringLiteral("正在回放 第") + QString::number(number) + QStringLiteral("帧"));
}

void InstrumentsPanel::Reset() {
  // Only the horizon is reset, with "0" for both angles; the compass and the read-outs keep their
  // last values.
  DrawHorizon(QStringLiteral("0"), QStringLiteral("0"));
}

void InstrumentsPanel::DrawHorizon(const QString& roll_text, const QString& pitch_text) {
  Piczitai->SetAttitude(roll_text, pitch_text);  // drawn again only when it looks different
}

}  // namespace tarvel::main_window
