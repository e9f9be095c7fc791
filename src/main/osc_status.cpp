// The main window's status bar: the link's state at a glance (LinkStatusBar, at the station's
// once-a-second health look and when the port opens or closes), short messages about commands
// that went nowhere and ports closed for the settings, and the read-outs drawn greyed while
// the frames that feed them have stopped.

#include <QLabel>
#include <QStatusBar>

#include "link/frame_types.h"
#include "main/link_status_bar.h"
#include "main/osc.h"
#include "views/attitude_indicator_view.h"
#include "widgets/compass.h"
#include "widgets/label_instrument.h"
#include "widgets/readout_label.h"

namespace tarvel::main_window {
namespace {

constexpr int kNotSentMs = 3000;
constexpr int kPortNoticeMs = 5000;

// The TYPE that feeds each group of read-outs.
constexpr std::array<std::uint8_t, 2> kGroupTypes = {link::kTypeImu, link::kTypeMotion};

}  // namespace

void OSC::BuildStatusBar() {
  link_bar = new LinkStatusBar(this);
  // On the right: the left of the bar is where its short messages appear.
  statusBar()->addPermanentWidget(link_bar);
  // The attitude frame: angles, barometer texts, solution rate, the newest roll and pitch.
  stale_groups_[0].Add(
      {Label19, Label20, Label21, Label3, Label16, Label17, Label18, Label24, Label5, Label6});
  stale_groups_[0].Add({iLabelX1, Piczitai, iCompassX1});  // temperature, horizon, heading
  // The sensor frame: raw counts, and the same scaled to g and dps.
  stale_groups_[1].Add({Label7, Label8, Label9, Label10, Label11, Label12, Label13, Label14,
                        Label15, Label29, Label30, Label31, Label32, Label33, Label34});

  connect(link_bar, &LinkStatusBar::clicked, this, [this] { Open(Window::kLinkStatus); });
  connect(&station_.ticker, &session::HealthTicker::checked, this,
          [this](const station::LinkHealthSnapshot& health) {
            ShowLinkState(health);
            GreyStaleGroups(health);
          });
  connect(&station_.sender, &station::CommandSender::notSent, this,
          [this] { ShowStatusMessage(QStringLiteral("串口未打开，命令未发送"), kNotSentMs); });
  connect(&station_.port_control, &session::PortControl::notice, this,
          [this](const QString& text) { ShowStatusMessage(text, kPortNoticeMs); });
  ShowLinkState(station_.ticker.Snapshot());  // the port and its state from the start
}

void OSC::ShowLinkState(const station::LinkHealthSnapshot& health) {
  const session::PortControl& port = station_.port_control;
  link_bar->Show(LinkStatusTexts(port.DisplayName() + QLatin1Char(' ') + MSComm.SettingsText(),
                                 port.state(), health));
}

void OSC::ShowStatusMessage(const QString& text, int ms) {
  statusBar()->showMessage(text, ms);
}

// A group goes grey when the health calls its TYPE stale (quiet for more than three of its
// periods), once per quiet spell: closing the port greys nothing by itself, but the frames
// stop, so the read-outs grey within a second or so, as they would on a silent line.
void OSC::GreyStaleGroups(const station::LinkHealthSnapshot& health) {
  for (std::size_t g = 0; g < kGroupTypes.size(); ++g) {
    if (const station::TypeHealth* t = station::FindType(health, kGroupTypes[g]))
      stale_groups_[g].Judge(t->stale, t->frames);
  }
}

}  // namespace tarvel::main_window
