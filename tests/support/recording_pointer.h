#pragma once
// A screen pointer that only remembers where it was sent.

#include <QPoint>
#include <vector>

#include "platform/screen_pointer.h"

namespace tarvel::test_support {

class RecordingPointer final : public tarvel::platform::ScreenPointer {
 public:
  std::vector<QPoint> placed;
  void PlaceAt(QPoint pixel) override { placed.push_back(pixel); }
};

}  // namespace tarvel::test_support
