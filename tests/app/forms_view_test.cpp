// What the station remembers of its windows between runs.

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

// The tests build two Forms in turn on one QSettings, which stands for a restart; without
// settings, Forms gets no store for user choices.
class FormsViewTest : public ::testing::Test {
 protected:
  std::unique_ptr<Forms> MakeForms(QSettings* settings = nullptr) {
    Forms::Services s;
    s.files = &files_;
    s.user_settings = settings;
    auto forms = std::make_unique<Forms>(port_, dir_ / "OSC.ini", station::LinkSession::Clock{}, s);
    // Ticks the main window's data timer once, as the other fixtures do.
    test_support::Tick(forms->osc(), "Timer_Getdata");
    return forms;
  }

  test_support::ScratchDir scratch_{"tarvel_forms_view_"};
  const std::filesystem::path& dir_ = scratch_.path();
  test_support::FakeSerialPort port_;
  test_support::ScriptedFileChooser files_;
};

TEST_F(FormsViewTest, WindowsAndViewChoicesSurviveARestart) {
  QSettings settings((dir_ / "user.ini").string().c_str(), QSettings::IniFormat);
  {
    auto forms = MakeForms(&settings);
    main_window::OSC& osc = forms->osc();
    osc.show();
    osc.setGeometry(40, 50, 700, 500);
    test_support::Control<QComboBox>(osc, "Combo2")->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
    // is emitted here by hand.
    emit test_support::Control<QComboBox>(osc, "Combo2")->activated(3);
    test_support::Control<QCheckBox>(osc, "Check3")->click();
    test_support::Control<widgets::WavePlot>(osc, "iPlotX1")
        ->SetTimeAxisShown(true);  // as the plot's menu does it
    // The plot's setter is followed by viewOptionsChanged, the signal its own menu sends.
    emit test_support::Control<widgets::WavePlot>(osc, "iPlotX1")->viewOptionsChanged();
    console::FlyPID& console = forms->flypid();
    test_support::Control<widgets::WavePlot>(console, "iPlotX1")->SetCursorEnabled(true);
    emit test_support::Control<widgets::WavePlot>(console, "iPlotX1")->viewOptionsChanged();
    test_support::Control<QComboBox>(console, "Combo1")->setCurrentIndex(2);
    emit test_support::Control<QComboBox>(console, "Combo1")->activated(2);
    // After the restart, channel 2 of the console plot is expected hidden, just as Check3 leaves
    // channel 6 of the main plot hidden.
    test_support::Control<QCheckBox>(console, "Check2")->click();  // the control output hidden
    windows::about& about = forms->about();
    about.show();
    about.move(360, 250);
    // The window is moved and then closed, and its place is still restored when it is shown in the
    // next run.
    about.close();
  }  // the run ends with the main window open
  // Writes the first run's choices to user.ini before the second Forms reads them.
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
  // Each plot gets back only its own options: the time axis on the main plot, the cursor on the
  // console's.
  EXPECT_FALSE(test_support::Control<widgets::WavePlot>(osc, "iPlotX1")->cursor_enabled());
  console::FlyPID& console = forms->flypid();
  EXPECT_TRUE(test_support::Control<widgets::WavePlot>(console, "iPlotX1")->cursor_enabled());
  EXPECT_FALSE(test_support::Control<widgets::WavePlot>(console, "iPlotX1")->time_axis_shown());
  // Combo1 and the hidden channel are checked after EnsureLoaded, whereas the plot options were
  // checked before it.
  console.EnsureLoaded();
  EXPECT_EQ(test_support::Control<QComboBox>(console, "Combo1")->currentIndex(), 2);
  EXPECT_FALSE(test_support::Control<widgets::WavePlot>(console, "iPlotX1")->channel_visible(2));
  windows::about& about = forms->about();
  about.show();
  EXPECT_EQ(about.pos(), QPoint(360, 250));

  // Windows with no place of their own (one Forms made, one the main window made) open clear
  // of the main window's menu bar.
  forms->flyabout().show();
  test_support::Control<QPushButton>(osc, "Command1")->click();
  // The menu bar's rectangle in global coordinates, compared with each window's frame geometry,
  // which includes its title bar.
  const QRect menu_bar(osc.menuBar()->mapToGlobal(QPoint(0, 0)), osc.menuBar()->size());
  for (QWidget* w : std::initializer_list<QWidget*>{
           &forms->flyabout(), test_support::Control<QWidget>(osc, "dialog2")}) {
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(w->frameGeometry().intersects(menu_bar)) << w->windowTitle().toStdString();
  }
}

}  // namespace
}  // namespace tarvel::app
