#pragma once
// The main window's waveforms: the twelve curves (attitude, accelerometer, gyroscope,
// magnetometer), "跟随最新" and the print preview, the attitude frame rate, and under the plot
// each group's attenuation ("波形显示衰减系数") and "显示" box. The attenuation only divides what
// is drawn (the plot's channel scale, every point of the group alike): the value cursor and
// the export give the values as received. The panel keeps the user's choices of attenuation
// and shown groups.

#include <QWidget>
#include <array>
#include <functional>

#include "platform/timer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSettings;

namespace tarvel::station {
class Station;
}
namespace tarvel::widgets {
class WavePlot;
}

namespace tarvel::main_window {

class WaveformsPanel : public QWidget {
  Q_OBJECT

 public:
  // `view_memory` keeps the view choices between runs (null: not kept); `plot_clock` stamps the
  // points (empty: steady clock).
  WaveformsPanel(station::Station& station, QSettings* view_memory,
                 std::function<double()> plot_clock, QWidget* parent = nullptr);

  // Channels 0..2 (degrees) and 3..11 (counts), as received; each group is drawn divided by
  // its attenuation.
  void AppendAttitude(double yaw, double roll, double pitch);
  void AppendSensors(const std::array<double, 9>& raw);
  // The stream had a gap before the next attitude (or sensor) frame: the curves do not bridge it.
  void BreakAttitude();
  void BreakSensors();
  // The start-up: the board tools' attenuations, then the user's kept choices, and the
  // frame-rate read-out running.
  void StartUp();

 private:
  void Build(std::function<double()> plot_clock);
  double GroupDivisor(int group) const;
  void ScaleGroup(int group);  // draws the group's curves at its attenuation
  void ShowGroup(int group);   // Check1..Check4: show or hide the group's curves
  void RememberChoices();
  void Timer1_Tick();  // attitude frames per second

  station::Station& station_;
  QSettings* view_memory_;
  std::array<float, 7> wave_scale{};  // plot attenuations 1..100

  QPushButton* Command6;           // "跟随最新"
  QPushButton* plot_print_button;  // print preview of the plot
  QLabel* Label26;                 // "上传帧率:"
  QLabel* Label22;                 // attitude frames per second
  QLabel* Label4;                  // upload-rate hint
  widgets::WavePlot* iPlotX1;      // the twelve waveforms
  // Combo1..Combo4 and Check1..Check4: attenuation and "显示" of the attitude, accelerometer,
  // gyroscope and magnetometer curves.
  std::array<QComboBox*, 4> group_combos_{};
  std::array<QCheckBox*, 4> group_checks_{};
  platform::Timer Timer1{1000, this};  // frame-rate read-out
};

}  // namespace tarvel::main_window
