#include "widgets/wave_graph.h"

#include <cmath>
#include <utility>

namespace tarvel::widgets {

WaveGraph::WaveGraph(QCPAxis* time_axis, QCPAxis* value_axis, QString unit)
    : QCPGraph(time_axis, value_axis), unit_(std::move(unit)) {}

bool WaveGraph::SetScale(double scale) {
  if (!std::isfinite(scale) || scale <= 0) return false;
  scale_ = scale;
  return true;
}

QCPRange WaveGraph::getValueRange(bool& found_range, QCP::SignDomain sign_domain,
                                  const QCPRange& key_range) const {
  // A positive scale keeps every value's sign and the order of any two, so the scaled range is
  // the held range scaled.
  QCPRange range = QCPGraph::getValueRange(found_range, sign_domain, key_range);
  if (scale_ != 1) range *= scale_;
  return range;
}

void WaveGraph::getOptimizedLineData(QVector<QCPGraphData>* line_data,
                                     const QCPGraphDataContainer::const_iterator& begin,
                                     const QCPGraphDataContainer::const_iterator& end) const {
  // The library thins the points by their time alone (the lowest and highest value of each
  // pixel column), which a positive scale does not change: scaling what it kept draws the same
  // curve as scaling every point held.
  QCPGraph::getOptimizedLineData(line_data, begin, end);
  if (scale_ == 1 || !line_data) return;
  for (QCPGraphData& point : *line_data)
    point.value *= scale_;
}

double ScaleOf(const QCPGraph* graph) {
  const auto* own = dynamic_cast<const WaveGraph*>(graph);
  return own ? own->scale() : 1.0;
}

QString UnitOf(const QCPGraph* graph) {
  const auto* own = dynamic_cast<const WaveGraph*>(graph);
  return own ? own->unit() : QString();
}

QString TitleWithUnit(const QCPGraph* graph) {
  const QString unit = UnitOf(graph);
  return unit.isEmpty() ? graph->name()
                        : graph->name() + QStringLiteral(" (") + unit + QLatin1Char(')');
}

}  // namespace tarvel::widgets
