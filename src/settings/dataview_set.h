#pragma once
// dataview_set ("可视化配置"): the two sensor resolutions, counts per g and counts per degree
// per second, that turn the raw accelerometer and gyroscope counts into the g and dps
// read-outs. "确定" checks both (numbers, finite and greater than 0: the rule the next start
// applies to what is stored), stores them in OSC.ini as typed and puts them in force; refused,
// it says why and the resolutions in force stay.

#include <QWidget>
#include <filesystem>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvel::station {
class Station;
}

namespace tarvel::settings {

class dataview_set : public QWidget {
  Q_OBJECT

 public:
  // The station and the settings file must outlive the window.
  dataview_set(station::Station& station, std::filesystem::path ini_path,
               QWidget* parent = nullptr);

  void view_set_init(const QString& gyro, const QString& acc);
  void Form_Load();
  void Command1_Click();  // "确定"

  QLineEdit* Text1;  // gyroscope resolution, LBS/dps
  QLineEdit* Text2;  // accelerometer resolution, LBS/g
  QLabel* Label1;    // what to enter
  QLabel* Label2;    // where to find it
  QLabel* Label3;    // unit of Text1
  QLabel* Label4;    // unit of Text2
  QPushButton* Command1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  station::Station& station_;
  std::filesystem::path ini_path_;
  bool loaded_ = false;
};

}  // namespace tarvel::settings
