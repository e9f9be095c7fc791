#pragma once
// PaintPacer: a window repaints at most once per `period`. Qt repaints a window once for every
// pass of the event loop in which something in it changed; a live board changes read-outs with
// every delivery of bytes, so the window was repainted and sent to the display a hundred times
// a second and more, far beyond what anyone can read. The pacer holds the window's repaint
// request until `period` has passed since the last repaint and then paints everything that
// changed meanwhile in one go. Nothing is lost: a value set during the wait is painted at the
// end of it. Exposing and resizing the window are not held.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace tarvel::widgets {

class PaintPacer final : public QObject {
 public:
  // Paces `window` (a top-level widget), which must outlive the pacer or own it.
  PaintPacer(QWidget& window, int period_ms);

  int held() const { return held_; }  // repaint requests held so far (tests)

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Release();

  QWidget& window_;
  int period_ms_;
  QElapsedTimer since_paint_;
  QTimer release_;
  bool releasing_ = false;
  int held_ = 0;
};

}  // namespace tarvel::widgets
