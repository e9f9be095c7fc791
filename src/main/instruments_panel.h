#pragma once
// The main window's instrument column: the horizon with the three angles ("姿态解算 IMU"), the
// compass, the altitude bar, thermometer and heartbeat lamp ("其他", with the altitude-zero
// button "清零"), and the barometer texts with the solution rate and the newest roll and pitch.
// What the attitude frames (TYPE 1) feed, live or played; greyed together while those frames
// have stopped.

#include <QString>
#include <QWidget>

#include "link/reports.h"
#include "widgets/readout_label.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace tarvel::station {
class Station;
}
namespace tarvel::views {
class AttitudeIndicatorView;
}
namespace tarvel::widgets {
class Compass;
class LabelInstrument;
class LedBar;
class RectLed;
class Thermometer;
}  // namespace tarvel::widgets

namespace tarvel::main_window {

class InstrumentsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit InstrumentsPanel(station::Station& station, QWidget* parent = nullptr);

  // Horizon, compass and the angle read-outs; the read-outs are fresh again.
  void ShowAttitude(double yaw, double roll, double pitch, const QString& yaw_text,
                    const QString& roll_text, const QString& pitch_text);
  // Altitude bar and read-outs, thermometer and temperature read-outs, pressure read-out.
  void ShowBarometer(double altitude, const QString& altitude_text, double temperature,
                     const QString& temperature_text, const QString& pressure_text);
  // What only a live attitude frame carries: the solution rate, the heartbeat, the newest roll
  // and pitch.
  void ShowFrame(const link::ImuReport& imu);
  // The solution-rate read-out names the played row instead.
  void ShowPlayedRow(int number);
  // As the station starts: the level horizon.
  void Reset();

 private:
  void Build();
  void DrawHorizon(const QString& roll_text, const QString& pitch_text);

  station::Station& station_;
  QGroupBox* Frame6;                       // "姿态解算 IMU"
  views::AttitudeIndicatorView* Piczitai;  // artificial horizon
  QLabel* Label19;                         // heading "航向:"
  QLabel* Label20;                         // pitch "俯仰:"
  QLabel* Label21;                         // roll "横滚:"
  widgets::Compass* iCompassX1;            // heading
  widgets::LedBar* iLedBarX1;              // altitude bar
  QLabel* Label3;                          // altitude under the bar
  widgets::Thermometer* iThermometerX1;    // board temperature
  widgets::LabelInstrument* iLabelX1;      // temperature read-out
  widgets::RectLed* iLedRectangleX3;       // heartbeat: toggles with every attitude frame
  QPushButton* Command4;                   // "清零": zero the barometric altitude
  QLabel* Label16;                         // "高度:"
  QLabel* Label17;                         // "温度:"
  QLabel* Label18;                         // "气压:"
  QLabel* Label24;                         // "姿态解算:" solutions per second
  QLabel* Label5;                          // roll of the newest attitude frame "Roll:"
  QLabel* Label6;                          // pitch of the newest attitude frame "Pitch:"
  widgets::StaleReadouts stale_;
};

}  // namespace tarvel::main_window
