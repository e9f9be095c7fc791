#pragma once
// The times the displays stamp frames with, on one scale for the whole run, whichever source
// the frames come from. A frame from the line is taken at the session clock's reading when its
// delivery arrived (as a recording stamps the delivery); a frame a replay plays, at the time
// its record was captured, so a replay measures what was captured (a step's rise, the curves'
// spacing) however fast or late it plays, and as tarvel-decode does.
//
// Contract:
//  - Next(time, captured) gives the stamp of a frame whose source time is `time` (captured:
//    the capture's own time; else the session clock's). Stamps never go back.
//  - Within one stretch of a source, stamps are its times moved by one offset, so they lie
//    exactly as far apart as the source's. A new stretch begins where the source changes (the
//    line, a replay) or its time goes back (a replay sought back, another capture loaded); its
//    offset then puts its first frame at the last stamp given, or at its own time when that is
//    later. The first stretch of a run keeps its times as they are.

#include <algorithm>

#include "station/link_health.h"

namespace tarvel::station {

class StreamTimes {
 public:
  Nanos Next(Nanos time, bool captured) {
    if (have_ && (captured != captured_ || time + offset_ < last_))
      offset_ = std::max<Nanos>(0, last_ - time);
    have_ = true;
    captured_ = captured;
    last_ = time + offset_;
    return last_;
  }
  // The last stamp given (0 before any).
  Nanos last() const { return last_; }

 private:
  bool have_ = false;
  bool captured_ = false;  // the stretch is a capture's
  Nanos offset_ = 0;
  Nanos last_ = 0;
};

}  // namespace tarvel::station
