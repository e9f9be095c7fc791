#pragma once
// The rules of the automatic reconnect, without Qt and without a clock of their own: which of
// the devices present is the one the station lost, and when to try opening it again.
//
// The same device:
//  - with a USB serial number: the same vendor id, product id and serial number, whatever path
//    the system gave it this time (it may come back as /dev/ttyUSB1);
//  - with USB ids but no serial number: the same vendor and product id on the same path;
//  - listed without USB ids (a built-in port): the same path, still without USB ids;
//  - a path the device list did not report when it was opened (a symbolic link, a
//    pseudo-terminal, the simulated board): that path, once it can be opened again.
// Two or more present devices that all fit are never chosen: nothing tells which one was ours.
//
// Timing (ReconnectPlan): a device must have been seen for kSettleMs in a row before it is
// opened (a freshly plugged adapter needs a moment before it accepts an open); the list is
// looked at every kPollMs; failed opens wait kFirstBackoffMs, doubling up to kMaxBackoffMs.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvel::station {

// One entry of the system's device list, as far as telling devices apart goes.
struct DeviceId {
  std::string path;
  bool has_usb_ids = false;
  std::uint16_t vendor_id = 0, product_id = 0;
  std::string serial_number;  // empty: the device has none
};

// The device the station had open, remembered when it was opened.
struct KnownDevice {
  DeviceId id;          // id.path: where it was opened (also when unlisted)
  bool listed = false;  // the device list reported id.path at the time
};

// Remembers the device opened at `path`, given the devices present at that moment.
KnownDevice IdentifyDevice(const std::string& path, std::span<const DeviceId> present);

// Where the known device is now.
struct Sighting {
  enum class Kind {
    kAbsent,     // not present, or only devices that are not it
    kFound,      // present at paths[0]
    kAmbiguous,  // paths holds every device it could be, in list order
  };
  Kind kind = Kind::kAbsent;
  std::vector<std::string> paths;

  friend bool operator==(const Sighting&, const Sighting&) = default;
};

// Looks for a listed device in `present`. For an unlisted one the list says nothing: its
// sighting is kFound at its own path when that path exists (UnlistedSighting).
Sighting FindDevice(const KnownDevice& known, std::span<const DeviceId> present);
Sighting UnlistedSighting(const KnownDevice& known, bool path_exists);

// The waiting after a loss, in milliseconds on any monotonic scale.
class ReconnectPlan {
 public:
  static constexpr std::int64_t kPollMs = 250;
  static constexpr std::int64_t kSettleMs = 300;
  static constexpr std::int64_t kFirstBackoffMs = 500;
  static constexpr std::int64_t kMaxBackoffMs = 5000;

  struct Step {
    bool open = false;                    // try opening `path` now
    std::string path;                     // where the device is
    bool report_ambiguous = false;        // the first look that found several candidates
    std::int64_t next_look_ms = kPollMs;  // when to look again, from now
  };

  // What to do about one look at the devices at `now_ms`.
  Step Look(const Sighting& sighting, std::int64_t now_ms);
  // The open that Look asked for failed at `now_ms`: the device is left alone for the back-off.
  // Returns how long until the next look.
  std::int64_t OpenFailed(std::int64_t now_ms);

  // How long the next failure will hold off the retry after it.
  std::int64_t backoff_ms() const { return backoff_ms_; }

 private:
  std::string seen_path_;           // where the device has been seen without a break
  std::int64_t seen_since_ms_ = 0;  // since when
  std::int64_t retry_at_ms_ = 0;    // no open before this (back-off)
  std::int64_t backoff_ms_ = kFirstBackoffMs;
  bool ambiguity_reported_ = false;  // said once per spell of ambiguity
};

}  // namespace tarvel::station
