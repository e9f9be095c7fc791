#pragma once
// A console on the test-double port with its own station; the sender's TXD lamp signal and log
// lines are counted, a plot clock the test moves by hand, and file dialogs, yes/no questions and
// notes answered by script. Controls are found by their window names (C<T>("Command1")).

#include <gtest/gtest.h>

#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include <QLineEdit>
#include <optional>

#include "console/fly_pid.h"
#include "console/gain_link.h"
#include "station/station.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "support/scripted_confirm_box.h"
#include "support/scripted_file_chooser.h"

namespace tarvel::console {

using Bytes = std::vector<std::uint8_t>;

class FlyPidTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station::StationServices services;
    services.files = &files_;  // the console's file dialogs
    station_ = std::make_unique<station::Station>(port_, station::LinkSession::Clock{},
                                                  std::move(services));
    QObject::connect(&station_->sender, &station::CommandSender::sent, [this] { ++led_flashes_; });
    QObject::connect(&station_->log, &station::MessageLog::posted,
                     [this](const QString& s) { log_ << s; });
    MakeWindow();
  }
  void TearDown() override {
    window_.reset();
    station_.reset();
  }

  // A new console on the same station (as after the close box).
  void MakeWindow() {
    window_ = std::make_unique<FlyPID>(
        *station_, nullptr, [this] { return now_; },
        ConsoleQuestions{.confirm = &confirm_,
                         .note = [this](const QString&, const QString&) { return note_; }});
  }

  template <class T>
  T* C(const char* name) {
    return test_support::Control<T>(w(), name);
  }
  // The user types `text` into the box called `name` (replacing what it held).
  void TypeInto(const char* name, const QString& text) {
    QLineEdit* box = C<QLineEdit>(name);
    box->setText(text);
    emit box->textEdited(text);
  }
  const tuning::GainBook& book() { return C<GainLink>("gains")->book(); }

  station::ConsoleChannels& channels() { return station_->console_channels; }
  // The PWM frames as the station's sinks store them.
  void StorePwmIn(const link::PwmInReport& r) { channels().inch = r.channels; }
  void StorePwmOut(const link::PwmOutReport& r) { channels().outch = r.channels; }

  // Open port, loaded window, nothing recorded yet.
  void OpenAndLoad() {
    port_.Open();
    window_->EnsureLoaded();
    port_.written.clear();
    led_flashes_ = 0;
  }

  FlyPID& w() { return *window_; }

  test_support::FakeSerialPort port_;
  test_support::ScriptedFileChooser files_;   // the console's file dialogs
  test_support::ScriptedConfirmBox confirm_;  // its yes/no questions
  std::optional<QString> note_ = QString();   // the answer to the note of a gain set
  std::unique_ptr<station::Station> station_;
  int led_flashes_ = 0;
  QStringList log_;
  double now_ = 100.0;
  std::unique_ptr<FlyPID> window_;
};

}  // namespace tarvel::console
