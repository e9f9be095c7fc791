// How the main window arranges its panels.

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

#include "main/instruments_panel.h"
#include "main/message_log_panel.h"
#include "main/osc.h"
#include "main/port_panel.h"
#include "main/sensor_frames_panel.h"
#include "main/waveforms_panel.h"
#include "station/maker_addresses.h"
#include "widgets/centre_on_screen.h"
#include "widgets/panel.h"
#include "widgets/scrolling_canvas.h"

namespace tarvel::main_window {
namespace {

// The window's surface opens at the panels' design size, or larger if their texts need it.
class Surface final : public QWidget {
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override { return minimumSizeHint().expandedTo(kDesignSize); }

 private:
  static constexpr QSize kDesignSize{1180, 740};
};

}  // namespace

void OSC::Arrange(Clock plot_clock) {
  setWindowTitle(QStringLiteral("AHRS Voranta Flight ") + QLatin1String(station::kShopAddress));
  auto* surface = new Surface;
  setCentralWidget(widgets::ScrollingCanvas(surface, this));

  // The upper panel: the instrument column at the left, the plot and the sensor frames under it
  // at the right. Extra width goes mostly to the plot, some to the instruments.
  auto* upper = new widgets::Panel(QStringLiteral("AHRS数据 显示面板"), surface);
  upper->setObjectName(QStringLiteral("Fram_OSC"));
  instruments_ = new InstrumentsPanel(station_, upper);
  waveforms_ = new WaveformsPanel(station_, view_memory_, std::move(plot_clock), upper);
  sensors_ = new SensorFramesPanel(station_, upper);
  auto* right = new QVBoxLayout;
  right->addWidget(waveforms_, 1);
  right->addWidget(sensors_);
  auto* upper_row = new QHBoxLayout(upper);
  upper_row->setContentsMargins(8, widgets::Panel::TitleHeight() + 4, 8, 8);
  upper_row->addWidget(instruments_, 1);
  upper_row->addLayout(right, 3);

  // The lower row: the message log, and the port corner at the right.
  log_ = new MessageLogPanel(station_.log, surface);
  log_->setObjectName(QStringLiteral("iPanelX1"));
  port_ = new PortPanel(station_, surface);
  auto* lower_row = new QHBoxLayout;
  lower_row->addWidget(log_, 1);
  lower_row->addWidget(port_);

  // The upper panel takes five parts of the height, the log two: the plot gets most of a tall
  // window's extra room.
  auto* rows = new QVBoxLayout(surface);
  rows->setContentsMargins(6, 4, 6, 4);
  rows->addWidget(upper, 5);
  rows->addLayout(lower_row, 2);

  BuildStatusBar();
  BuildMenus();
  // The status bar lays its widgets out on a posted request; done now, the window's size hint
  // counts the bar as it will be, and the window opens at its design size (adjustSize would
  // cap it) without scroll bars.
  QCoreApplication::sendPostedEvents(statusBar(), QEvent::LayoutRequest);
  resize(sizeHint());
  widgets::CentreOnScreen(*this);
}

}  // namespace tarvel::main_window
