// The main window's status bar: the link's state at a glance (LinkStatusBar, at the station's
// once-a-second health look and when the port opens or closes), and short messages about
// commands that went nowhere and ports closed for the settings.

#include <QStatusBar>

#include "main/link_status_bar.h"
#include "main/osc.h"
#include "platform/serial_port.h"

namespace tarvel::main_window {
namespace {

constexpr int kNotSentMs = 3000;
constexpr int kPortNoticeMs = 5000;

}  // namespace

void OSC::BuildStatusBar() {
  link_bar = new LinkStatusBar(this);
  link_bar->setObjectName(QStringLiteral("link_bar"));
  // On the right: the left of the bar is where its short messages appear.
  statusBar()->addPermanentWidget(link_bar);
  connect(link_bar, &LinkStatusBar::clicked, this, [this] { Open(Window::kLinkStatus); });
  connect(&station_.ticker, &session::HealthTicker::checked, this, &OSC::ShowLinkState);
  connect(&station_.port_control, &session::PortControl::stateChanged, this,
          [this] { ShowLinkState(station_.ticker.Snapshot()); });
  connect(&station_.sender, &station::CommandSender::notSent, this,
          [this] { statusBar()->showMessage(station::CommandSender::NotSentText(), kNotSentMs); });
  connect(&station_.port_control, &session::PortControl::notice, this,
          [this](const QString& text) { statusBar()->showMessage(text, kPortNoticeMs); });
  ShowLinkState(station_.ticker.Snapshot());  // the port and its state from the start
}

void OSC::ShowLinkState(const station::LinkHealthSnapshot& health) {
  const session::PortControl& port = station_.port_control;
  link_bar->Show(LinkStatusTexts(
      port.DisplayName() + QLatin1Char(' ') + station_.port.SettingsText(), port.state(), health));
}

}  // namespace tarvel::main_window
