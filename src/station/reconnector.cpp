#include "station/reconnector.h"

#include <utility>
#include <vector>

#include "platform/device_list.h"
#include "platform/serial_port.h"
#include "station/link_session.h"

namespace tarvel::station {
namespace {

std::vector<DeviceId> Ids(const std::vector<platform::SerialDevice>& devices) {
  std::vector<DeviceId> ids;
  ids.reserve(devices.size());
  for (const platform::SerialDevice& d : devices) {
    ids.push_back({d.path.toStdString(), d.has_usb_ids, d.vendor_id, d.product_id,
                   d.serial_number.toStdString()});
  }
  return ids;
}

}  // namespace

Reconnector::Reconnector(LinkSession& session, platform::DeviceList* devices, PathCheck exists,
                         QObject* parent)
    : QObject(parent),
      poll_timer(static_cast<int>(ReconnectPlan::kPollMs)),
      session_(session),
      devices_(devices),
      exists_(exists ? std::move(exists) : PathCheck(platform::DeviceExists)) {
  connect(&session_, &LinkSession::deviceLost, this, &Reconnector::OnDeviceLost);
  connect(&session_, &LinkSession::portClosed, this, &Reconnector::OnPortClosed);
  connect(&poll_timer, &platform::Timer::tick, this, &Reconnector::Poll);
}

void Reconnector::RememberDevice() {
  End();
  platform::SerialPort& port = session_.port();
  if (!devices_ || !port.IsOpen()) return;
  const std::string path = port.port().SystemName();
  // The simulated board is in no list; it is "that port, openable again".
  known_ = port.port().is_sim() ? IdentifyDevice(path, {})
                                : IdentifyDevice(path, Ids(devices_->Devices()));
}

bool Reconnector::StopWaiting() {
  if (!waiting()) return false;
  End();
  emit waitingStopped();
  return true;
}

void Reconnector::OnDeviceLost() {
  losing_ = devices_ != nullptr && known_.has_value();
}

void Reconnector::OnPortClosed() {
  if (std::exchange(losing_, false)) {
    plan_.emplace();
    waiting_port_ = session_.port().port();
    waiting_settings_ = session_.port().line_settings().Text();
    poll_timer.SetEnabled(true);
    poll_timer.SetInterval(static_cast<int>(ReconnectPlan::kPollMs));
    emit waitingStarted();
    return;
  }
  // Closed on purpose: the device of that connection is nobody's business any more.
  known_.reset();
  StopWaiting();
}

void Reconnector::End() {
  plan_.reset();
  poll_timer.SetEnabled(false);
}

Sighting Reconnector::Look() const {
  if (known_->listed) return FindDevice(*known_, Ids(devices_->Devices()));
  const bool present = session_.port().port().is_sim() || exists_(known_->id.path);
  return UnlistedSighting(*known_, present);
}

std::int64_t Reconnector::NowMs() const {
  return session_.Now() / 1'000'000;
}

void Reconnector::Poll() {
  if (!waiting()) {
    poll_timer.SetEnabled(false);
    return;
  }
  platform::SerialPort& port = session_.port();
  if (port.IsOpen()) {  // opened by someone else meanwhile: nothing left to wait for
    End();
    return;
  }
  if (port.port() != waiting_port_ || port.line_settings().Text() != waiting_settings_) {
    StopWaiting();  // the user chose another port or other settings: theirs to open
    return;
  }
  const Sighting sighting = Look();
  const std::int64_t now = NowMs();
  const ReconnectPlan::Step step = plan_->Look(sighting, now);
  if (step.report_ambiguous) {
    QStringList paths;
    for (const std::string& p : sighting.paths)
      paths << QString::fromStdString(p);
    emit ambiguousDevices(paths);
  }
  std::int64_t next = step.next_look_ms;
  if (step.open) {
    const bool moved = step.path != known_->id.path;
    // A number where the system's name for that number is this path ("COM5", "/dev/ttyS4"), so
    // the settings file keeps the form it understands.
    if (moved) port.SetPort(serial::PortName::FromSystemName(step.path));
    port.Open();
    if (port.IsOpen()) {
      known_->id.path = step.path;
      End();
      session_.port_open_requested = true;
      emit reconnected(QString::fromStdString(port.port().DisplayName()));
      return;
    }
    if (moved) port.SetPort(waiting_port_);  // the user's port stays until one really opens
    next = plan_->OpenFailed(now);
  }
  poll_timer.SetInterval(static_cast<int>(next));
}

}  // namespace tarvel::station
