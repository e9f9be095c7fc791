#pragma once
// dataview_set ("可视化配置"): the two sensor resolutions, counts per g and counts per degree
// per second, that turn the raw accelerometer and gyroscope counts into the g and dps
// read-outs. "确定" hands both to the station's board settings, which check them (the rule the
// next start applies to what is stored), store them in OSC.ini as typed and put them in force;
// refused, the log says why, the resolutions in force stay and the window stays open.

#include <QWidget>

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
  // The station must outlive the window.
  explicit dataview_set(station::Station& station, QWidget* parent = nullptr);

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
  bool loaded_ = false;
};

}  // namespace tarvel::settings
