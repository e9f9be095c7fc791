#pragma once
// ReadoutLabel: the plain-text label of the windows' read-outs. It looks and behaves exactly as
// a QLabel; it only paints what lies behind it itself (see still_drawing.h) so that a changed
// value repaints the label alone, not the window, panel and frame under it as well.
//
// A label told to shrink its text (SetShrinkToFit) draws a text wider than itself in a smaller
// font, so a long value is seen whole instead of cut off; a text that fits is drawn as always.
//
// A stale label (SetStale: the frames that feed it have stopped) draws its text greyed, so an
// old value is not taken for a live one. Only a change of the flag repaints; setting it to
// what it is costs a comparison, so a caller may set it as often as it likes.
//
// Screen readers: QLabel tells accessibility at every text change (a NameChanged event, which
// looks up the label's accessible interface however nobody listens), a cost the read-outs,
// changed 50 times a second each, cannot carry. A read-out therefore names itself with its text
// (accessibleName), which spares QLabel's event, and brings that name up to date at most once a
// second: at the first paint after a change, or by its timer ("name_timer") for the last change
// of a burst. text() is always the text shown. A name set by someone else is left as it is and no
// longer followed.

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "widgets/greyable.h"
#include "widgets/paint_cache.h"

namespace tarvel::widgets {

class ReadoutLabel : public QLabel, public Greyable {
  Q_OBJECT

 public:
  explicit ReadoutLabel(const QString& text, QWidget* parent = nullptr);

  void SetShrinkToFit(bool on);
  // The font the text is drawn in: the label's own, or a smaller one where it would not fit.
  QFont DrawnFont() const;

  void SetStale(bool stale) override;
  bool stale() const { return stale_; }

  // How often, at most, the accessible name follows the text.
  static constexpr int kNameIntervalMs = 1000;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Brings the accessible name up to the text now, or arms the timer for when it may.
  void FollowText();
  void Name();

  QString named_;           // the accessible name this label gave itself last
  QElapsedTimer named_at_;  // when
  QTimer name_timer_;       // for a change that came too soon after the last naming
  bool shrink_to_fit_ = false;
  bool stale_ = false;
  PaintCache behind_;  // what lies behind the label; the label itself draws nothing there
};

// A plain-text read-out (texts from the board are never read as markup) that repaints alone.
ReadoutLabel* NewReadout(const QString& text, QWidget* parent);

// Keeps a read-out whose text changes while the window is up at one size: `width`, or what its
// present text needs where that is more, and `height`, or its line's where that is more. A new
// value then repaints the label alone instead of laying the window out again (a label whose
// size may follow its text asks its layout to be done anew at every text), and a value wider
// than the label is drawn smaller rather than cut.
void FixReadoutSize(QLabel& label, int width, int height = 0);
// The same, as wide as `widest`, the longest value the read-out is made for, needs.
void FixReadoutSize(QLabel& label, const QString& widest);

// The read-outs one TYPE of frame feeds, greyed together while that TYPE has gone quiet.
class StaleReadouts {
 public:
  // Labels that are not ReadoutLabels are left out.
  void Add(std::initializer_list<QLabel*> labels);
  // Instruments and views that show the same frames (the thermometer label, the horizon, the
  // compass).
  void Add(std::initializer_list<Greyable*> readouts);
  // The judgement of the once-a-second tick: whether the link's health calls the TYPE stale,
  // and the TYPE's frame count. One quiet spell greys once, so a value shown over it later
  // without a frame (a played row) stays as drawn.
  void Judge(bool stale, std::uint64_t frames);
  // A frame of the TYPE (or a played row) has been shown: drawn normally again. Costs one
  // comparison when nothing is greyed.
  void MarkFresh();
  bool stale() const { return stale_; }

 private:
  std::vector<Greyable*> readouts_;
  bool stale_ = false;
  std::uint64_t greyed_at_ = 0;
};

}  // namespace tarvel::widgets
