/*
 * Builds the console's three flight groups side by side, each a titled frame with a lamp and six
 * read-outs that show sample texts until the first report comes. Show writes a report's fields
 * into its group's labels in row order and marks that group fresh; Toggle flips the lamp of a
 * frame type. Each group's labels are registered with a StaleReadouts that the station's ticker
 * greys when that type's frames stop.
 */
#include "console/flight_info_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "console/console_parts.h"
#include "link/frame_types.h"
#include "session/health_ticker.h"
#include "station/station.h"
#include "widgets/frame_box.h"
#include "widgets/number_texts.h"
#include "widgets/round_led.h"

namespace tarvel::console {
namespace {

using widgets::Decimal;
using widgets::Fixed;

// In Group order (kGps, kTarget, kStatus): one index g serves labels_, leds_, stale_ and kTypes,
// so the two orders must agree.
constexpr std::array<std::uint8_t, 3> kTypes = {link::kTypeGps, link::kTypeTarget,
                                                link::kTypeStatus};

}  // namespace

FlightInfoPanel::FlightInfoPanel(station::Station& station, QWidget* parent) : QWidget(parent) {
  // The row has to be the widget's layout before any AddGroup, which adds its frame through
  // layout().
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kGap);
  // The read-outs in the order the frames' texts are set below; the first frame of each kind
  // replaces the sample texts.
  AddGroup(kGps, QStringLiteral("GPS位置"), "Frame_gps", "iLedRoundX1",
           {{{"Label29", "经度:120.0122度"},
             {"Label48", "纬度:30.2741度"},
             {"Label49", "高度:12.5米"},
             {"Label50", "航向:0.0度"},
             {"Label51", "速度:0.0m/s"},
             {"Label52", "锁定卫星:0颗"}}});
  AddGroup(kTarget, QStringLiteral("目标信息"), "Frame_target", "iLedRoundX2",
           {{{"Label58", "经度:120.0122度"},
             {"Label57", "纬度:30.2741度"},
             {"Label56", "高度:12.5米"},
             {"Label53", "距离:0.0米"},
             {"Label55", "X控制量:0.0度"},
             {"Label54", "Y控制量:0.0度"}}});
  AddGroup(kStatus, QStringLiteral("系统状态"), "Frame_status", "iLedRoundX3",
           {{{"Label59", "工作模式:手动"},
             {"Label60", "舵机电压"},
             {"Label61", "主电池电压"},
             {"Label62", "错误代码"},
             {"Label63", "开机时间"},
             {"Label64", "I2C错误次数:"}}});
  // Runs after all groups are built, so each stale_ already holds its six read-outs.
  for (std::size_t g = 0; g < kTypes.size(); ++g)
    session::GreyWhenStale(stale_[g], station.ticker, kTypes[g], this);
}

void FlightInfoPanel::AddGroup(Group group, const QString& caption, const char* frame_name,
                               const char* led_name,
                               std::array<std::pair<const char*, const char*>, 6> rows) {
  auto* frame = new widgets::FrameBox(caption, this);
  frame->setObjectName(QLatin1String(frame_name));
  auto* box = new QVBoxLayout(frame);
  box->setContentsMargins(10, 2, 2, 8);
  box->setSpacing(12);
  auto* led = new widgets::RoundLed(frame);
  led->setObjectName(QLatin1String(led_name));
  led->setFixedSize(20, 20);
  box->addWidget(led, 0, Qt::AlignRight);
  box->addSpacing(-8);
  leds_[group] = led;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    // Fixed at 150 px wide through MakeReadout, so a longer reading does not widen the frame.
    QLabel* label = MakeReadout(frame, QString::fromUtf8(rows[row].second), 150);
    label->setObjectName(QLatin1String(rows[row].first));
    box->addWidget(label);
    labels_[group][row] = label;
    stale_[group].Add({label});
  }
  box->addStretch(1);
  // Each frame gets stretch 1, so the three groups share the row's width alike.
  static_cast<QHBoxLayout*>(layout())->addWidget(frame, 1);
}

void FlightInfoPanel::Show(const link::GpsReport& r) {
  // Each text keeps the sample's prefix and unit and only replaces the number.
  At(kGps, 0)->setText(QStringLiteral("经度:") + Decimal(r.longitude) + QStringLiteral("度"));
  At(kGps, 1)->setText(QStringLiteral("纬度:") + Decimal(r.latitude) + QStringLiteral("度"));
  At(kGps, 2)->setText(QStringLiteral("高度:") + Fixed(r.altitude, 1) + QStringLiteral("米"));
  At(kGps, 3)->setText(QStringLiteral("航向:") + Fixed(r.course, 1) + QStringLiteral("度"));
  At(kGps, 4)->setText(QStringLiteral("速度:") + Fixed(r.speed, 1) + QStringLiteral("m/s"));
  At(kGps, 5)->setText(QStringLiteral("锁定卫星:") + QString::number(r.satellites) +
                       QStringLiteral("颗"));
  // Only a GPS report marks the GPS group fresh; a lamp toggle does not.
  stale_[kGps].MarkFresh();
}

void FlightInfoPanel::Show(const link::TargetReport& r) {
  At(kTarget, 0)->setText(QStringLiteral("经度:") + Decimal(r.longitude) + QStringLiteral("度"));
  At(kTarget, 1)->setText(QStringLiteral("纬度:") + Decimal(r.latitude) + QStringLiteral("度"));
  At(kTarget, 2)->setText(QStringLiteral("高度:") + Fixed(r.altitude, 1) + QStringLiteral("米"));
  At(kTarget, 3)->setText(QStringLiteral("距离:") + Fixed(r.distance, 1) + QStringLiteral("米"));
  At(kTarget, 4)->setText(QStringLiteral("X控制量:") + Fixed(r.x_output, 1) + QStringLiteral("度"));
  At(kTarget, 5)->setText(QStringLiteral("Y控制量:") + Fixed(r.y_output, 1) + QStringLiteral("度"));
  stale_[kTarget].MarkFresh();
}

void FlightInfoPanel::Show(const link::StatusReport& r) {
  // Modes 1 to 4 replace the first row's whole text. Any other mode leaves that row alone, but the
  // other five rows are still updated and the group is still marked fresh.
  switch (r.mode) {
    case 1: At(kStatus, 0)->setText(QStringLiteral("手动模式")); break;
    case 2: At(kStatus, 0)->setText(QStringLiteral("平衡模式")); break;
    case 3: At(kStatus, 0)->setText(QStringLiteral("定点飞行")); break;
    case 4: At(kStatus, 0)->setText(QStringLiteral("ESC校准")); break;
    default: break;  // an unknown mode keeps what the label showed
  }
  At(kStatus, 1)
      ->setText(QStringLiteral("舵机电压:") + Fixed(r.servo_voltage, 1) + QStringLiteral("V"));
  At(kStatus, 2)->setText(QStringLiteral("电池电压:") + Fixed(r.battery, 1) + QStringLiteral("V"));
  At(kStatus, 3)->setText(QStringLiteral("错误代码:") + QString::number(r.error_code));
  At(kStatus, 4)
      ->setText(QStringLiteral("开机时间:") + QString::number(r.uptime) + QStringLiteral("秒"));
  At(kStatus, 5)
      ->setText(QStringLiteral("I2C错误次数:") + QString::number(r.i2c_errors) +
                QStringLiteral("次"));
  stale_[kStatus].MarkFresh();
}

void FlightInfoPanel::Toggle(std::uint8_t type) {
  for (std::size_t g = 0; g < kTypes.size(); ++g) {
    // A type that is not GPS, target or status matches no entry and changes nothing.
    if (kTypes[g] == type) leds_[g]->Toggle();
  }
}

}  // namespace tarvel::console
