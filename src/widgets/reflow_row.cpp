/*
 * Plans and lays out a row of items that wraps onto further rows. PlanReflow works only on
 * numbers: it turns each item's minimum, preferred and maximum widths and its stretch into rows
 * and widths. ReflowRow is the QLayout around it. Its heightForWidth and setGeometry both build
 * the plan for the shown items through Plan and RowHeights, so the height reported for a width
 * matches the rows laid out at that width. heightForWidth remembers one width, and invalidate,
 * which every add and take calls, forgets it.
 */
#include "widgets/reflow_row.h"

#include <QWidget>
#include <algorithm>
#include <limits>

namespace tarvel::widgets {
namespace {

int Clamped(const ReflowItem& item) {
  // std::clamp needs lo <= hi, hence the max: with minimum 50, preferred 30 and maximum 40 the
  // result is 50.
  return std::clamp(item.preferred, item.minimum, std::max(item.minimum, item.maximum));
}

// Shares `spare` out by stretch, never past an item's maximum; what no item can take is left.
void ShareSpare(const std::vector<ReflowItem>& items, int first, int count, int spare,
                std::vector<int>& widths) {
  // The loop runs until the spare is spent or no item with a stretch has room left; what remains
  // then is left unused.
  while (spare > 0) {
    long long total = 0;
    for (int i = first; i < first + count; ++i)
      if (items[i].stretch > 0 && widths[i] < items[i].maximum) total += items[i].stretch;
    if (total == 0) return;
    int given = 0;
    for (int i = first; i < first + count; ++i) {
      if (items[i].stretch <= 0 || widths[i] >= items[i].maximum) continue;
      // The product is taken in long long so that a large spare times a large stretch cannot
      // overflow int.
      const int share = static_cast<int>(static_cast<long long>(spare) * items[i].stretch / total);
      const int taken = std::min(share, items[i].maximum - widths[i]);
      widths[i] += taken;
      given += taken;
    }
    // Shares round down: the last pixels go one each, left to right.
    if (given == 0) {
      for (int i = first; i < first + count && given < spare; ++i) {
        if (items[i].stretch <= 0 || widths[i] >= items[i].maximum) continue;
        ++widths[i];
        ++given;
      }
    }
    spare -= given;
  }
}

}  // namespace

ReflowPlan PlanReflow(const std::vector<ReflowItem>& items, int width, int spacing) {
  ReflowPlan plan;
  const int n = static_cast<int>(items.size());
  // No items give no rows and no widths.
  if (n == 0) return plan;
  std::vector<int> preferred(items.size());
  std::transform(items.begin(), items.end(), preferred.begin(), Clamped);
  // Width of items [a, b) side by side at their preferred widths.
  std::vector<long long> sum(items.size() + 1, 0);
  for (int i = 0; i < n; ++i)
    sum[i + 1] = sum[i] + preferred[i];
  // With preferred widths 100 and 120 and spacing 8, span(0, 2) = 228; a single item has no
  // spacing.
  const auto span = [&](int a, int b) { return sum[b] - sum[a] + 1LL * spacing * (b - a - 1); };
  // A lone item always fits, even one wider than the width; it then gets its own row.
  const auto fits = [&](int a, int b) { return b - a == 1 || span(a, b) <= width; };

  // The fewest rows: as many items as fit on each, in turn.
  int rows = 0;
  // Greedy packing gives the least number of rows, though not the most even split.
  for (int i = 0; i < n; ++rows) {
    int j = i + 1;
    while (j < n && fits(i, j + 1))
      ++j;
    i = j;
  }
  // Of the splits into that many rows, the one whose widest row is narrowest; on a tie the
  // earlier rows hold more.
  constexpr long long kNone = std::numeric_limits<long long>::max();
  // widest[r][j] is the narrowest possible widest row when the first j items fill r rows;
  // start[r][j] is where the last of those rows begins. Five items of 100 at width 430 with
  // spacing 8 give greedy rows of 4 and 1; this picks 3 and 2 (316 rather than 424).
  std::vector<std::vector<long long>> widest(rows + 1, std::vector<long long>(n + 1, kNone));
  std::vector<std::vector<int>> start(rows + 1, std::vector<int>(n + 1, 0));
  widest[0][0] = 0;
  for (int r = 1; r <= rows; ++r) {
    for (int j = r; j <= n; ++j) {
      // i starts at r - 1 so that every earlier row keeps at least one item.
      for (int i = r - 1; i < j; ++i) {
        if (widest[r - 1][i] == kNone || !fits(i, j)) continue;
        const long long candidate = std::max(widest[r - 1][i], span(i, j));
        // On a tie the larger i wins because i rises, so the last row starts later and earlier
        // rows hold more.
        if (candidate <= widest[r][j]) {
          widest[r][j] = candidate;
          start[r][j] = i;
        }
      }
    }
  }
  plan.rows.resize(static_cast<std::size_t>(rows));
  // The rows are read back from the end, following each row's recorded start.
  for (int r = rows, j = n; r > 0; --r) {
    const int i = start[r][j];
    plan.rows[static_cast<std::size_t>(r - 1)] = {i, j - i};
    j = i;
  }

  plan.widths = preferred;
  for (const ReflowPlan::Row& row : plan.rows) {
    const long long spare = width - span(row.first, row.first + row.count);
    // A negative spare can only come from a row holding a single item wider than the width.
    if (spare >= 0) {
      ShareSpare(items, row.first, row.count, static_cast<int>(spare), plan.widths);
    } else {  // one item wider than the whole width
      const ReflowItem& item = items[static_cast<std::size_t>(row.first)];
      plan.widths[static_cast<std::size_t>(row.first)] = std::max(item.minimum, width);
    }
  }
  return plan;
}

ReflowRow::ReflowRow(QWidget* parent, int spacing) : QLayout(parent) {
  setSpacing(spacing);
  setContentsMargins(0, 0, 0, 0);
}

ReflowRow::~ReflowRow() {
  // The layout owns its items, so the destructor deletes every one of them.
  while (QLayoutItem* item = takeAt(0))
    delete item;
}

void ReflowRow::addWidget(QWidget* widget, int stretch) {
  addChildWidget(widget);
  items_.push_back({new QWidgetItemV2(widget), stretch});
  invalidate();
}

void ReflowRow::addLayout(QLayout* layout, int stretch) {
  addChildLayout(layout);
  items_.push_back({layout, stretch});
  invalidate();
}

void ReflowRow::addItem(QLayoutItem* item) {
  items_.push_back({item, 1});
  invalidate();
}

QLayoutItem* ReflowRow::itemAt(int index) const {
  // An index out of range gives null.
  return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)].item : nullptr;
}

QLayoutItem* ReflowRow::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<std::size_t>(index)].item;
  items_.erase(items_.begin() + index);
  invalidate();
  return item;
}

Qt::Orientations ReflowRow::expandingDirections() const {
  return Qt::Horizontal;  // every row fills the width it is given
}

void ReflowRow::invalidate() {
  // -1 matches no width asked for, so the next heightForWidth plans anew.
  cached_width_ = -1;
  QLayout::invalidate();
}

std::vector<const ReflowRow::Entry*> ReflowRow::Shown() const {
  std::vector<const Entry*> shown;
  // Hidden widgets report themselves empty and take no place in any row.
  for (const Entry& e : items_)
    if (!e.item->isEmpty()) shown.push_back(&e);
  return shown;
}

ReflowPlan ReflowRow::Plan(const std::vector<const Entry*>& shown, int width, int spacing) {
  std::vector<ReflowItem> items;
  items.reserve(shown.size());
  for (const Entry* e : shown) {
    items.push_back({e->item->minimumSize().width(), e->item->sizeHint().width(),
                     e->item->maximumSize().width(), e->stretch});
  }
  return PlanReflow(items, width, spacing);
}

std::vector<int> ReflowRow::RowHeights(const std::vector<const Entry*>& shown,
                                       const ReflowPlan& plan) {
  std::vector<int> heights;
  for (const ReflowPlan::Row& row : plan.rows) {
    int height = 0;
    for (int i = row.first; i < row.first + row.count; ++i) {
      const QLayoutItem* item = shown[static_cast<std::size_t>(i)]->item;
      // An item whose height follows its width is measured at the width the plan gave it.
      const int wanted = item->hasHeightForWidth()
                             ? item->heightForWidth(plan.widths[static_cast<std::size_t>(i)])
                             : item->sizeHint().height();
      height = std::max({height, wanted, item->minimumSize().height()});
    }
    heights.push_back(height);
  }
  return heights;
}

int ReflowRow::heightForWidth(int width) const {
  // The cached height stays valid only until invalidate clears it.
  if (width == cached_width_) return cached_height_;
  const QMargins m = contentsMargins();
  const auto shown = Shown();
  const ReflowPlan plan = Plan(shown, width - m.left() - m.right(), Spacing());
  int height = m.top() + m.bottom();
  for (const int h : RowHeights(shown, plan))
    height += h;
  // There are rows - 1 gaps between rows; with no rows there is no gap.
  height += Spacing() * std::max(0, static_cast<int>(plan.rows.size()) - 1);
  cached_width_ = width;
  cached_height_ = height;
  return height;
}

QSize ReflowRow::sizeHint() const {
  const auto shown = Shown();
  QSize size(0, 0);
  for (const Entry* e : shown) {
    const QSize hint = e->item->sizeHint();
    size.rwidth() += hint.width();
    size.rheight() = std::max(size.height(), hint.height());
  }
  // The hint is every shown item side by side in one row.
  size.rwidth() += Spacing() * std::max(0, static_cast<int>(shown.size()) - 1);
  const QMargins m = contentsMargins();
  return size.grownBy(m);
}

QSize ReflowRow::minimumSize() const {
  QSize size(0, 0);
  for (const Entry* e : Shown())
    size = size.expandedTo(e->item->minimumSize());
  return size.grownBy(contentsMargins());
}

void ReflowRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect area = rect.marginsRemoved(contentsMargins());
  const auto shown = Shown();
  const ReflowPlan plan = Plan(shown, area.width(), Spacing());
  const std::vector<int> heights = RowHeights(shown, plan);
  int y = area.top();
  for (std::size_t r = 0; r < plan.rows.size(); ++r) {
    int x = area.left();
    for (int i = plan.rows[r].first; i < plan.rows[r].first + plan.rows[r].count; ++i) {
      QLayoutItem* item = shown[static_cast<std::size_t>(i)]->item;
      const int w = plan.widths[static_cast<std::size_t>(i)];
      // Each item takes the row's height, capped at its maximum, and sits at the row's top.
      item->setGeometry(QRect(x, y, w, std::min(heights[r], item->maximumSize().height())));
      x += w + Spacing();
    }
    y += heights[r] + Spacing();
  }
  last_rows_ = static_cast<int>(plan.rows.size());
}

}  // namespace tarvel::widgets
