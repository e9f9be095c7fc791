#pragma once
// A device list the test sets as it likes.

#include "platform/device_list.h"

namespace tarvel::test_support {

class ScriptedDeviceList final : public platform::DeviceList {
 public:
  std::vector<platform::SerialDevice> devices;
  mutable int reads = 0;  // how often the list was read

  std::vector<platform::SerialDevice> Devices() const override {
    ++reads;
    return devices;
  }
};

}  // namespace tarvel::test_support
