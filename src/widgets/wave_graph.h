#pragma once
// One curve of the waveform plot: the points as they were received, drawn multiplied by a
// display scale (the main window's attenuation), with the unit the values are in.
//
// Contract:
//  - data() holds the values as appended; only the drawing and the value-axis fit
//    (getValueRange) see them multiplied by scale(). A new scale applies to every point held,
//    old and new, at the next redraw.
//  - The scale is finite and positive; SetScale refuses anything else and keeps the old one.
//  - Drawing at scale 1 costs what a plain QCPGraph costs; another scale adds one
//    multiplication per point the library draws after its own thinning (a few per pixel
//    column), never one per point held.

#include <qcustomplot.h>

#include <QString>

namespace tarvel::widgets {

class WaveGraph : public QCPGraph {
 public:
  WaveGraph(QCPAxis* time_axis, QCPAxis* value_axis, QString unit);

  double scale() const { return scale_; }
  // False (and nothing changed) when `scale` is not finite and positive.
  bool SetScale(double scale);
  // The unit of the values held (UTF-8 texts such as "°"); empty: none given.
  const QString& unit() const { return unit_; }

  QCPRange getValueRange(bool& found_range, QCP::SignDomain sign_domain = QCP::sdBoth,
                         const QCPRange& key_range = QCPRange()) const override;

 protected:
  void getOptimizedLineData(QVector<QCPGraphData>* line_data,
                            const QCPGraphDataContainer::const_iterator& begin,
                            const QCPGraphDataContainer::const_iterator& end) const override;

 private:
  double scale_ = 1;
  QString unit_;
};

// The scale and unit of a plot's curve; a curve the plot did not make is drawn at 1, unitless.
double ScaleOf(const QCPGraph* graph);
QString UnitOf(const QCPGraph* graph);
// "title (unit)", or the title alone without a unit: a column of the export.
QString TitleWithUnit(const QCPGraph* graph);

}  // namespace tarvel::widgets
