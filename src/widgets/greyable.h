#pragma once
// Greyable: a read-out that can show its value as old. When the frames that feed a group of
// read-outs stop, widgets::StaleReadouts greys the whole group through this one call, whatever
// each widget is (a text label, an instrument, the horizon), so none of them is taken for live.
//
// Header only, without Qt: the horizon view (src/views) implements it without linking the
// widgets library.

namespace tarvel::widgets {

class Greyable {
 public:
  // Draws the widget greyed (true) or normally. Only a change of the flag repaints; setting it
  // to what it is costs a comparison, so a caller may set it as often as it likes.
  virtual void SetStale(bool stale) = 0;

 protected:
  ~Greyable() = default;  // never owned through this
};

}  // namespace tarvel::widgets
