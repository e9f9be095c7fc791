#pragma once
// ReflowRow: a row of boxes (captioned frames, panels) that wraps into further rows when the
// width cannot hold them side by side, so a narrow window grows taller instead of cutting a box
// or asking for a horizontal scroll bar.
//
//  - Items keep their order: left to right, then the next row. They stand in one row while
//    the width holds their preferred widths and the spacing. Otherwise they take the fewest
//    rows that hold them at their preferred widths, split so that the widest row is as narrow
//    as it can be (three and two rather than four and one), which keeps the rows' shares of
//    spare width alike.
//  - Each row fills the width: its spare width goes to its items by their stretch (0: keeps
//    its preferred width), never past an item's maximum width. An item wider than the whole
//    width stands alone and is given the width, down to its minimum.
//  - A row is as tall as its tallest item's preferred height (height for width where the item
//    has one); every item of the row gets that height, up to its maximum, at the row's top.
//  - It has a height for width. Its size hint is all items in one row; its minimum size the
//    widest item's minimum width (one item a row), so a scroll area with a resizable widget
//    shows a horizontal scroll bar only below that.

#include <QLayout>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace tarvel::widgets {

// One item of a row as the plan sees it: its widths and its stretch.
struct ReflowItem {
  int minimum = 0;
  int preferred = 0;  // kept within [minimum, maximum]
  int maximum = QWIDGETSIZE_MAX;
  int stretch = 1;
};

// Where the items go at `width` with `spacing` between neighbours: the rows, each as its first
// item and count, and every item's width.
struct ReflowPlan {
  struct Row {
    int first = 0;
    int count = 0;
  };
  std::vector<Row> rows;
  std::vector<int> widths;
};
ReflowPlan PlanReflow(const std::vector<ReflowItem>& items, int width, int spacing);

class ReflowRow : public QLayout {
  Q_OBJECT

 public:
  // `spacing` is both the gap between neighbours in a row and between rows.
  explicit ReflowRow(QWidget* parent = nullptr, int spacing = 8);
  ~ReflowRow() override;

  // Adds `widget` (or `layout`) with a stretch: its share of a row's spare width.
  void addWidget(QWidget* widget, int stretch = 1);
  void addLayout(QLayout* layout, int stretch = 1);

  // QLayout: a plain addItem adds with stretch 1.
  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;
  void invalidate() override;

  // How many rows the items took at the last geometry (for tests and callers that react).
  int row_count() const { return last_rows_; }

 private:
  struct Entry {
    QLayoutItem* item;
    int stretch;
  };
  // The shown items (hidden widgets take no room), their plan at a content width, and the
  // rows' heights.
  std::vector<const Entry*> Shown() const;
  static ReflowPlan Plan(const std::vector<const Entry*>& shown, int width, int spacing);
  static std::vector<int> RowHeights(const std::vector<const Entry*>& shown,
                                     const ReflowPlan& plan);
  int Spacing() const { return spacing() >= 0 ? spacing() : 0; }

  std::vector<Entry> items_;
  mutable int cached_width_ = -1;  // heightForWidth is asked many times for the same width
  mutable int cached_height_ = 0;
  int last_rows_ = 0;
};

}  // namespace tarvel::widgets
