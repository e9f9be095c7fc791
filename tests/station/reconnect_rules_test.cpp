// Which present device is the lost one, and the timing of the reopen: settling, polling and
// the back-off of failed opens.

#include <gtest/gtest.h>

#include <vector>

#include "station/reconnect_rules.h"

namespace tarvel::station {
namespace {

using Kind = Sighting::Kind;

// Builds a device the list reports with USB ids. Leaving `serial` empty models an adapter without
// a serial number, which the cases below match by path and ids only.
DeviceId Usb(std::string path, std::uint16_t vid, std::uint16_t pid, std::string serial = {}) {
  return {std::move(path), true, vid, pid, std::move(serial)};
}
// A built-in port has no USB ids, so vendor and product stay zero and the serial number stays
// empty. The cases below show it is found again only as a non-USB device on its own path.
DeviceId Builtin(std::string path) {
  return {std::move(path), false, 0, 0, {}};
}

// A path present in the list keeps the list's full identity, serial number and ids included. A
// path the list lacks is remembered as unlisted, with only its path and no USB ids, so it can
// later be looked for by existence alone.
TEST(ReconnectRulesTest, IdentifyRemembersTheListedEntryOrOnlyThePath) {
  const std::vector<DeviceId> present = {Builtin("/dev/ttyS0"),
                                         Usb("/dev/ttyUSB0", 0x10c4, 0xea60, "A1")};
  const KnownDevice usb = IdentifyDevice("/dev/ttyUSB0", present);
  EXPECT_TRUE(usb.listed);
  EXPECT_EQ(usb.id.serial_number, "A1");
  EXPECT_EQ(usb.id.vendor_id, 0x10c4);
  const KnownDevice link = IdentifyDevice("/tmp/board", present);
  EXPECT_FALSE(link.listed);
  EXPECT_EQ(link.id.path, "/tmp/board");
  EXPECT_FALSE(link.id.has_usb_ids);
}

TEST(ReconnectRulesTest, FindsTheSameDeviceAndNothingElse) {
  const DeviceId with_serial = Usb("/dev/ttyUSB0", 0x0403, 0x6001, "FT123");
  const DeviceId serial_less = Usb("/dev/ttyUSB0", 0x1a86, 0x7523);
  const DeviceId builtin = Builtin("/dev/ttyS1");
  struct Case {
    const char* what;
    DeviceId known;
    std::vector<DeviceId> present;
    Sighting expected;
  };
  // A serial number is followed to any path, but only with the same vendor and product. Without a
  // serial number, a single match counts only on the old path. Two matches of either kind give
  // kAmbiguous with the paths in list order (ttyUSB1 before ttyUSB0), even when one of them sits
  // on the old path.
  const Case cases[] = {
      {"serial number, same path",
       with_serial,
       {Builtin("/dev/ttyS0"), with_serial},
       {Kind::kFound, {"/dev/ttyUSB0"}}},
      {"serial number, moved",
       with_serial,
       {Usb("/dev/ttyUSB1", 0x0403, 0x6001, "FT123")},
       {Kind::kFound, {"/dev/ttyUSB1"}}},
      {"serial number, another one on the old path",
       with_serial,
       {Usb("/dev/ttyUSB0", 0x0403, 0x6001, "FT999")},
       {}},
      {"another vendor on the old path",
       with_serial,
       {Usb("/dev/ttyUSB0", 0x10c4, 0x6001, "FT123")},
       {}},
      {"another product on the old path", serial_less, {Usb("/dev/ttyUSB0", 0x1a86, 0x5523)}, {}},
      {"two with the same serial number",
       with_serial,
       {Usb("/dev/ttyUSB0", 0x0403, 0x6001, "FT123"), Usb("/dev/ttyUSB1", 0x0403, 0x6001, "FT123")},
       {Kind::kAmbiguous, {"/dev/ttyUSB0", "/dev/ttyUSB1"}}},
      {"no serial number, same path", serial_less, {serial_less}, {Kind::kFound, {"/dev/ttyUSB0"}}},
      {"no serial number, moved", serial_less, {Usb("/dev/ttyUSB2", 0x1a86, 0x7523)}, {}},
      {"no serial number, a numbered one on the old path",
       serial_less,
       {Usb("/dev/ttyUSB0", 0x1a86, 0x7523, "X")},
       {}},
      {"two identical adapters without serial number",
       serial_less,
       {Usb("/dev/ttyUSB1", 0x1a86, 0x7523), Usb("/dev/ttyUSB0", 0x1a86, 0x7523)},
       {Kind::kAmbiguous, {"/dev/ttyUSB1", "/dev/ttyUSB0"}}},
      {"built-in port back", builtin, {builtin}, {Kind::kFound, {"/dev/ttyS1"}}},
      {"a USB adapter on a built-in port's path", builtin, {Usb("/dev/ttyS1", 1, 2)}, {}},
      {"nothing present", with_serial, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The known device is passed as listed. An expected value of `{}` is the default Sighting,
    // meaning nothing found.
    EXPECT_EQ(FindDevice({c.known, true}, c.present), c.expected);
  }
}

// For an unlisted path only its existence decides: it is found under that same path, or the result
// is the empty sighting.
TEST(ReconnectRulesTest, AnUnlistedPathIsThereWhenItExists) {
  const KnownDevice link{Builtin("/tmp/board"), false};
  EXPECT_EQ(UnlistedSighting(link, true), (Sighting{Kind::kFound, {"/tmp/board"}}));
  EXPECT_EQ(UnlistedSighting(link, false), Sighting{});
}

const Sighting kThere{Kind::kFound, {"/dev/ttyUSB1"}};
// Default-constructed, so it is the same value FindDevice returns when nothing matches.
const Sighting kGone{};
const Sighting kTwo{Kind::kAmbiguous, {"/dev/ttyUSB0", "/dev/ttyUSB1"}};

// The device is seen first at 500 and opens at 800, so it must be seen for 300 ms without a break.
// At 750 only 50 ms of settling remain, so the next look is asked for in 50 ms instead of a full
// poll. That brings the open forward from 1000 to 800.
TEST(ReconnectPlanTest, OpensOnceTheDeviceHasBeenThereLongEnough) {
  struct Look {
    std::int64_t at_ms;
    Sighting sighting;
    bool open;
    std::int64_t next_ms;
  };
  const std::vector<Look> looks = {
      {250, kGone, false, 250},
      {500, kThere, false, 250},  // first seen
      {750, kThere, false, 50},   // looked at again just when it has settled
      {800, kThere, true, 250},
  };
  ReconnectPlan plan;
  for (const Look& l : looks) {
    SCOPED_TRACE(l.at_ms);
    const ReconnectPlan::Step step = plan.Look(l.sighting, l.at_ms);
    EXPECT_EQ(step.open, l.open);
    EXPECT_EQ(step.next_look_ms, l.next_ms);
    if (l.open) {
      EXPECT_EQ(step.path, "/dev/ttyUSB1");
    }
  }
}

// The gone look at 250 resets the settling, so the sighting at 500 starts it again. The new path
// at 750 counts as a fresh sighting, so 750 + 300 = 1050 is the first look that opens, and 1000 is
// too early.
TEST(ReconnectPlanTest, ABreakOrAMoveStartsTheSettlingAgain) {
  ReconnectPlan plan;
  EXPECT_FALSE(plan.Look(kThere, 0).open);
  EXPECT_FALSE(plan.Look(kGone, 250).open);
  EXPECT_FALSE(plan.Look(kThere, 500).open);
  EXPECT_FALSE(plan.Look({Kind::kFound, {"/dev/ttyUSB2"}}, 750).open);  // moved
  EXPECT_FALSE(plan.Look({Kind::kFound, {"/dev/ttyUSB2"}}, 1000).open);
  EXPECT_TRUE(plan.Look({Kind::kFound, {"/dev/ttyUSB2"}}, 1050).open);
}

// Only the first kTwo of a run of looks reports ambiguity. The gone look ends that run, so the
// next kTwo reports again. No look opens, and every look keeps the plain poll interval.
TEST(ReconnectPlanTest, AmbiguityIsReportedOncePerSpellAndNeverOpened) {
  ReconnectPlan plan;
  const std::vector<std::pair<Sighting, bool>> looks = {
      {kTwo, true}, {kTwo, false}, {kTwo, false}, {kGone, false}, {kTwo, true}, {kTwo, false}};
  std::int64_t now = 0;
  for (const auto& [sighting, reported] : looks) {
    now += 250;
    const ReconnectPlan::Step step = plan.Look(sighting, now);
    EXPECT_EQ(step.report_ambiguous, reported) << now;
    EXPECT_FALSE(step.open);
    EXPECT_EQ(step.next_look_ms, ReconnectPlan::kPollMs);
  }
}

// The open comes at 300 after the sighting at 0, once the settling has passed. Each later wait
// doubles from 500 and stops at 5000.
TEST(ReconnectPlanTest, FailedOpensBackOffFromHalfASecondToFive) {
  ReconnectPlan plan;
  plan.Look(kThere, 0);
  std::int64_t now = 300;
  ASSERT_TRUE(plan.Look(kThere, now).open);
  // Each retry comes exactly when its back-off is over, looking every 250 ms meanwhile.
  const std::int64_t expected_waits[] = {500, 1000, 2000, 4000, 5000, 5000};
  for (std::int64_t wait : expected_waits) {
    SCOPED_TRACE(wait);
    const std::int64_t failed_at = now;
    // The return value is when to look next, not the back-off itself. It stays at most one poll,
    // so the device is still watched while the back-off runs.
    std::int64_t next = plan.OpenFailed(now);
    EXPECT_LE(next, ReconnectPlan::kPollMs);
    for (;;) {
      now += next;
      const ReconnectPlan::Step step = plan.Look(kThere, now);
      if (step.open) break;
      // No look may offer an open before the back-off since the failure has passed.
      ASSERT_LT(now - failed_at, wait);
      next = step.next_look_ms;
    }
    EXPECT_EQ(now - failed_at, wait);
  }
}

// Two failures at 300 raise the back-off to 1000 ms. The gone look at 550 puts it back to the
// first value. The return at 800 then opens at 1100, after the plain 300 ms settle.
TEST(ReconnectPlanTest, ADeviceThatLeavesAndReturnsStartsWithoutBackOff) {
  ReconnectPlan plan;
  plan.Look(kThere, 0);
  ASSERT_TRUE(plan.Look(kThere, 300).open);
  plan.OpenFailed(300);
  plan.OpenFailed(300);  // 1 s now
  plan.Look(kGone, 550);
  EXPECT_EQ(plan.backoff_ms(), ReconnectPlan::kFirstBackoffMs);
  plan.Look(kThere, 800);
  EXPECT_TRUE(plan.Look(kThere, 1100).open);
}

}  // namespace
}  // namespace tarvel::station
