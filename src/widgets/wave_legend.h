#pragma once
// WaveLegend: the waveform plot's key, a column beside the curves listing every channel's
// colour and title; hidden channels are greyed. A plot too low for one column (a small window,
// a large scale) gets the key in as many columns as it needs, so no title is cut off; the key
// asks for the width of those columns. It is drawn once and kept as an image: the curves
// beside it are redrawn up to 20 times a second, the key only when a channel is shown or
// hidden or its size changes.

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

#include "widgets/paint_cache.h"

namespace tarvel::widgets {

class WaveLegend : public QWidget {
 public:
  struct Entry {
    QString title;
    QColor color;
    bool shown = true;
  };

  WaveLegend(std::vector<Entry> entries, const QColor& background, QWidget* parent = nullptr);

  // Greys or restores an entry; an unknown index is ignored.
  void SetShown(int index, bool shown);

  // Draws the key into `painter` as it appears in a widget of the given size (for printing).
  void Draw(QPainter& painter, const QSize& size) const;

  // The width for the columns the present height needs; the height of one column.
  QSize sizeHint() const override;
  // The width as sizeHint; the height of a few rows (the key then takes more columns).
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // How many columns the entries take at `height`.
  int Columns(int height) const;
  // The key's size with `columns` columns.
  QSize KeySize(int columns) const;

  std::vector<Entry> entries_;
  int columns_ = 1;  // for the present height
  QColor background_;
  PaintCache cache_;
};

}  // namespace tarvel::widgets
