#pragma once
// LinkStatusBar: the link's state at a glance, in the main window's status bar. The port and
// its line, whether it is connected, the received bytes and good frames per second, the
// checksum errors and, once the frames have stopped for more than a second, how long ago the
// last one came. A click opens the "链路状态" window with the full figures.
//
// The texts come from LinkStatusTexts, a pure function of one LinkHealth snapshot and the
// port's state, so they are tested without a window. The main window shows the station's
// snapshot once a second and when the port opens or closes; nothing here runs per frame.

#include <QString>
#include <QWidget>

#include "session/port_control.h"
#include "station/link_health.h"

class QLabel;

namespace tarvel::main_window {

using session::PortState;

struct LinkStatusView {
  QString port;   // "COM5 115200,n,8,1"
  QString state;  // "已连接", "等待重连", "回放", "已关闭"
  QString rates;  // received bytes and good frames per second, checksum errors
  QString quiet;  // "距上一帧 3.2 s", or empty
};

// `port_line` is the port's name and line as shown ("COM5 115200,n,8,1"). The checksum errors
// are the snapshot's share of all checked frames (good + bad), the figure `tarvel-decode
// --stats` gives for the same stream. The time since the last good frame (of any TYPE) is
// shown only while frames are expected (connected or replaying) and it is over one second.
LinkStatusView LinkStatusTexts(const QString& port_line, PortState state,
                               const station::LinkHealthSnapshot& health);

class LinkStatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit LinkStatusBar(QWidget* parent = nullptr);

  void Show(const LinkStatusView& view);

  QLabel* port_label;
  QLabel* state_label;
  QLabel* rates_label;
  QLabel* quiet_label;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace tarvel::main_window
