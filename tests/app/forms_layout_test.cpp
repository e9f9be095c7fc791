// The main window and the console at the sizes and scales users run them at. This program runs
// once per scale (QT_SCALE_FACTOR 1, 1.5 and 2, see CMakeLists.txt); every run looks at every
// size, saves what it saw in "shots" beside the program, and checks:
//  - every control whole and reachable (scrolled to if need be) and a click at its middle
//    reaches it; every widget inside its frame, apart from its neighbours, no smaller than it
//    can be drawn, with room for its text;
//  - no horizontal scroll bar at any size, no vertical one down to 1280 x 680 and 1366 x 728;
//  - no gap over 40 px between neighbouring controls and frames.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "app/forms.h"
#include "console/fly_pid.h"
#include "main/osc.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "support/scripted_file_chooser.h"
#include "widgets/panel.h"
#include "widgets/readout_label.h"
#include "widgets/switch_led.h"
#include "widgets/wave_plot.h"

namespace tarvel::app {
namespace {

constexpr int kMaxGap = 40;

// What a user clicks or types into, and the plot and log they read.
bool IsControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const widgets::WavePlot*>(w);
}

// Only the window's own widgets: not the parts of a combo box, a scroll bar or a plot.
bool IsPart(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QScrollBar*>(p) ||
        qobject_cast<const widgets::WavePlot*>(p) ||
        (qobject_cast<const QAbstractScrollArea*>(p) && !qobject_cast<const QScrollArea*>(p)))
      return true;
  }
  return qobject_cast<const QScrollBar*>(w);
}

std::vector<QWidget*> Shown(QWidget& window, bool (*keep)(const QWidget*)) {
  std::vector<QWidget*> found;
  for (QWidget* w : window.findChildren<QWidget*>())
    if (w->isVisibleTo(&window) && !IsPart(w) && keep(w)) found.push_back(w);
  return found;
}

QRect InWindow(QWidget& window, const QWidget* w) {
  return {w->mapTo(&window, QPoint(0, 0)), w->size()};
}

// Scrolls `w` into view as a user would (ensureWidgetVisible would show a text box's cursor
// only) and checks it is seen whole (a plot or log larger than the view: as much as it holds)
// and a click at its middle reaches it.
void ExpectReachable(QWidget& window, QScrollArea& area, QWidget* w) {
  const QRect on_canvas(w->mapTo(area.widget(), QPoint(0, 0)), w->size());
  const auto scroll = [](QScrollBar* bar, int start, int length, int page) {
    bar->setValue(std::min(start, std::max(bar->value(), start + length - page)));
  };
  scroll(area.horizontalScrollBar(), on_canvas.x(), on_canvas.width(), area.viewport()->width());
  scroll(area.verticalScrollBar(), on_canvas.y(), on_canvas.height(), area.viewport()->height());
  const QRect in_view(w->mapTo(area.viewport(), QPoint(0, 0)), w->size());
  EXPECT_EQ(in_view.intersected(area.viewport()->rect()).size(),
            w->size().boundedTo(area.viewport()->size()));
  const QWidget* hit = window.childAt(w->mapTo(&window, w->rect().center()));
  EXPECT_TRUE(hit == w || w->isAncestorOf(hit));
  // Whole inside every frame around it, not only inside the view.
  for (const QWidget* p = w->parentWidget(); p && p != area.widget(); p = p->parentWidget())
    EXPECT_TRUE(
        QRect(QPoint(0, 0), p->size()).contains(QRect(w->mapTo(p, QPoint(0, 0)), w->size())));
}

// The room a text needs in `w`, or 0 for a widget without one (a read-out that shrinks its font
// to fit: the room for the font it draws in; a label that wraps: none across).
int TextWidth(const QWidget* w) {
  const QStyle* style = w->style();
  if (qobject_cast<const widgets::SwitchLed*>(w)) return 0;  // draws its caption to fit
  if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
    return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
           (box->text().isEmpty()
                ? 0
                : style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w) +
                      box->fontMetrics().horizontalAdvance(box->text()));
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
    return button->fontMetrics().horizontalAdvance(button->text()) +
           style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
  }
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    if (label->wordWrap()) return 0;
    const auto* readout = qobject_cast<const widgets::ReadoutLabel*>(w);
    return QFontMetrics(readout ? readout->DrawnFont() : label->font())
        .horizontalAdvance(label->text());
  }
  if (const auto* frame = qobject_cast<const QGroupBox*>(w))
    return frame->fontMetrics().horizontalAdvance(frame->title()) + 16;
  return 0;
}

// Widgets whose parts are their own business: a control is checked whole, not its parts.
bool Composite(const QWidget* w) {
  return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const widgets::WavePlot*>(w);
}

// Every widget under `parent` lies inside it, leaves its siblings' places alone, is no smaller
// than it can be drawn, and has room for its text (a wrapped label: for all its lines).
void ExpectWholeAndApart(const QWidget& parent) {
  std::vector<const QWidget*> shown;
  for (const QWidget* w : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisibleTo(&parent)) shown.push_back(w);
  for (const QWidget* w : shown) {
    SCOPED_TRACE((w->metaObject()->className() + (" " + w->objectName()) +
                  QStringLiteral(" at %1,%2 %3x%4 in %5")
                      .arg(w->x())
                      .arg(w->y())
                      .arg(w->width())
                      .arg(w->height())
                      .arg(parent.metaObject()->className()))
                     .toStdString());
    EXPECT_TRUE(parent.rect().contains(w->geometry()));
    const QSize least = w->minimumSizeHint();
    if (!qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QLabel*>(w) &&
        least.isValid()) {
      EXPECT_GE(w->width(), least.width());
      EXPECT_GE(w->height(), least.height());
    }
    EXPECT_GE(w->width(), TextWidth(w));
    if (const auto* label = qobject_cast<const QLabel*>(w); label && label->wordWrap()) {
      EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
    for (const QWidget* other : shown) {
      if (other != w) {
        EXPECT_FALSE(w->geometry().intersects(other->geometry()));
      }
    }
    if (!Composite(w)) ExpectWholeAndApart(*w);
  }
}

// The gaps between neighbours: from every block (a frame, or a control or read-out outside any
// frame) to the nearest block right of it that shares some of its rows, and to the nearest one
// below it that shares some of its columns.
void ExpectNoWideGap(QWidget& window, QScrollArea& area) {
  struct Block {
    QRect rect;
    QString name;
  };
  std::vector<Block> blocks;
  for (QWidget* w : Shown(window, [](const QWidget* w) {
         return qobject_cast<const QGroupBox*>(w) || IsControl(w) ||
                qobject_cast<const QLabel*>(w) || w->findChildren<QWidget*>().isEmpty();
       })) {
    bool in_frame = false;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
      in_frame = in_frame || qobject_cast<const QGroupBox*>(p);
    if (!in_frame && area.widget()->isAncestorOf(w))
      blocks.push_back(
          {InWindow(window, w), w->metaObject()->className() + QLatin1Char(' ') + w->objectName()});
  }
  // A panel's title strip is seen as much as a frame.
  for (QWidget* w : Shown(window, [](const QWidget* w) {
         return qobject_cast<const widgets::Panel*>(w) != nullptr;
       })) {
    const QRect title(InWindow(window, w).topLeft(),
                      QSize(w->width(), widgets::Panel::TitleHeight()));
    blocks.push_back(
        {title, QStringLiteral("title of ") + qobject_cast<widgets::Panel*>(w)->Title()});
  }
  for (const Block& a : blocks) {
    int right = INT_MAX, below = INT_MAX;
    QString right_name, below_name;
    for (const Block& b : blocks) {
      const QRect& p = a.rect;
      const QRect& q = b.rect;
      if (q.top() <= p.bottom() && q.bottom() >= p.top() && q.left() > p.right() &&
          q.left() - p.right() - 1 < right) {
        right = q.left() - p.right() - 1;
        right_name = b.name;
      }
      if (q.left() <= p.right() && q.right() >= p.left() && q.top() > p.bottom() &&
          q.top() - p.bottom() - 1 < below) {
        below = q.top() - p.bottom() - 1;
        below_name = b.name;
      }
    }
    if (right != INT_MAX) {
      EXPECT_LE(right, kMaxGap) << qPrintable(a.name) << " to " << qPrintable(right_name);
    }
    if (below != INT_MAX) {
      EXPECT_LE(below, kMaxGap) << qPrintable(a.name) << " over " << qPrintable(below_name);
    }
  }
}

class FormsLayoutTest : public ::testing::Test {
 protected:
  std::unique_ptr<Forms> MakeForms() {
    Forms::Services s;
    s.files = &files_;
    auto forms = std::make_unique<Forms>(port_, dir_ / "OSC.ini", station::LinkSession::Clock{}, s);
    test_support::Tick(forms->osc(), "Timer_Getdata");
    return forms;
  }

  test_support::ScratchDir scratch_{"tarvel_forms_layout_"};
  const std::filesystem::path& dir_ = scratch_.path();
  test_support::FakeSerialPort port_;
  test_support::ScriptedFileChooser files_;
};

TEST_F(FormsLayoutTest, EveryControlIsWholeAndReachableWithoutSidewaysScrollingAtEverySize) {
  auto forms = MakeForms();
  const qreal scale = qGuiApp->devicePixelRatio();
  QDir(QCoreApplication::applicationDirPath()).mkpath(QStringLiteral("shots"));
  struct Window {
    const char* name;
    QWidget* window;
  };
  for (const Window& c : {Window{"main", &forms->osc()}, Window{"console", &forms->flypid()}}) {
    SCOPED_TRACE(c.name);
    QWidget& window = *c.window;
    // The size a window opens at (its hint before it is first shown) is the one it needs.
    const QSize design = window.sizeHint();
    window.show();
    window.setWindowState(Qt::WindowNoState);  // the test's screen is small: it came maximised
    auto* area = window.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    struct Size {
      QSize size;
      bool may_scroll_down;
    };
    // The design size; maximised on a 1920 x 1080 screen at 150 % and on a 1366 x 768 laptop,
    // under the taskbar and caption; the smallest screen the station is made for; and a large
    // screen.
    for (const Size& s : {Size{design, false}, Size{{1280, 680}, false}, Size{{1366, 728}, false},
                          Size{{1024, 600}, true}, Size{{1920, 1040}, false}}) {
      SCOPED_TRACE(QStringLiteral("%1x%2 at scale %3")
                       .arg(s.size.width())
                       .arg(s.size.height())
                       .arg(scale)
                       .toStdString());
      window.resize(s.size);
      // Laid out, and laid out again where a part asked for another size at its new one (the
      // plot's key taking more columns when low).
      for (int settle = 0; settle < 3; ++settle)
        QCoreApplication::processEvents();
      ASSERT_EQ(window.size(), s.size);
      EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
      if (!s.may_scroll_down) {
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
      }
      for (QWidget* w : Shown(window, IsControl)) {
        SCOPED_TRACE(
            (w->metaObject()->className() + QLatin1Char(' ') + w->objectName()).toStdString());
        ExpectReachable(window, *area, w);
      }
      area->verticalScrollBar()->setValue(0);
      ExpectWholeAndApart(*area->widget());
      ExpectNoWideGap(window, *area);
      window.grab().save(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/shots/%1-%2x%3-scale%4.png")
                             .arg(QLatin1String(c.name))
                             .arg(s.size.width())
                             .arg(s.size.height())
                             .arg(scale));
    }
  }
  // With more room than at the design size the plot and the log grew.
  main_window::OSC& osc = forms->osc();
  auto* plot = test_support::Control<widgets::WavePlot>(osc, "iPlotX1");
  auto* log = test_support::Control<QPlainTextEdit>(osc, "Text_msg");
  osc.resize(osc.sizeHint());
  QCoreApplication::processEvents();
  const QSize plot_design = plot->size();
  const int log_design = log->height();
  osc.resize(1920, 1040);
  QCoreApplication::processEvents();
  EXPECT_GT(plot->width(), plot_design.width() + 500);
  EXPECT_GT(plot->height(), plot_design.height() + 150);
  EXPECT_GT(log->height(), log_design + 50);
}

}  // namespace
}  // namespace tarvel::app
