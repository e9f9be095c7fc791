#pragma once
// A started main window for the tests of its recordings, with the frames and failure texts they
// need.

#include <QDir>
#include "format/system_error.h"
#include "osc_test_fixture.h"
#include "sim/report_encoder.h"

namespace tarvel::main_window {

inline std::vector<std::uint8_t> ImuFrame(float yaw) {
  link::ImuReport r;
  r.yaw = yaw;
  return sim::EncodeCleanFrame(r);
}

// The reason for `error`, as the log gives it.
inline QString Reason(int error) {
  return QString::fromStdString(format::SystemErrorText(error));
}

class OscRawTest : public OscTest {
 protected:
  void SetUp() override {
    OscTest::SetUp();
    StartUp();
  }
  QString File(const char* name) const { return QString::fromStdString((dir_ / name).string()); }
  QString LastLine() const { return LogLines().back(); }
  // A path as the log shows it: with the system's separators.
  static QString Shown(const QString& file) { return QDir::toNativeSeparators(file); }
};

}  // namespace tarvel::main_window
