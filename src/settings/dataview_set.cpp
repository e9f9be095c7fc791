/*
 * A window for entering the gyroscope and accelerometer resolutions. The constructor lays the
 * widgets out at fixed positions, and Form_Load fills in the explanatory texts the first time the
 * window is shown. view_set_init puts the current values into the two fields. Command1_Click
 * checks both values, stores them as typed under kIniSection in the file at ini_path_, puts the
 * parsed numbers into station_.resolutions and hides the window.
 */
#include "settings/dataview_set.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include "format/lenient_number.h"
#include "settings/ini_file.h"
#include "settings/startup_settings.h"
#include "station/station.h"

namespace tarvel::settings {

// Keeps a reference to the station, so the station must outlive the window; the file path is moved
// in.
dataview_set::dataview_set(station::Station& station, std::filesystem::path ini_path,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station), ini_path_(std::move(ini_path)) {
  setWindowTitle(QStringLiteral("可视化配置"));
  // The window is fixed at 520×250, and every widget below is placed at absolute pixel positions
  // within it.
  setFixedSize(520, 250);
  Label1 = new QLabel(this);
  Label1->setGeometry(16, 10, 490, 44);
  Label1->setWordWrap(true);
  Label2 = new QLabel(this);
  Label2->setGeometry(16, 58, 490, 44);
  Text1 = new QLineEdit(this);
  Text1->setGeometry(40, 118, 140, 26);
  Label3 = new QLabel(QStringLiteral("LBS/dps   Gyroscope"), this);
  Label3->setGeometry(190, 120, 200, 22);
  Text2 = new QLineEdit(this);
  Text2->setGeometry(40, 156, 140, 26);
  Label4 = new QLabel(QStringLiteral("LBS/g  Accelerometer"), this);
  Label4->setGeometry(190, 158, 200, 22);
  Command1 = new QPushButton(QStringLiteral("确定"), this);
  Command1->setGeometry(400, 200, 100, 32);
  Command1->setDefault(true);
  connect(Command1, &QPushButton::clicked, this, &dataview_set::Command1_Click);
  // No cancel button: Esc leaves as the close box does, the resolutions in force unchanged.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);
}

void dataview_set::showEvent(QShowEvent* event) {
  // The window is hidden rather than closed when accepted, so it may be shown many times; loaded_
  // makes the texts be set on the first show only.
  if (!loaded_) {
    loaded_ = true;
    Form_Load();
  }
  QWidget::showEvent(event);
}

void dataview_set::Form_Load() {
  Label1->setText(QStringLiteral("为了更直观地显示数据，请正确填写加速度计和陀螺仪的分辨率，"
                                 "关于分辨率的值可以从芯片的数据手册中查到。需要你提供:"));
  // A line break between the two items (Qt breaks the line at \n, not at a lone \r).
  Label2->setText(QStringLiteral("1.陀螺仪的灵敏度，度每秒对应的ADC值，LBS/dps\n"
                                 "2.加速度每个重力对应的ADC值，LBS/g"));
}

void dataview_set::view_set_init(const QString& gyro, const QString& acc) {
  Text1->setText(gyro);
  Text2->setText(acc);
}

void dataview_set::Command1_Click() {
  const std::string gyro = Text1->text().toStdString();
  const std::string acc = Text2->text().toStdString();
  // Both fields must pass format::IsNumber before either is parsed. On failure only a log line is
  // posted, nothing is stored, and the window stays open with the typed text.
  if (!format::IsNumber(gyro) || !format::IsNumber(acc)) {
    station_.log.Post(QStringLiteral("无效的字符，请输入数字。"));
    return;
  }
  // The read-outs divide the raw counts by these, and the next start drops a stored value that
  // fails the same rule.
  const double gyro_value = format::ParseLeadingNumber(gyro);
  const double acc_value = format::ParseLeadingNumber(acc);
  // Applies the same range rule as start-up. For example, "0.0005" passes IsNumber but is refused
  // here, and neither value is stored.
  if (!IsUsableResolution(gyro_value) || !IsUsableResolution(acc_value)) {
    station_.log.Post(QStringLiteral("分辨率必须是 0.001 到 1000000 之间的数字，请重新输入。"));
    return;
  }
  const auto tell = [this](const std::string& line) {
    station_.log.Post(QString::fromStdString(line));
  };
  // A reference to the station's flag, so both stores below and any other code holding it see the
  // same flag.
  bool& told = station_.settings_not_saved_told;
  // The text is stored exactly as typed, not the parsed double, so "32.80" stays "32.80" in the
  // file.
  StoreIniValue(kIniSection, "GYRO_Resolution", gyro, ini_path_, &told, tell);
  StoreIniValue(kIniSection, "ACC_Resolution", acc, ini_path_, &told, tell);
  station_.resolutions.ACC_Resolution = acc_value;
  station_.resolutions.GYRO_Resolution = gyro_value;
  // Hiding keeps loaded_ set, so a later show skips Form_Load.
  hide();
}

}  // namespace tarvel::settings
