#include "settings/comm_set.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <algorithm>

#include "platform/device_list.h"
#include "platform/serial_port.h"
#include "station/station.h"
#include "widgets/panel.h"

namespace tarvel::settings {
namespace {

const QStringList kBauds = {"600",   "1200",  "2400",  "4800",  "9600",  "14400",
                            "19200", "38400", "56000", "57600", "115200"};
const QStringList kDataBits = {"5 bits", "6 bits", "7 bits", "8 bits"};
const QStringList kStopBits = {"1 bit", "1.5 bits", "2 bits"};
const QString kSimItem = QStringLiteral("SIM (模拟板)");

// The entry the list stands on: its selection, or none (-1) when the text was typed and names
// no entry.
int Selection(const QComboBox* combo) {
  const int index = combo->currentIndex();
  if (index >= 0 && combo->itemText(index) == combo->currentText()) return index;
  return combo->findText(combo->currentText(), Qt::MatchExactly);
}

// How a device appears in the port list: path, description, USB ids and serial number.
QString DeviceText(const platform::SerialDevice& d) {
  QString text = d.path;
  if (!d.description.isEmpty()) text += QStringLiteral(" — ") + d.description;
  if (d.has_usb_ids) {
    text += QStringLiteral(" [%1:%2")
                .arg(d.vendor_id, 4, 16, QLatin1Char('0'))
                .arg(d.product_id, 4, 16, QLatin1Char('0'));
    if (!d.serial_number.isEmpty()) text += QStringLiteral(" ") + d.serial_number;
    text += QStringLiteral("]");
  } else if (!d.serial_number.isEmpty()) {
    text += QStringLiteral(" [") + d.serial_number + QStringLiteral("]");
  }
  return text;
}

QComboBox* MakeList(QWidget* parent, const QStringList& items, int x, int y, int w) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItems(items);
  combo->setGeometry(x, y, w, 26);
  return combo;
}

QLabel* MakeText(QWidget* parent, const QString& text, int x, int y, int w, int h = 22) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w, h);
  return label;
}

}  // namespace

CommSet::CommSet(station::Station& station, platform::DeviceList& devices, QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station), port_(station.port), devices_(devices) {
  setWindowTitle(QStringLiteral("OSC ComPort"));
  setFixedSize(560, 380);
  warn = [this](const QString& title, const QString& text) {
    QMessageBox::warning(this, title, text, QMessageBox::Ok);
  };
  iPanelX1 = new widgets::Panel(QStringLiteral("端口设置"), this);
  iPanelX1->setGeometry(8, 8, 544, 364);
  QWidget* p = iPanelX1;
  Label1 = MakeText(p, QStringLiteral("串口号"), 20, 40, 80);
  Combo1 = MakeList(p, {}, 100, 38, 330);
  Command2 = new QPushButton(QStringLiteral("刷新"), p);
  Command2->setGeometry(440, 38, 80, 26);
  Label2 = MakeText(p, QStringLiteral("波特率"), 20, 76, 80);
  Combo2 = MakeList(p, kBauds, 100, 74, 150);
  Label3 = MakeText(p, QStringLiteral("数据位数"), 20, 112, 80);
  Combo3 = MakeList(p, kDataBits, 100, 110, 150);
  Label4 = MakeText(p, QStringLiteral("停止位"), 20, 148, 80);
  Combo4 = MakeList(p, kStopBits, 100, 146, 150);
  Label5 = MakeText(p,
                    QStringLiteral("  请选择Tarvel AHRS 对应的串口号。否则将不能进行正常的数据接收,"
                                   "请选择低于16号的端口。或者从任务管理器中强制改变端口号"),
                    20, 186, 500, 60);
  Label5->setWordWrap(true);
  Com_set_O = new QPushButton(QStringLiteral("确定"), p);
  Com_set_O->setGeometry(290, 310, 100, 32);
  Comm_set_C = new QPushButton(QStringLiteral("取消"), p);
  Comm_set_C->setGeometry(410, 310, 100, 32);
  Command1 = new QPushButton(QStringLiteral("默认值"), p);
  Command1->setGeometry(20, 310, 100, 32);
  Check1 = new QCheckBox(QStringLiteral("发送遥测(UDP)"), p);
  Check1->setGeometry(20, 258, 140, 26);
  Label6 = MakeText(p, QStringLiteral("地址"), 170, 260, 40);
  Text1 = new QLineEdit(p);
  Text1->setGeometry(210, 258, 180, 26);
  Label7 = MakeText(p, QStringLiteral("端口"), 400, 260, 40);
  Text2 = new QLineEdit(p);
  Text2->setGeometry(440, 258, 80, 26);
  FillPorts();
  ShowTelemetry(station_.telemetry_out.choice());

  connect(Com_set_O, &QPushButton::clicked, this, &CommSet::Com_set_O_Click);
  connect(Comm_set_C, &QPushButton::clicked, this, &CommSet::Comm_set_C_Click);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &CommSet::Comm_set_C_Click);
  connect(Command1, &QPushButton::clicked, this, &CommSet::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &CommSet::Command2_Click);
  connect(Combo1, &QComboBox::currentTextChanged, this, &CommSet::Combo1_Change);
}

void CommSet::showEvent(QShowEvent* event) {
  if (!loaded_) {
    loaded_ = true;
    Form_Load();
  }
  QWidget::showEvent(event);
}

// The system's devices first, as they say what is plugged in, then the numbered ports no device
// is, then the simulated board: each port once. The data of each entry is the port as OSC.ini
// keeps it, never the text shown.
void CommSet::FillPorts() {
  const QString typed = Combo1->currentText();
  Combo1->clear();
  for (const platform::SerialDevice& d : devices_.Devices()) {
    const QString port =
        QString::fromStdString(serial::PortName::FromSystemName(d.path.toStdString()).Text());
    if (Combo1->findData(port) < 0) Combo1->addItem(DeviceText(d), port);
  }
  for (int n = serial::PortName::kFirstNumber; n <= serial::PortName::kLastNumber; ++n) {
    if (Combo1->findData(QString::number(n)) < 0)
      Combo1->addItem(QStringLiteral("Com %1").arg(n), QString::number(n));
  }
  Combo1->addItem(kSimItem, QStringLiteral("SIM"));
  Combo1->setCurrentText(typed);
}

// The entry for a port as OSC.ini keeps it, or -1. A port kept in another form than its entry's
// ("/dev/ttyS2" for port 3) is found by the device it opens, and the entry takes that form, so
// confirming the window untouched stores the text it found.
int CommSet::EntryFor(const QString& port_text) {
  if (const int index = Combo1->findData(port_text); index >= 0) return index;
  const auto port = serial::PortName::FromText(port_text.toStdString());
  if (!port || port->is_sim()) return -1;
  for (int i = 0; i < Combo1->count(); ++i) {
    const auto entry = serial::PortName::FromText(Combo1->itemData(i).toString().toStdString());
    if (entry && !entry->is_sim() && entry->SystemName() == port->SystemName()) {
      Combo1->setItemData(i, port_text);
      return i;
    }
  }
  return -1;
}

void CommSet::SelectInForce() {
  const QString port_text = QString::fromStdString(port_.port().Text());
  int index = EntryFor(port_text);
  if (index < 0) {
    // A device path the system does not list (a symbolic link, a pseudo-terminal).
    Combo1->addItem(port_text, port_text);
    index = Combo1->count() - 1;
  }
  Combo1->setCurrentIndex(index);
  const serial::LineSettings& line = port_.line_settings();
  const QString baud = QString::number(line.baud);
  if (const int b = Combo2->findText(baud); b >= 0) {
    Combo2->setCurrentIndex(b);
  } else {
    Combo2->setCurrentText(baud);  // a rate beyond the list, typed in earlier
  }
  Combo3->setCurrentIndex(std::clamp(line.data_bits - 5, 0, 3));
  using Stop = serial::LineSettings::StopBits;
  Combo4->setCurrentIndex(line.stop_bits == Stop::kOne          ? 0
                          : line.stop_bits == Stop::kOneAndHalf ? 1
                                                                : 2);
}

void CommSet::ShowTelemetry(const station::TelemetryChoice& choice) {
  Check1->setChecked(choice.send);
  Text1->setText(choice.address);
  Text2->setText(choice.port);
}

void CommSet::Form_Load() {
  setWindowTitle(QStringLiteral("Current Setting") + station_.board.Bracket());
  SelectInForce();
  ShowTelemetry(station_.telemetry_out.choice());
}

void CommSet::Command1_Click() {
  Combo1->setCurrentIndex(EntryFor(QString::number(serial::PortName::kFirstNumber)));
  Combo2->setCurrentIndex(static_cast<int>(kBauds.indexOf(QStringLiteral("115200"))));
  Combo3->setCurrentIndex(3);
  Combo4->setCurrentIndex(0);
  ShowTelemetry({});
}

void CommSet::Comm_set_C_Click() {
  hide();
}

void CommSet::Command2_Click() {
  const QString chosen =
      Selection(Combo1) >= 0 ? Combo1->itemData(Selection(Combo1)).toString() : QString();
  FillPorts();
  if (!chosen.isEmpty()) {
    const int again = EntryFor(chosen);
    if (again >= 0) Combo1->setCurrentIndex(again);
  }
}

void CommSet::Combo1_Change() {
  // Only a number typed in can exceed the sixteen ports the list offers.
  static const QRegularExpression kTypedNumber(QStringLiteral("^\\s*com\\s*(\\d+)\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch typed = kTypedNumber.match(Combo1->currentText());
  if (Selection(Combo1) >= 0 || !typed.hasMatch()) return;
  const qlonglong number = typed.captured(1).toLongLong();
  if (number <= serial::PortName::kLastNumber) return;
#ifdef _WIN32
  // Windows opens COM17 and above too: they are in the list where the system reports them.
  const QString name = QStringLiteral("COM%1").arg(number);
  if (const int listed = Combo1->findData(name); listed >= 0) {
    Combo1->setCurrentIndex(listed);
    return;
  }
  warn(QStringLiteral("不可以"),
       QStringLiteral("系统中没有 %1。请插上设备后点击“刷新”，再从列表中选择它。").arg(name));
#else
  warn(QStringLiteral("不可以"),
       QStringLiteral("你选择的端口大于16 Mscomm控件不支持！请选择低于16号的端口。"
                      "或者从任务管理器中强制改变端口号"));
#endif
}

void CommSet::Com_set_O_Click() {
  // The port chosen, if any (the board settings keep the one in force while it is open).
  std::optional<serial::PortName> port;
  if (const int index = Selection(Combo1); index >= 0)
    port = serial::PortName::FromText(Combo1->itemData(index).toString().toStdString());

  // The line settings; a list without a selection leaves its part out, which the port
  // refuses, so the settings in force stay. The parity in force is kept: there is no choice.
  QString text;
  if (const int b = Selection(Combo2); b >= 0) {
    text = Combo2->itemText(b);
  } else if (bool ok = false; Combo2->currentText().trimmed().toUInt(&ok) > 0 && ok) {
    text = QString::number(Combo2->currentText().trimmed().toUInt());  // a rate typed in
  }
  const QString parity = QString::fromStdString(port_.line_settings().Text()).section(',', 1, 1);
  text += QStringLiteral(",") + parity + QStringLiteral(",");
  static const QStringList kDataText = {"5,", "6,", "7,", "8,"};
  static const QStringList kStopText = {"1", "1.5", "2"};
  if (const int d = Selection(Combo3); d >= 0) text += kDataText[d];
  if (const int s = Selection(Combo4); s >= 0) text += kStopText[s];

  const QString caption = station_.board.SetPort(port, text.toStdString());
  setWindowTitle(caption);
  station_.log.Post(caption);
  const station::TelemetryChoice telemetry{Check1->isChecked(), Text1->text().trimmed(),
                                           Text2->text().trimmed()};
  if (telemetry != station_.telemetry_out.choice()) station_.telemetry_out.Set(telemetry);
  hide();
}

}  // namespace tarvel::settings
