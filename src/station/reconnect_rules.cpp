#include "station/reconnect_rules.h"

#include <algorithm>

namespace tarvel::station {
namespace {

bool SameUsbIds(const DeviceId& a, const DeviceId& b) {
  return a.has_usb_ids && b.has_usb_ids && a.vendor_id == b.vendor_id &&
         a.product_id == b.product_id;
}

// Whether `candidate` could be the device `known` stands for, before the path is considered.
bool MayBe(const DeviceId& known, const DeviceId& candidate) {
  if (!known.has_usb_ids) return !candidate.has_usb_ids && candidate.path == known.path;
  return SameUsbIds(known, candidate) && candidate.serial_number == known.serial_number;
}

}  // namespace

KnownDevice IdentifyDevice(const std::string& path, std::span<const DeviceId> present) {
  for (const DeviceId& d : present) {
    if (d.path == path) return {d, true};
  }
  return {DeviceId{path, false, 0, 0, {}}, false};
}

Sighting FindDevice(const KnownDevice& known, std::span<const DeviceId> present) {
  Sighting s;
  for (const DeviceId& d : present) {
    if (MayBe(known.id, d)) s.paths.push_back(d.path);
  }
  if (s.paths.empty()) return s;
  if (s.paths.size() > 1) {
    s.kind = Sighting::Kind::kAmbiguous;
    return s;
  }
  // Without a serial number only the path tells this adapter from another of its make: found
  // elsewhere, it may be a different one (and on the old path, nothing says otherwise).
  const bool path_matters = !known.id.has_usb_ids || known.id.serial_number.empty();
  if (path_matters && s.paths[0] != known.id.path) {
    s.paths.clear();
    return s;
  }
  s.kind = Sighting::Kind::kFound;
  return s;
}

Sighting UnlistedSighting(const KnownDevice& known, bool path_exists) {
  if (!path_exists) return {};
  return {Sighting::Kind::kFound, {known.id.path}};
}

ReconnectPlan::Step ReconnectPlan::Look(const Sighting& sighting, std::int64_t now_ms) {
  Step step;
  if (sighting.kind != Sighting::Kind::kAmbiguous) ambiguity_reported_ = false;
  switch (sighting.kind) {
    case Sighting::Kind::kAbsent:
      // Gone again: a later return is a fresh start, without the back-off of this one.
      seen_path_.clear();
      retry_at_ms_ = 0;
      backoff_ms_ = kFirstBackoffMs;
      return step;
    case Sighting::Kind::kAmbiguous:
      seen_path_.clear();
      step.report_ambiguous = !ambiguity_reported_;
      ambiguity_reported_ = true;
      return step;
    case Sighting::Kind::kFound: break;
  }
  step.path = sighting.paths.front();
  if (seen_path_ != step.path) {  // it has just appeared, or moved
    seen_path_ = step.path;
    seen_since_ms_ = now_ms;
  }
  const std::int64_t ready_at = std::max(seen_since_ms_ + kSettleMs, retry_at_ms_);
  if (now_ms >= ready_at) {
    step.open = true;
  } else {
    // Looked at again exactly when it is due, so a settled device waits no extra poll.
    step.next_look_ms = std::min(kPollMs, ready_at - now_ms);
  }
  return step;
}

std::int64_t ReconnectPlan::OpenFailed(std::int64_t now_ms) {
  const std::int64_t wait = backoff_ms_;
  retry_at_ms_ = now_ms + wait;
  backoff_ms_ = std::min(backoff_ms_ * 2, kMaxBackoffMs);
  return std::min(kPollMs, wait);
}

}  // namespace tarvel::station
