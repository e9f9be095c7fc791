// A paced window paints at most once per period, and always paints what changed last.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <vector>

#include "widgets/paint_pacer.h"

namespace tarvel::widgets {
namespace {

class Counting : public QWidget {
 public:
  using QWidget::QWidget;
  int value = 0;
  std::vector<int> painted;  // the value each paint showed

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), QColor(value % 256, 0, 0));
    painted.push_back(value);
  }
};

// Changes the child's value every few milliseconds for `ms`, letting the event loop run.
void ChangeFor(Counting& child, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    ++child.value;
    child.update();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
}

void Settle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(PaintPacerTest, PaintsAtMostOncePerPeriodAndEndsOnTheNewestValue) {
  QWidget window;
  window.resize(100, 100);
  auto* child = new Counting(&window);
  child->resize(50, 50);
  auto* pacer = new PaintPacer(window, 100);
  window.show();
  Settle(150);
  child->painted.clear();

  ChangeFor(*child, 450);
  Settle(150);  // the held request is released at the end of its period
  // Unpaced, a change every few milliseconds would be painted a hundred times and more.
  EXPECT_LE(child->painted.size(), 6u);
  EXPECT_GE(child->painted.size(), 3u);
  EXPECT_GT(pacer->held(), 0);
  ASSERT_FALSE(child->painted.empty());
  EXPECT_EQ(child->painted.back(), child->value);
}

}  // namespace
}  // namespace tarvel::widgets
