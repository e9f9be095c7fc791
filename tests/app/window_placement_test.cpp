// Where the other windows open over a maximised main window: clear of its plot where the main
// window has room for them elsewhere, otherwise over as little of the plot as any place on the
// screen below the menu bar would cover.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <functional>

#include "app/forms.h"
#include "calib/dialog1.h"
#include "calib/hmc5883_calib.h"
#include "console/fly_pid.h"
#include "log/playback_bar.h"
#include "main/osc.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "widgets/beside_window.h"
#include "widgets/show_window.h"
#include "windows/link_status.h"

namespace tarvel::app {
namespace {

QRect Global(const QWidget& widget) {
  return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

qint64 Covered(const QRect& frame, const QRect& plot) {
  const QRect both = frame & plot;
  return both.isEmpty() ? 0 : qint64{both.width()} * both.height();
}

// The least of `plot` a frame of `size` covers anywhere in `room`, found by trying every place.
qint64 LeastCovered(QSize size, const QRect& room, const QRect& plot) {
  qint64 least = Covered(QRect(room.topLeft(), size), plot);
  for (int y = room.top(); y + size.height() - 1 <= room.bottom(); ++y)
    for (int x = room.left(); x + size.width() - 1 <= room.right(); ++x)
      least = std::min(least, Covered(QRect(QPoint(x, y), size), plot));
  return least;
}

class WindowPlacementTest : public ::testing::Test {
 protected:
  test_support::ScratchDir scratch_{"tarvel_window_placement_"};
  test_support::FakeSerialPort port_;
  // No scripted confirmation: the calibration's question is the desktop's message box.
  Forms forms_{port_, scratch_.path() / "OSC.ini"};
};

TEST_F(WindowPlacementTest, WindowsOverAMaximisedMainWindowLeaveItsPlotInSight) {
  main_window::OSC& osc = forms_.osc();
  test_support::Tick(osc, "Timer_Getdata");
  osc.showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(osc.isMaximized());
  const QRect available = osc.screen()->availableGeometry();
  const QRect menu_bar = Global(*osc.menuBar());
  // The plot as far as the main window's view shows it.
  QRect plot = Global(*test_support::Control<QWidget>(osc, "iPlotX1"));
  plot &= Global(*osc.findChild<QScrollArea*>()->viewport());
  ASSERT_FALSE(plot.isEmpty());

  // The calibration's question, answered "否" as soon as it shows.
  const auto save_question = [this]() -> QRect {
    calib::hmc5883_calib& calibration = forms_.calibration();
    widgets::ShowWindow(calibration);
    QRect asked;
    QTimer::singleShot(0, [&asked] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked = box->frameGeometry();
        box->reject();
      }
    });
    calibration.Command1_Click();  // no samples yet: it asks first
    calibration.hide();
    return asked;
  };
  const auto shown = [](QWidget& window) {
    widgets::ShowWindow(window);
    QApplication::processEvents();
    const QRect frame = window.frameGeometry();
    window.hide();
    return frame;
  };
  struct Case {
    const char* name;
    std::function<QRect()> open;
    bool room_beside_the_plot;
  };
  const Case cases[] = {
      {"replay bar", [&] { return shown(forms_.replay_bar()); }, true},
      {"calibration's confirmation",
       [&] {
         test_support::Control<QPushButton>(osc, "Command2")->click();
         return shown(forms_.dialog1());
       },
       true},
      {"calibration's save question", save_question, true},
      {"link status", [&] { return shown(forms_.link_status()); }, false},
      {"console", [&] { return shown(forms_.flypid()); }, false},
      {"calibration", [&] { return shown(forms_.calibration()); }, false},
  };
  const QRect below_menu(QPoint(available.left(), menu_bar.bottom() + 1 + widgets::kBesideGap),
                         available.bottomRight());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect frame = c.open();
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_TRUE(available.contains(frame));
    EXPECT_FALSE(frame.intersects(menu_bar));
    if (c.room_beside_the_plot)
      EXPECT_FALSE(frame.intersects(plot));
    else
      EXPECT_EQ(Covered(frame, plot), LeastCovered(frame.size(), below_menu, plot));
  }
}

}  // namespace
}  // namespace tarvel::app
