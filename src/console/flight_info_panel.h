#pragma once
// The console's flight read-outs: "GPS位置", "目标信息" and "系统状态", each with the lamp that
// toggles with its frames. A frame's read-outs are greyed while its frames have stopped (the
// station's once-a-second look at the link).

#include <QWidget>
#include <array>
#include <cstdint>

#include "link/reports.h"
#include "widgets/readout_label.h"

class QLabel;

namespace tarvel::station {
class Station;
}
namespace tarvel::widgets {
class RoundLed;
}

namespace tarvel::console {

class FlightInfoPanel : public QWidget {
  Q_OBJECT

 public:
  explicit FlightInfoPanel(station::Station& station, QWidget* parent = nullptr);

  void Show(const link::GpsReport& report);
  void Show(const link::TargetReport& report);
  void Show(const link::StatusReport& report);
  // The lamp of frames of `type` (GPS, target, status) changes state: one more frame came.
  void Toggle(std::uint8_t type);

 private:
  enum Group { kGps, kTarget, kStatus };
  // Builds a frame of six read-outs (window names and sample texts) with its lamp.
  void AddGroup(Group group, const QString& caption, const char* frame_name, const char* led_name,
                std::array<std::pair<const char*, const char*>, 6> rows);
  QLabel* At(Group group, int row) const { return labels_[group][static_cast<std::size_t>(row)]; }

  std::array<std::array<QLabel*, 6>, 3> labels_{};
  std::array<widgets::RoundLed*, 3> leds_{};
  std::array<widgets::StaleReadouts, 3> stale_;
};

}  // namespace tarvel::console
