// The reflowing row: which boxes share a row at a width, how wide each is, and the height the
// rows need.
#include <gtest/gtest.h>

#include <QWidget>
#include <utility>
#include <vector>

#include "widgets/reflow_row.h"

namespace tarvel::widgets {
namespace {

using Rows = std::vector<std::pair<int, int>>;  // first item, count

// Reduces a plan to (first item, count) pairs so that rows can be compared against brace lists.
Rows RowsOf(const ReflowPlan& plan) {
  Rows rows;
  for (const ReflowPlan::Row& r : plan.rows)
    rows.emplace_back(r.first, r.count);
  return rows;
}

// The aggregate is filled in the order minimum, preferred, maximum, stretch. The defaults give
// stretch 1 and no bounds.
ReflowItem Box(int preferred, int stretch = 1, int minimum = 0, int maximum = QWIDGETSIZE_MAX) {
  return {minimum, preferred, maximum, stretch};
}

TEST(ReflowRowTest, PlansRowsAndWidths) {
  // Boxes as wide as the console's upper frames.
  const std::vector<ReflowItem> frames = {Box(280), Box(370), Box(168), Box(168), Box(168)};
  struct Case {
    const char* name;
    std::vector<ReflowItem> items;
    int width;
    Rows rows;
    std::vector<int> widths;
  };
  // Worked numbers with the gap of 8. The frames sum to 1154, and with four gaps that is 1186. At
  // 1196 the spare 10 splits 2 per box. At 1185 the first row 280+370+8=658 gets 527 spare (264
  // and 263 give 544 and 633). The second row 3×168+16=520 gets 665 (222, 222, 221). At 54, the
  // spare 54-16-30=8 over three boxes gives 3, 3, 2.
  const Case cases[] = {
      {"exactly their width: one row as they are",
       frames,
       1186,
       {{0, 5}},
       {280, 370, 168, 168, 168}},
      {"wider: the spare shared alike", frames, 1196, {{0, 5}}, {282, 372, 170, 170, 170}},
      {"one pixel short: two rows, the widest as narrow as can be",
       frames,
       1185,
       {{0, 2}, {2, 3}},
       {544, 633, 390, 390, 389}},
      {"no stretch keeps its width", {Box(100, 0), Box(100, 1)}, 308, {{0, 2}}, {100, 200}},
      {"stretch in proportion", {Box(100, 1), Box(100, 3)}, 508, {{0, 2}}, {175, 325}},
      {"a maximum stops the growth; the others take the rest",
       {Box(100, 1, 0, 120), Box(100, 1)},
       308,
       {{0, 2}},
       {120, 180}},
      {"all at their maximum: the rest stays empty",
       {Box(100, 1, 0, 110), Box(100, 0)},
       308,
       {{0, 2}},
       {110, 100}},
      {"rounding: the last pixels go left to right",
       {Box(10), Box(10), Box(10)},
       54,
       {{0, 3}},
       {13, 13, 12}},
      {"wider than the width: alone, given the width",
       {Box(50), Box(300, 1, 200), Box(50)},
       250,
       {{0, 1}, {1, 1}, {2, 1}},
       {250, 250, 250}},
      {"never below its minimum", {Box(300, 1, 200)}, 150, {{0, 1}}, {200}},
      {"a preferred width below the minimum counts as the minimum",
       {Box(10, 0, 60), Box(10, 0)},
       78,
       {{0, 2}},
       {60, 10}},
      {"three rows of one row's room",
       {Box(100), Box(100), Box(100), Box(100), Box(100)},
       210,
       {{0, 2}, {2, 2}, {4, 1}},
       {101, 101, 101, 101, 210}},
      {"nothing to place", {}, 500, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The third argument is the gap between neighbours in a row, which is counted in every row sum
    // worked above.
    const ReflowPlan plan = PlanReflow(c.items, c.width, 8);
    EXPECT_EQ(RowsOf(plan), c.rows);
    EXPECT_EQ(plan.widths, c.widths);
  }
}

// Boxes of fixed sizes in a row on a surface: the hint is the one row, the height follows the
// width, and a hidden box takes no room.
TEST(ReflowRowTest, LaysBoxesOutOnItsSurface) {
  QWidget surface;
  // The row lays out the surface's children with a gap of 8. Each box's minimum size is the size
  // it is given in the expected places.
  auto* row = new ReflowRow(&surface, 8);
  std::vector<QWidget*> boxes;
  for (const QSize size : {QSize(100, 40), QSize(120, 60), QSize(80, 50)}) {
    auto* box = new QWidget(&surface);
    box->setMinimumSize(size);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(box);
    boxes.push_back(box);
  }
  // The hint puts all boxes in one row with two gaps, as tall as the tallest box. The minimum is
  // the widest box alone, 120.
  EXPECT_EQ(row->sizeHint(), QSize(100 + 120 + 80 + 2 * 8, 60));
  EXPECT_EQ(row->minimumSize(), QSize(120, 60));
  struct Case {
    const char* name;
    int width;
    int height;  // for the width
    std::vector<QRect> places;
  };
  const Case cases[] = {
      {"at its hint: one row, each box as tall as the row",
       316,
       60,
       {{0, 0, 100, 60}, {108, 0, 120, 60}, {236, 0, 80, 60}}},
      {"one pixel less: two rows, the narrower the first box alone",
       315,
       40 + 8 + 60,
       {{0, 0, 315, 40}, {0, 48, 174, 60}, {182, 48, 133, 60}}},
      {"narrowest: one box a row",
       120,
       40 + 60 + 50 + 2 * 8,
       {{0, 0, 120, 40}, {0, 48, 120, 60}, {0, 116, 120, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The height is checked for the width first, then setGeometry applies that same size to place
    // the boxes.
    EXPECT_EQ(row->heightForWidth(c.width), c.height);
    row->setGeometry(QRect(0, 0, c.width, c.height));
    for (std::size_t i = 0; i < boxes.size(); ++i)
      EXPECT_EQ(boxes[i]->geometry(), c.places[i]) << i;
  }
  // A hidden box drops out together with its gap: 100+80+8 wide, and at 188 the two boxes still
  // share one row 50 tall.
  boxes[1]->hide();
  EXPECT_EQ(row->sizeHint(), QSize(100 + 80 + 8, 50));
  EXPECT_EQ(row->heightForWidth(188), 50);
}

}  // namespace
}  // namespace tarvel::widgets
