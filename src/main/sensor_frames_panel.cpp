/*
 * Builds the sensor read-outs and keeps them current: ShowCounts takes ready count texts and
 * ShowScaled takes raw counts, and each marks the read-outs fresh. All fifteen read-outs share one
 * stale_ group that the health ticker judges against the motion frame type, so they grey and
 * recover together. The frames sit in a ReflowRow that can wrap them into rows. "标零偏" opens a
 * confirmation dialog that sends the gyroscope-zero command, while "磁标定" and "配置" only emit
 * signals.
 */
#include "main/sensor_frames_panel.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/commands.h"
#include "link/frame_types.h"
#include "main/dialog2.h"
#include "session/health_ticker.h"
#include "station/station.h"
#include "widgets/number_texts.h"
#include "widgets/panel_parts.h"
#include "widgets/readout_label.h"
#include "widgets/reflow_row.h"
#include "widgets/show_window.h"
#include "widgets/still_drawing.h"

namespace tarvel::main_window {
namespace {

// Indexed as raw_labels_: three per sensor, accelerometer, gyroscope, then magnetometer, with the
// leading space part of each text.
constexpr std::array<const char*, 9> kRawPrefix = {
    " AX:", " AY:", " AZ:", " GX:", " GY:", " GZ:", " MX:", " MY:", " MZ:"};
// Six only: the magnetometer has no scaled read-out.
constexpr std::array<const char*, 6> kScaledPrefix = {
    "AX: ", "AY: ", "AZ: ", "GX: ", "GY: ", "GZ: "};

// A scaled read-out: prefix, value "0.000" and unit; "--" when the resolution is 0, so a stored
// zero resolution never divides.
QString Scaled(const char* prefix, double raw, double resolution, const char* unit) {
  // For example raw 16384 at resolution 16384 gives "1.000", shown as "AX: 1.000 g".
  const QString value =
      resolution != 0 ? widgets::Fixed(raw / resolution, 3) : QStringLiteral("--");
  return QLatin1String(prefix) + value + QLatin1String(unit);
}

}  // namespace

SensorFramesPanel::SensorFramesPanel(station::Station& station, QWidget* parent)
    : QWidget(parent), station_(station) {
  widgets::MarkPaintsNothing(*this);  // the read-outs on it paint what lies behind them
  Build();
  const char* const raw_names[] = {"Label7",  "Label8",  "Label9",  "Label10", "Label11",
                                   "Label12", "Label13", "Label14", "Label15"};
  const char* const scaled_names[] = {"Label29", "Label30", "Label31",
                                      "Label32", "Label33", "Label34"};
  for (std::size_t i = 0; i < raw_labels_.size(); ++i) {
    raw_labels_[i]->setObjectName(QLatin1String(raw_names[i]));
    // Each label is added on its own, yet all share stale_, so one judgement greys or restores
    // every read-out.
    stale_.Add({raw_labels_[i]});
  }
  for (std::size_t i = 0; i < scaled_labels_.size(); ++i) {
    scaled_labels_[i]->setObjectName(QLatin1String(scaled_names[i]));
    stale_.Add({scaled_labels_[i]});
  }
  widgets::Name({{Command1, "Command1"}, {Command2, "Command2"}, {Command7, "Command7"}});
  session::GreyWhenStale(stale_, station_.ticker, link::kTypeMotion, this);
  connect(Command1, &QPushButton::clicked, this, &SensorFramesPanel::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &SensorFramesPanel::calibrationWanted);
  connect(Command7, &QPushButton::clicked, this, &SensorFramesPanel::resolutionsWanted);
}

void SensorFramesPanel::Build() {
  // One frame per sensor: its three raw counts, and the sensor's button beside them.
  auto* frames = new widgets::ReflowRow(nullptr, 6);
  frames->setContentsMargins(0, 0, 0, 0);
  // Group g owns raw indexes g*3 to g*3+2; for example g=1, axis=2 gives index 5, " GZ:".
  static const char* const kRawGroups[] = {"加速度", "陀螺仪", "磁力计"};
  std::array<QGridLayout*, 3> grids{};
  for (int g = 0; g < 3; ++g) {
    grids[g] = new QGridLayout;
    auto* frame = widgets::Frame(QString::fromUtf8(kRawGroups[g]), grids[g], this);
    for (int axis = 0; axis < 3; ++axis) {
      const int i = g * 3 + axis;
      raw_labels_[i] = widgets::NewReadout(QLatin1String(kRawPrefix[i]) + "0", frame);
      widgets::FixReadoutSize(*raw_labels_[i], QStringLiteral(" AX:-32768"));
      grids[g]->addWidget(raw_labels_[i], axis, 0);
    }
    grids[g]->setColumnStretch(0, 1);
    frames->addWidget(frame);
  }
  Command1 = new QPushButton(QStringLiteral("标零偏"));
  Command2 = new QPushButton(QStringLiteral("磁标定"));
  // Each button spans rows 0 to 2 in column 1 of its frame; the accelerometer frame has none.
  grids[1]->addWidget(Command1, 0, 1, 3, 1, Qt::AlignVCenter);
  grids[2]->addWidget(Command2, 0, 1, 3, 1, Qt::AlignVCenter);

  // The scaled read-outs in two columns, acceleration beside rotation, and "配置" under them.
  auto* scaled_grid = new QGridLayout;
  auto* scaled = widgets::Frame(QStringLiteral("重力和角速度"), scaled_grid, this);
  scaled->setObjectName(QStringLiteral("Frame7"));
  for (int i = 0; i < 6; ++i) {
    scaled_labels_[i] = widgets::NewReadout(QString(), scaled);
    widgets::FixReadoutSize(*scaled_labels_[i], QStringLiteral("GX: -2000.000 dps"));
    // Row i%3, column i/3: indexes 0 to 2 fill the acceleration column, 3 to 5 the rotation
    // column; i=4 lands at row 1, column 1.
    scaled_grid->addWidget(scaled_labels_[i], i % 3, i / 3);
  }
  Command7 = new QPushButton(QStringLiteral("配置"), scaled);
  scaled_grid->addWidget(Command7, 3, 1, Qt::AlignRight);
  frames->addWidget(scaled);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(frames);
}

void SensorFramesPanel::ShowCounts(const std::array<QString, 9>& texts) {
  // Marking fresh on every frame lifts the grey as soon as frames arrive again.
  stale_.MarkFresh();
  for (std::size_t i = 0; i < texts.size(); ++i)
    raw_labels_[i]->setText(QLatin1String(kRawPrefix[i]) + texts[i]);
}

void SensorFramesPanel::ShowScaled(const std::array<double, 9>& raw) {
  stale_.MarkFresh();
  const station::Resolutions& res = station_.resolutions;
  // Only the first six of the nine counts are used; the magnetometer's three are not shown scaled.
  for (std::size_t i = 0; i < scaled_labels_.size(); ++i) {
    const bool acc = i < 3;
    scaled_labels_[i]->setText(Scaled(kScaledPrefix[i], raw[i],
                                      acc ? res.ACC_Resolution : res.GYRO_Resolution,
                                      acc ? " g" : " dps"));
  }
}

void SensorFramesPanel::Reset() {
  // One decimal here, against three in ShowScaled, so the reset text reads like "AX: 0.0 g"; the
  // raw read-outs keep their texts.
  const QString zero = widgets::Fixed(0, 1);
  for (std::size_t i = 0; i < scaled_labels_.size(); ++i)
    scaled_labels_[i]->setText(QLatin1String(kScaledPrefix[i]) + zero +
                               QLatin1String(i < 3 ? " g" : " dps"));
}

void SensorFramesPanel::Command1_Click() {
  // Made on the first click and kept, so later clicks show the same dialog again.
  if (!dialog2) {
    dialog2 = new Dialog2(
        [this] {
          // The callback given to Dialog2 sends the gyroscope-zero command with its log text.
          station_.sender.SendLogged(link::GyroZeroCommand(), QStringLiteral("陀螺标零偏"));
        },
        this);
    dialog2->setObjectName(QStringLiteral("dialog2"));
  }
  widgets::ShowWindow(*dialog2);
}

}  // namespace tarvel::main_window
