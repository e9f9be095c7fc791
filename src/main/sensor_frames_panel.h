#pragma once
// The main window's sensor frames: the raw counts of the accelerometer ("加速度"), gyroscope
// ("陀螺仪", with "标零偏") and magnetometer ("磁力计", with "磁标定"), and the same scaled to g
// and dps ("重力和角速度", with "配置"). What the sensor frames (TYPE 2) feed, live or played;
// greyed together while those frames have stopped. Side by side while the width allows, in two
// rows when it does not.

#include <QString>
#include <QWidget>
#include <array>

#include "widgets/readout_label.h"

class QLabel;
class QPushButton;

namespace tarvel::station {
class Station;
}

namespace tarvel::main_window {

class Dialog2;

class SensorFramesPanel : public QWidget {
  Q_OBJECT

 public:
  explicit SensorFramesPanel(station::Station& station, QWidget* parent = nullptr);

  // The raw read-outs, as texts of the counts; the read-outs are fresh again.
  void ShowCounts(const std::array<QString, 9>& texts);
  // The accelerometer and gyroscope counts in g and dps, by the board's resolutions.
  void ShowScaled(const std::array<double, 9>& raw);
  // As the station starts: the scaled read-outs at zero.
  void Reset();

 signals:
  void calibrationWanted();  // "磁标定"
  void resolutionsWanted();  // "配置"

 private:
  void Build();
  void Command1_Click();  // "标零偏": asks for confirmation in Dialog2

  station::Station& station_;
  std::array<QLabel*, 9> raw_labels_{};     // Label7..Label15 in payload order
  std::array<QLabel*, 6> scaled_labels_{};  // Label29..Label34
  QPushButton* Command1;                    // "标零偏"
  QPushButton* Command2;                    // "磁标定"
  QPushButton* Command7;                    // "配置"
  Dialog2* dialog2 = nullptr;               // gyroscope-zero confirmation, made on first use
  widgets::StaleReadouts stale_;
};

}  // namespace tarvel::main_window
