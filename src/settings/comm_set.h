#pragma once
// CommSet: the port settings window. Chooses the port (the serial devices the system reports,
// the sixteen numbered ports none of them is, the simulated board) and the line settings; on "确定"
// it puts them into force on the port and stores them in OSC.ini (the station's board settings) and
// reports them. It also chooses the telemetry for other programs (station::TelemetryOut): on
// or off, address and port, put in force and kept in the user's settings by "确定". It opens
// with the settings in force selected, so confirming it untouched changes nothing.

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvel::platform {
class DeviceList;
class SerialPort;
}  // namespace tarvel::platform
namespace tarvel::station {
class Station;
struct TelemetryChoice;
}  // namespace tarvel::station
namespace tarvel::widgets {
class Panel;
}

namespace tarvel::settings {

class CommSet : public QWidget {
  Q_OBJECT

 public:
  // The station and the device list must outlive the window.
  CommSet(station::Station& station, platform::DeviceList& devices, QWidget* parent = nullptr);

  // Shows a warning with a single OK button; tests replace it.
  std::function<void(const QString& title, const QString& text)> warn;

  void Form_Load();         // the first showing after creation: caption and the settings in force
  void Com_set_O_Click();   // "确定"
  void Comm_set_C_Click();  // "取消", and Esc
  void Command1_Click();    // "默认值"
  void Command2_Click();    // "刷新": reads the device list again
  void Combo1_Change();     // guards port numbers the port cannot take

  widgets::Panel* iPanelX1;                   // "端口设置"
  QComboBox* Combo1;                          // port
  QComboBox* Combo2;                          // baud rate
  QComboBox* Combo3;                          // data bits
  QComboBox* Combo4;                          // stop bits
  QLabel *Label1, *Label2, *Label3, *Label4;  // captions of the four lists
  QLabel* Label5;                             // advice on the port number
  QPushButton* Com_set_O;                     // "确定"
  QPushButton* Comm_set_C;                    // "取消"
  QPushButton* Command1;                      // "默认值"
  QPushButton* Command2;                      // "刷新"
  QCheckBox* Check1;                          // "发送遥测(UDP)": every frame to another program
  QLabel *Label6, *Label7;                    // captions of the telemetry's address and port
  QLineEdit* Text1;                           // the telemetry's address (an IP address)
  QLineEdit* Text2;                           // the telemetry's port

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillPorts();
  int EntryFor(const QString& port_text);
  void SelectInForce();
  void ShowTelemetry(const station::TelemetryChoice& choice);

  station::Station& station_;
  platform::SerialPort& port_;
  platform::DeviceList& devices_;
  bool loaded_ = false;
};

}  // namespace tarvel::settings
