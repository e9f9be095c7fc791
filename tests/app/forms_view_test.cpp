// The main window and the console at the sizes users run them at, and what the station
// remembers of its windows between runs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <map>

#include "app/forms.h"
#include "console/fly_pid.h"
#include "main/dialog2.h"
#include "main/osc.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "support/scripted_file_chooser.h"
#include "widgets/switch_led.h"
#include "widgets/wave_plot.h"
#include "windows/about_windows.h"

namespace tarvel::app {
namespace {

class FormsViewTest : public ::testing::Test {
 protected:
  std::unique_ptr<Forms> MakeForms(QSettings* settings = nullptr) {
    Forms::Services s;
    s.files = &files_;
    s.user_settings = settings;
    auto forms = std::make_unique<Forms>(port_, dir_ / "OSC.ini", station::LinkSession::Clock{}, s);
    test_support::Tick(forms->osc(), "Timer_Getdata");
    return forms;
  }

  test_support::ScratchDir scratch_{"tarvel_forms_view_"};
  const std::filesystem::path& dir_ = scratch_.path();
  test_support::FakeSerialPort port_;
  test_support::ScriptedFileChooser files_;
};

// What a user clicks or types into, and the plot and log they read.
std::vector<QWidget*> Controls(QWidget& window) {
  std::vector<QWidget*> controls;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                         qobject_cast<widgets::SwitchLed*>(w) ||
                         qobject_cast<widgets::WavePlot*>(w);
    // Only the window's own: not the parts of a combo box or a scroll bar's buttons.
    if (control && w->isVisibleTo(&window) && !qobject_cast<QComboBox*>(w->parentWidget()) &&
        !qobject_cast<QScrollBar*>(w->parentWidget()))
      controls.push_back(w);
  }
  return controls;
}

std::map<QWidget*, QRect> Places(const std::vector<QWidget*>& controls) {
  std::map<QWidget*, QRect> places;
  for (QWidget* w : controls)
    places[w] = w->geometry();
  return places;
}

// Every control can be scrolled into view whole (a plot or log wider than the view: as much of
// it as the view holds), and a click at its middle reaches it.
void ExpectEveryControlReachable(QWidget& window, const QString& shot) {
  auto* area = window.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  for (QWidget* w : Controls(window)) {
    // As a user scrolls to it (ensureWidgetVisible would show a text box's cursor only).
    const QRect on_canvas(w->mapTo(area->widget(), QPoint(0, 0)), w->size());
    const auto scroll = [](QScrollBar* bar, int start, int length, int page) {
      bar->setValue(std::min(start, std::max(bar->value(), start + length - page)));
    };
    scroll(area->horizontalScrollBar(), on_canvas.x(), on_canvas.width(),
           area->viewport()->width());
    scroll(area->verticalScrollBar(), on_canvas.y(), on_canvas.height(),
           area->viewport()->height());
    const QRect in_view(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
    SCOPED_TRACE((w->metaObject()->className() + QStringLiteral(" at %1,%2 in the window")
                                                     .arg(w->mapTo(&window, QPoint(0, 0)).x())
                                                     .arg(w->mapTo(&window, QPoint(0, 0)).y()))
                     .toStdString());
    const QSize seen = in_view.intersected(area->viewport()->rect()).size();
    EXPECT_EQ(seen, w->size().boundedTo(area->viewport()->size()));
    const QWidget* hit = window.childAt(w->mapTo(&window, w->rect().center()));
    EXPECT_TRUE(hit == w || w->isAncestorOf(hit));
  }
  area->horizontalScrollBar()->setValue(0);
  area->verticalScrollBar()->setValue(0);
  // For looking at: in "shots" beside the test program.
  QDir(QCoreApplication::applicationDirPath()).mkpath(QStringLiteral("shots"));
  window.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/shots/") + shot);
}

TEST_F(FormsViewTest, EveryControlIsWholeAndReachableFromDesignSizeDownTo1024x600) {
  auto forms = MakeForms();
  struct Case {
    const char* name;
    QWidget* window;
  };
  main_window::OSC& osc = forms->osc();
  console::FlyPID& console = forms->flypid();
  for (const Case& c : {Case{"main", &osc}, Case{"console", &console}}) {
    SCOPED_TRACE(c.name);
    QWidget& window = *c.window;
    // The size a window opens at (its hint before it is first shown) is the one it needs.
    const QSize design = window.sizeHint();
    window.show();
    window.setWindowState(Qt::WindowNoState);  // the test's screen is small: it came maximised
    EXPECT_EQ(window.sizeHint(), design);
    window.resize(design);
    QCoreApplication::processEvents();
    const auto design_places = Places(Controls(window));
    auto* area = window.findChild<QScrollArea*>();
    // Design size; maximised on a 1366 x 768 laptop under the taskbar and caption; the
    // smallest screen the station is made for; and a large screen.
    for (const QSize size : {design, QSize(1366, 697), QSize(1024, 600), QSize(1920, 1040)}) {
      SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
      window.resize(size);
      QCoreApplication::processEvents();
      ExpectEveryControlReachable(
          window, QStringLiteral("%1-%2x%3.png").arg(c.name).arg(size.width()).arg(size.height()));
      if (size.width() >= design.width() && size.height() >= design.height()) {
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
      }
    }
    // Back at the design size every control is where it started.
    window.resize(design);
    QCoreApplication::processEvents();
    EXPECT_EQ(Places(Controls(window)), design_places);
  }
  // The extra room of a large window went to the plot and the log.
  osc.resize(1920, 1040);
  QCoreApplication::processEvents();
  EXPECT_GT(test_support::Control<widgets::WavePlot>(osc, "iPlotX1")->width(), 808 + 700);
  EXPECT_GT(test_support::Control<widgets::WavePlot>(osc, "iPlotX1")->height(), 280 + 100);
  EXPECT_GT(test_support::Control<QPlainTextEdit>(osc, "Text_msg")->height(), 166 + 100);
}

TEST_F(FormsViewTest, WindowsAndViewChoicesSurviveARestart) {
  QSettings settings((dir_ / "user.ini").string().c_str(), QSettings::IniFormat);
  {
    auto forms = MakeForms(&settings);
    main_window::OSC& osc = forms->osc();
    osc.show();
    osc.setGeometry(40, 50, 700, 500);
    test_support::Control<QComboBox>(osc, "Combo2")->setCurrentIndex(3);
    emit test_support::Control<QComboBox>(osc, "Combo2")->activated(3);
    test_support::Control<QCheckBox>(osc, "Check3")->click();
    test_support::Control<widgets::WavePlot>(osc, "iPlotX1")
        ->SetTimeAxisShown(true);  // as the plot's menu does it
    emit test_support::Control<widgets::WavePlot>(osc, "iPlotX1")->viewOptionsChanged();
    console::FlyPID& console = forms->flypid();
    console.iPlotX1->SetCursorEnabled(true);
    emit console.iPlotX1->viewOptionsChanged();
    console.Combo1->setCurrentIndex(2);
    emit console.Combo1->activated(2);
    windows::about& about = forms->about();
    about.show();
    about.move(360, 250);
    about.close();
  }  // the run ends with the main window open
  settings.sync();

  auto forms = MakeForms(&settings);
  main_window::OSC& osc = forms->osc();
  osc.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(osc.geometry(), QRect(40, 50, 700, 500));
  EXPECT_EQ(test_support::Control<QComboBox>(osc, "Combo2")->currentIndex(), 3);
  EXPECT_FALSE(test_support::Control<QCheckBox>(osc, "Check3")->isChecked());
  EXPECT_FALSE(test_support::Control<widgets::WavePlot>(osc, "iPlotX1")->channel_visible(6));
  EXPECT_EQ(test_support::Control<QComboBox>(osc, "Combo1")->currentIndex(),
            0);  // never changed: the start-up's own
  EXPECT_TRUE(test_support::Control<widgets::WavePlot>(osc, "iPlotX1")->time_axis_shown());
  EXPECT_FALSE(test_support::Control<widgets::WavePlot>(osc, "iPlotX1")->cursor_enabled());
  console::FlyPID& console = forms->flypid();
  EXPECT_TRUE(console.iPlotX1->cursor_enabled());
  EXPECT_FALSE(console.iPlotX1->time_axis_shown());
  console.EnsureLoaded();
  EXPECT_EQ(console.Combo1->currentIndex(), 2);
  windows::about& about = forms->about();
  about.show();
  EXPECT_EQ(about.pos(), QPoint(360, 250));

  // Windows with no place of their own (one Forms made, one the main window made) open clear
  // of the main window's menu bar.
  forms->flyabout().show();
  test_support::Control<QPushButton>(osc, "Command1")->click();
  const QRect menu_bar(osc.menuBar()->mapToGlobal(QPoint(0, 0)), osc.menuBar()->size());
  for (QWidget* w : std::initializer_list<QWidget*>{
           &forms->flyabout(), test_support::Control<QWidget>(osc, "dialog2")}) {
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(w->frameGeometry().intersects(menu_bar)) << w->windowTitle().toStdString();
  }
}

}  // namespace
}  // namespace tarvel::app
