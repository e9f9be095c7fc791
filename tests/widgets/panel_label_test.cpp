// Panel keeps its children where the window put them; the label instrument shows its caption.
#include <gtest/gtest.h>

#include <QLabel>

#include "widgets/label_instrument.h"
#include "widgets/panel.h"
#include "widgets/pixels.h"
#include "widgets/readout_label.h"

namespace tarvel::widgets {
namespace {

// The child is placed by hand with no layout, and the panel is shown and then both grown and
// shrunk past the child's extent, so any geometry change made while the panel handles a resize
// would show up as a different child rectangle.
TEST(Panel, NeverMovesOrResizesItsChildren) {
  Panel panel(QStringLiteral("AHRS数据 显示面板"));
  panel.resize(400, 300);
  auto* child = new QLabel(QStringLiteral("航向:0.0"), &panel);
  child->setGeometry(10, 30, 120, 20);
  panel.show();
  panel.resize(600, 200);
  panel.resize(100, 100);
  EXPECT_EQ(child->geometry(), QRect(10, 30, 120, 20));
}

TEST(LabelInstrument, DrawsTheCaptionInItsTextColour) {
  LabelInstrument label;
  label.resize(56, 26);
  // The label starts with no caption, so a face with no pixels near this colour shows that the
  // text colour is drawn only for a caption.
  const QColor amber = label.TextColor();
  EXPECT_EQ(test::CountNear(test::Render(label), amber, 40), 0);

  // "25.0C" fits the 56 by 26 face at its normal size, so more than 15 pixels close to the text
  // colour are expected.
  label.SetCaption(QStringLiteral("25.0C"));
  EXPECT_GT(test::CountNear(test::Render(label), amber, 40), 15);

  // A caption far too long for the face is shrunk rather than dropped.
  label.SetCaption(QStringLiteral("-1234567.8C"));
  // The tolerance is widened to 60 because shrunk glyphs are thin and antialiased, and fewer of
  // their pixels come close to the pure colour.
  EXPECT_GT(test::CountNear(test::Render(label), amber, 60), 10);
}

TEST(ReadoutLabel, DrawsAStaleTextGreyedAndALiveOneInItsOwnColour) {
  ReadoutLabel label(QStringLiteral("航向:123.4"));
  label.resize(140, 26);
  const QColor text = label.palette().color(QPalette::WindowText);
  const QColor grey = label.palette().color(QPalette::Disabled, QPalette::WindowText);
  // The check needs the palette's active and disabled WindowText colours to differ by more than 40
  // in some channel. When stale, the label must draw no pixel near the live colour, so the two
  // colours have to be told apart.
  EXPECT_GT(test::CountNear(test::Render(label), text, 40), 15);
  label.SetStale(true);
  EXPECT_EQ(test::CountNear(test::Render(label), text, 40), 0);
  EXPECT_GT(test::CountNear(test::Render(label), grey, 40), 15);
  label.SetStale(false);
  EXPECT_GT(test::CountNear(test::Render(label), text, 40), 15);
}

// A read-out draws its text itself; it must look exactly as QLabel draws it.
TEST(ReadoutLabel, DrawsItsTextAsQLabelDoes) {
  // The wrap member defaults to false, so the first four cases give only the text, the alignment
  // and the margin.
  struct Case {
    QString text;
    Qt::Alignment alignment;
    int margin;
    bool wrap = false;
  };
  const Case cases[] = {
      {QStringLiteral("航向:-123.4"), Qt::AlignLeft | Qt::AlignVCenter, 0},
      {QStringLiteral("100560Pa"), Qt::AlignRight | Qt::AlignVCenter, 2},
      {QStringLiteral("AX: -0.332 g"), Qt::AlignCenter, 0},
      {QStringLiteral("مرحبا 12"), Qt::AlignLeft | Qt::AlignTop, 1},  // right to left
      {QStringLiteral("请选择对应的串口号。否则将不能进行正常的数据接收"), Qt::AlignLeft, 0, true},
  };
  for (const Case& c : cases) {
    QLabel plain(c.text);
    ReadoutLabel readout(c.text);
    // The cast gives the brace list one pointer type, so both labels get identical settings
    // through QLabel's own setters.
    for (QLabel* label : {&plain, static_cast<QLabel*>(&readout)}) {
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(c.alignment);
      label->setMargin(c.margin);
      label->setWordWrap(c.wrap);
      // Wrapping cases get 60 pixels of height so the long line can break onto several rows inside
      // the 150 pixel width.
      label->resize(150, c.wrap ? 60 : 26);
    }
    // Whole images are compared, so a single differing pixel fails the case.
    EXPECT_EQ(test::Render(readout), test::Render(plain)) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace tarvel::widgets
