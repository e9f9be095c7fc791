// The console at the window sizes it is run at: its frames rearrange instead of scrolling
// sideways, every control stays whole and apart from the others, and the room of a large
// window goes to the plot without opening gaps between the frames.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "console/fly_pid_test_fixture.h"
#include "widgets/readout_label.h"
#include "widgets/wave_plot.h"

namespace tarvel::console {
namespace {

// Widgets whose parts are their own business: a control is checked whole, not its parts.
bool Composite(const QWidget* w) {
  return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const widgets::WavePlot*>(w);
}

// The room a text needs in `w`, or 0 for a widget without one.
int TextWidth(const QWidget* w) {
  const QStyle* style = w->style();
  if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
    return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
           (box->text().isEmpty()
                ? 0
                : style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w) +
                      box->fontMetrics().horizontalAdvance(box->text()));
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
    return button->fontMetrics().horizontalAdvance(button->text()) +
           2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
  }
  if (const auto* label = qobject_cast<const widgets::ReadoutLabel*>(w))
    return QFontMetrics(label->DrawnFont()).horizontalAdvance(label->text());
  if (const auto* label = qobject_cast<const QLabel*>(w))
    return label->fontMetrics().horizontalAdvance(label->text());
  if (const auto* frame = qobject_cast<const QGroupBox*>(w))
    return frame->fontMetrics().horizontalAdvance(frame->title()) + 16;
  return 0;
}

// Every widget under `parent` lies inside it, leaves its siblings' places alone, is no smaller
// than it can be drawn and has room for its text.
void ExpectWholeAndApart(const QWidget& parent) {
  std::vector<const QWidget*> shown;
  for (const QWidget* w : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisibleTo(&parent)) shown.push_back(w);
  for (const QWidget* w : shown) {
    SCOPED_TRACE((w->metaObject()->className() + (" " + w->objectName()) + " at " +
                  QString("%1,%2 %3x%4 in %5")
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
    EXPECT_GE(w->height(), qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w)
                               ? w->fontMetrics().height()
                               : 0);
    for (const QWidget* other : shown) {
      if (other == w) continue;
      EXPECT_FALSE(w->geometry().intersects(other->geometry()));
    }
    if (!Composite(w)) ExpectWholeAndApart(*w);
  }
}

// The widest empty stretch, across or down, between the frames of the window's surface or
// between a frame and the surface's edge.
int WidestGap(const QWidget& surface) {
  std::vector<QRect> frames;
  for (const QWidget* w : surface.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisibleTo(&surface)) frames.push_back(w->geometry());
  int left = surface.width(), top = surface.height();
  for (const QRect& f : frames) {
    left = std::min(left, f.left());
    top = std::min(top, f.top());
  }
  int widest = std::max(left, top);
  for (const QRect& f : frames) {
    int right = surface.width() - 1 - f.right();
    int below = surface.height() - 1 - f.bottom();
    for (const QRect& o : frames) {
      if (o.left() > f.right() && o.top() <= f.bottom() && o.bottom() >= f.top())
        right = std::min(right, o.left() - f.right() - 1);
      if (o.top() > f.bottom() && o.left() <= f.right() && o.right() >= f.left())
        below = std::min(below, o.top() - f.bottom() - 1);
    }
    widest = std::max({widest, right, below});
  }
  return widest;
}

// Lets every layout run: a frame's new size hint reaches the layout around it by an event the
// frame's own layout posts while it runs.
void Settle() {
  for (int i = 0; i < 4; ++i)
    QCoreApplication::processEvents();
}

TEST_F(FlyPidTest, FramesRearrangeToFitTheWindowAndKeepEveryControlWhole) {
  FlyPID& console = w();
  const QSize design = console.sizeHint();
  console.show();
  const QSize plot_at_design = [&] {
    console.resize(design);
    Settle();
    return console.iPlotX1->size();
  }();
  auto* area = console.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  struct Case {
    QSize size;
    bool may_scroll_down;
  };
  // The smallest screen the station is made for (first, so the sizes after it come back from
  // a vertical scroll bar); the design size; a 1920 x 1080 screen at 150 % and a 1366 x 768
  // one, under the taskbar and caption; a large screen.
  for (const Case& c : {Case{{1024, 600}, true}, Case{design, false}, Case{{1280, 680}, false},
                        Case{{1366, 728}, false}, Case{{1920, 1040}, false}}) {
    SCOPED_TRACE(QString("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
    console.resize(c.size);
    Settle();
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    if (!c.may_scroll_down) {
      EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
    }
    ExpectWholeAndApart(*area->widget());
    EXPECT_LE(WidestGap(*area->widget()), 40);
    QDir(QCoreApplication::applicationDirPath()).mkpath("shots");
    console.grab().save(
        QCoreApplication::applicationDirPath() +
        QString("/shots/console-%1x%2.png").arg(c.size.width()).arg(c.size.height()));
  }
  // The extra room of a large window went to the plot.
  EXPECT_GT(console.iPlotX1->width(), plot_at_design.width() + 600);
  EXPECT_GT(console.iPlotX1->height(), plot_at_design.height() + 300);

  // Values wider than the sample texts move nothing: a read-out keeps its size and draws a
  // long value smaller (at the design size, where no frame has room to spare).
  console.resize(design);
  Settle();
  std::vector<QRect> before;
  const auto all = area->widget()->findChildren<QWidget*>();
  for (const QWidget* w : all)
    before.push_back(w->geometry());
  console.Decode_GPS({.longitude = -179.123456f,
                      .latitude = -89.123456f,
                      .altitude = -12345.6f,
                      .satellites = 255,
                      .course = 359.9f,
                      .speed = 12345.6f});
  console.Decode_Target({.longitude = -179.123456f, .latitude = -89.123456f});
  console.Decode_Status({.mode = 4,
                         .battery = 12345.6f,
                         .servo_voltage = 12345.6f,
                         .error_code = -2147483647,
                         .i2c_errors = 2147483647,
                         .uptime = 2147483647});
  console.Decode_Track({.target = -12345.67f, .current = -12345.67f, .output = -12345.67f});
  Settle();
  for (qsizetype i = 0; i < all.size(); ++i)
    EXPECT_EQ(all[i]->geometry(), before[static_cast<std::size_t>(i)])
        << all[i]->metaObject()->className();
  ExpectWholeAndApart(*area->widget());
}

// Tests and Qt's tools find the controls by their window names.
TEST_F(FlyPidTest, EveryControlHasItsWindowName) {
  FlyPID& console = w();
  EXPECT_EQ(console.findChild<widgets::WavePlot*>("iPlotX1"), console.iPlotX1);
  EXPECT_EQ(console.findChild<QLineEdit*>("Text15"), console.Text15);
  for (const QWidget* c : console.findChildren<QWidget*>()) {
    const bool control = qobject_cast<const QAbstractButton*>(c) ||
                         qobject_cast<const QLineEdit*>(c) || qobject_cast<const QComboBox*>(c) ||
                         qobject_cast<const QAbstractSpinBox*>(c) ||
                         qobject_cast<const widgets::WavePlot*>(c);
    const QWidget* p = c->parentWidget();
    if (!control || (p != &console && Composite(p))) continue;  // a part of a control
    EXPECT_FALSE(c->objectName().isEmpty()) << c->metaObject()->className();
  }
}

}  // namespace
}  // namespace tarvel::console
