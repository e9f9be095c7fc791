// Read-outs change many times a second. QLabel tells accessibility of every change of a label
// without an accessible name; a read-out names itself with its text instead, renamed at most
// once a second, and a screen reader ends up reading the shown text.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLabel>
#include <QMetaObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "widgets/readout_label.h"

namespace tarvel::widgets {
namespace {

struct NameCase {
  const char* name;
  std::function<QLabel*()> make;
  bool named;           // an accessible name through the burst, so QLabel tells nothing itself
  int most_renames;     // changes of the accessible name over the burst
  const char* read_as;  // the name a screen reader reads once the label's timer has run
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class AccessibleName : public ::testing::TestWithParam<NameCase> {};

TEST_P(AccessibleName, FollowsTheTextAtMostOnceASecond) {
  std::unique_ptr<QLabel> label(GetParam().make());
  label->resize(140, 26);
  label->show();
  QApplication::processEvents();
  QString last = label->accessibleName();
  int renames = 0;
  for (int i = 1; i <= 25; ++i) {  // a second of a 25 Hz read-out, each change painted
    label->setText(QStringLiteral("航向:%1").arg(i));
    label->repaint();
    EXPECT_EQ(!label->accessibleName().isEmpty(), GetParam().named) << i;
    if (label->accessibleName() != last) ++renames;
    last = label->accessibleName();
  }
  EXPECT_LE(renames, GetParam().most_renames);
  EXPECT_EQ(label->text(), QStringLiteral("航向:25"));

  // The timer that names the label after the last change of a burst, run at once.
  if (auto* timer = label->findChild<QTimer*>(QStringLiteral("name_timer"))) {
    if (timer->isActive()) QMetaObject::invokeMethod(timer, "timeout");
  }
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(label.get());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->text(QAccessible::Name), QString::fromUtf8(GetParam().read_as));
}

const NameCase kCases[] = {
    // A plain label: no name, QLabel tells of every change, a reader reads the text.
    {"QLabel", [] { return new QLabel(QStringLiteral("航向:0")); }, false, 0, "航向:25"},
    {"ReadoutLabel", [] { return new ReadoutLabel(QStringLiteral("航向:0")); }, true, 1, "航向:25"},
    {"ReadoutLabelStartingEmpty", [] { return new ReadoutLabel(QString()); }, true, 2, "航向:25"},
    // A name its owner gave it is kept.
    {"ReadoutLabelNamedByItsOwner",
     [] {
       auto* label = new ReadoutLabel(QStringLiteral("航向:0"));
       label->setAccessibleName(QStringLiteral("航向"));
       return label;
     },
     true, 0, "航向"},
};

INSTANTIATE_TEST_SUITE_P(ReadoutLabel, AccessibleName, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvel::widgets
