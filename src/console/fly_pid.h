#pragma once
// FlyPID, the flight-control console. It arranges its panels and hands them the decoded
// frames; each panel owns its controls and binds to the station or to the gains below it:
//  - PwmPanel: receiver inputs and motor/servo outputs as bars, "记录中立值";
//  - FlightInfoPanel: GPS, navigation target and system status as text;
//  - LoopGainsPanel: the five loops' gains with "读取" and "写入", a view of the GainLink;
//  - GainRoundsPanel: "全部读取", "全部写入", "保存参数…", "载入参数…";
//  - TrackingPanel: the loop tracked and its plot;
//  - StepPanel: the step figures and the tuning log.
// The GainLink (gain_link.h) keeps the gains (tuning::GainBook) and runs every read and
// verified write.
//
// Contract:
//  - The load step (EnsureLoaded) runs once in the window's life, on the first show or on the
//    first decoded frame, whichever comes first (after the close box the window is made anew
//    and loads again). It sets the fourteen channel values to 1500, selects the remembered
//    loop for tracking (roll the first time; the select frame goes out if the port is open)
//    and starts the PWM bars' timer.
//  - Every command goes through the station's command sender: the whole frame if the port is
//    open, then the TXD lamp; with the port closed nothing at all.
// Controls keep their window names as object names (tests and Qt's tools find them by those).

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "console/gain_rounds_panel.h"
#include "link/reports.h"
#include "tuning/step_response.h"

class QSettings;

namespace tarvel::platform {
class ConfirmBox;
}
namespace tarvel::station {
class Station;
}

namespace tarvel::console {

class FlightInfoPanel;
class GainLink;
class LoopGainsPanel;
class PwmPanel;
class StepPanel;
class TrackingPanel;

// The console's questions to the user (null or empty: the desktop's dialogs).
struct ConsoleQuestions {
  platform::ConfirmBox* confirm = nullptr;  // yes/no, "否" the default
  AskNote note;                             // the note of a gain set being saved
};

class FlyPID : public QWidget {
  Q_OBJECT

 public:
  // `station` is what the windows share and outlives the console. `view_memory` keeps the
  // loop tracked and the plot's view choices between runs (null: not kept); `plot_clock`
  // stamps the tracking plot (empty: steady clock).
  explicit FlyPID(station::Station& station, QSettings* view_memory = nullptr,
                  std::function<double()> plot_clock = {}, ConsoleQuestions questions = {},
                  QWidget* parent = nullptr);
  ~FlyPID() override;

  // The load step; only the first call does anything.
  void EnsureLoaded();
  bool loaded() const { return loaded_; }

  // --- Decoded frames; each loads the window first.
  void Decode_Track(const link::TrackReport& report);
  void Decode_PID(const link::PidReport& report);  // loops outside 1..5 are ignored
  void Decode_GPS(const link::GpsReport& report);
  void Decode_Target(const link::TargetReport& report);
  void Decode_Status(const link::StatusReport& report);
  // The receiver's heartbeat after a GPS, target or status frame.
  void ToggleGpsLed();
  void ToggleTargetLed();
  void ToggleStatusLed();

  const tuning::StepAnalyzer& step_analyzer() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Arrange();
  void Bind();

  station::Station& station_;
  std::unique_ptr<platform::ConfirmBox> own_confirm_;
  GainLink* gains_;
  PwmPanel* pwm_;
  FlightInfoPanel* info_;
  LoopGainsPanel* loops_;
  GainRoundsPanel* rounds_;
  TrackingPanel* tracking_;
  StepPanel* steps_;
  bool loaded_ = false;
};

}  // namespace tarvel::console
