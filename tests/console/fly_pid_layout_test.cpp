// The console's read-outs at their widest: a new value repaints its label and moves nothing.
// How the console fits each window size and scale is the station's layout table's
// (tests/app/forms_layout_test.cpp).

#include <QCoreApplication>
#include <QScrollArea>

#include "console/fly_pid_test_fixture.h"

namespace tarvel::console {
namespace {

// Lets every layout run: a frame's new size hint reaches the layout around it by an event the
// frame's own layout posts while it runs.
void Settle() {
  for (int i = 0; i < 4; ++i)
    QCoreApplication::processEvents();
}

TEST_F(FlyPidTest, TheWidestValuesMoveNothing) {
  FlyPID& console = w();
  console.show();
  auto* area = console.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  // At the design size, where no frame has room to spare; a read-out keeps its size and draws
  // a long value smaller.
  console.resize(console.sizeHint());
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
}

}  // namespace
}  // namespace tarvel::console
