// Raw captures: writing and reading them back, damaged files, and the ten-minute history.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "capture/capture_file.h"
#include "capture/history_ring.h"
#include "support/scratch_dir.h"

namespace tarvel::capture {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t kSecond = 1'000'000'000;

struct Written {
  Direction direction;
  std::int64_t time_ns;
  Bytes bytes;
};

class CaptureTest : public ::testing::Test {
 protected:
  test_support::ScratchDir scratch_{"tarvel_capture_"};
  std::filesystem::path file_ = scratch_.path() / "a.tcap";

  // Five seconds: a delivery every 250 ms, a command every second.
  std::vector<Written> Script() const {
    std::vector<Written> records;
    for (int i = 0; i < 20; ++i) {
      records.push_back({Direction::kReceived, i * kSecond / 4,
                         Bytes(static_cast<std::size_t>(10 + i), static_cast<std::uint8_t>(i))});
      if (i % 4 == 1) records.push_back({Direction::kSent, i * kSecond / 4 + 1, {0xA5, 0x5A}});
    }
    return records;
  }
  void WriteScript() {
    Writer writer;
    ASSERT_TRUE(
        writer.Open(file_, {"57600,e,8,1", "/dev/ttyUSB0", 1'700'000'000 * kSecond}, nullptr));
    for (const Written& r : Script())
      writer.Append(r.direction, r.time_ns, r.bytes);
    ASSERT_TRUE(writer.Close());
  }
  std::vector<Record> ReadAll(Reader& reader) {
    std::vector<Record> records;
    for (Record r; reader.Next(&r);)
      records.push_back(r);
    return records;
  }
  std::string Contents() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Replace(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
};

TEST_F(CaptureTest, WhatIsWrittenReadsBackWithItsIndex) {
  WriteScript();
  Reader reader;
  ASSERT_TRUE(reader.Open(file_, nullptr));
  EXPECT_EQ(reader.header().line_settings, "57600,e,8,1");
  EXPECT_EQ(reader.header().port_name, "/dev/ttyUSB0");
  EXPECT_EQ(reader.header().start_utc_ns, 1'700'000'000 * kSecond);
  EXPECT_FALSE(reader.index_rebuilt());
  EXPECT_EQ(reader.index().size(), 5u);  // one entry a second
  EXPECT_EQ(reader.duration_ns(), 19 * kSecond / 4);
  const std::vector<Record> records = ReadAll(reader);
  const std::vector<Written> script = Script();
  ASSERT_EQ(records.size(), script.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].direction, script[i].direction) << i;
    EXPECT_EQ(records[i].time_ns, script[i].time_ns) << i;
    EXPECT_EQ(records[i].bytes, script[i].bytes) << i;
  }
  reader.SeekTime(2 * kSecond + kSecond / 2);
  Record r;
  ASSERT_TRUE(reader.Next(&r));
  EXPECT_EQ(r.time_ns, 2 * kSecond);  // the index point at or before the time asked for
  reader.SeekTime(-5);
  ASSERT_TRUE(reader.Next(&r));
  EXPECT_EQ(r.time_ns, 0);
}

TEST_F(CaptureTest, DamagedFilesReadAsFarAsTheyAreWhole) {
  WriteScript();
  const std::string whole = Contents();
  Reader reference;
  ASSERT_TRUE(reference.Open(file_, nullptr));
  const std::vector<Record> all = ReadAll(reference);
  reference.Close();
  const std::size_t index_at = whole.size() - kFooterSize - 9 - 5 * 16;
  const auto put_le = [](std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
      bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t records;  // readable
    bool ends_early;
  };
  std::string bad_index = whole;
  bad_index[index_at + 9 + 16 + 8] ^= 0x40;  // an offset in the index
  std::string long_record = whole.substr(0, index_at);
  long_record[long_record.size() - 29 - 1] = '\x7f';  // last record's length: far past the end
  // Record 6 (1.25 s), before the last index point, says it runs past the end of the file;
  // the index itself is whole and every entry still points at a record of its time.
  std::string long_inside = whole;
  put_le(long_inside, all[6].offset + 9, 100'000, 4);
  std::string bad_kind = whole;
  bad_kind[all[6].offset] = 'Q';
  // The entry of second 2 moved on to the next record (2.25 s), with that record's time: a
  // record of its time, but not the first of its second.
  std::string moved_entry = whole;
  ASSERT_EQ(all[11].time_ns, 2 * kSecond + kSecond / 4);
  put_le(moved_entry, index_at + 9 + 2 * 16, static_cast<std::uint64_t>(all[11].time_ns), 8);
  put_le(moved_entry, index_at + 9 + 2 * 16 + 8, all[11].offset, 8);
  const Case cases[] = {
      {"no index (not closed)", whole.substr(0, index_at), all.size(), false},
      {"cut inside the last record", whole.substr(0, index_at - 3), all.size() - 1, true},
      {"damaged index", bad_index, all.size(), false},
      {"a length past the end", long_record, all.size() - 1, true},
      {"a length past the end before the last index point", long_inside, 6, true},
      {"an unknown direction before the last index point", bad_kind, 6, true},
      {"an index entry not at the first record of its second", moved_entry, all.size(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replace(c.bytes);
    Reader reader;
    ASSERT_TRUE(reader.Open(file_, nullptr));
    EXPECT_TRUE(reader.index_rebuilt());
    EXPECT_EQ(reader.ends_early(), c.ends_early);
    const std::vector<Record> records = ReadAll(reader);
    ASSERT_EQ(records.size(), c.records);
    const Record& last = records.back();
    EXPECT_EQ(reader.records_end(), last.offset + kRecordHeaderSize + last.bytes.size());
    EXPECT_EQ(reader.duration_ns(), last.time_ns);
    // The index points only at records that read, the first of each second.
    ASSERT_FALSE(reader.index().empty());
    for (const auto& [time, offset] : reader.index()) {
      const auto found = std::find_if(records.begin(), records.end(),
                                      [&](const Record& r) { return r.offset == offset; });
      ASSERT_NE(found, records.end());
      EXPECT_EQ(found->time_ns, time);
      EXPECT_TRUE(found == records.begin() || std::prev(found)->time_ns / kSecond < time / kSecond);
    }
  }
  Replace(whole);
  Reader reader;
  ASSERT_TRUE(reader.Open(file_, nullptr));
  EXPECT_FALSE(reader.index_rebuilt());
  EXPECT_FALSE(reader.ends_early());
  EXPECT_EQ(reader.records_end(), index_at);
}

// The loop selected at time 0 is an optional field at the header's end: written only when
// known and in range, so a file without it is as before, and H moves past it, so a reader that
// does not know it (it reads the fields it knows, then goes to H) still finds the records.
TEST_F(CaptureTest, TheSelectedLoopIsAnOptionalFieldTheRecordsFollow) {
  const std::size_t plain = EncodeHeader({"115200,n,8,1", "SIM", 0}).size();
  const struct {
    std::optional<int> written;
    std::size_t extra;  // header bytes past the fields before the loop
    std::optional<int> read;
  } kCases[] = {
      {std::nullopt, 0, std::nullopt},
      {1, 1, 1},
      {4, 1, 4},
      {0, 0, std::nullopt},
      {5, 0, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.written.value_or(-1));
    std::string bytes = EncodeHeader({"115200,n,8,1", "SIM", 0, c.written});
    ASSERT_EQ(bytes.size(), plain + c.extra);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[10]) | static_cast<std::uint8_t>(bytes[11]) << 8,
              bytes.size());  // H
    AppendRecord(bytes, Direction::kSent, 7, Bytes{0xD7});
    Replace(bytes);
    Reader reader;
    ASSERT_TRUE(reader.Open(file_, nullptr));
    EXPECT_EQ(reader.header().selected_loop, c.read);
    EXPECT_EQ(reader.header().port_name, "SIM");
    const auto records = ReadAll(reader);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].bytes, Bytes{0xD7});
  }
  // A value a later writer might give, or damage, reads as not known; the header still reads.
  std::string bytes = EncodeHeader({"115200,n,8,1", "SIM", 0, 2});
  bytes[plain] = 9;
  Replace(bytes);
  Reader reader;
  ASSERT_TRUE(reader.Open(file_, nullptr));
  EXPECT_EQ(reader.header().selected_loop, std::nullopt);
}

TEST_F(CaptureTest, TimesGoingBackwardsReadAsTheTimeBefore) {
  std::string bytes = EncodeHeader({});
  AppendRecord(bytes, Direction::kReceived, 5 * kSecond, Bytes{1});
  AppendRecord(bytes, Direction::kReceived, 2 * kSecond, Bytes{2});
  AppendRecord(bytes, Direction::kReceived, 6 * kSecond, Bytes{3});
  Replace(bytes);
  Reader reader;
  ASSERT_TRUE(reader.Open(file_, nullptr));
  const auto records = ReadAll(reader);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].time_ns, 5 * kSecond);
  EXPECT_EQ(records[2].time_ns, 6 * kSecond);
}

// Damaged times read by one rule (record_times.h), whoever reads: one bad time costs nothing,
// a new base two records agree on is taken, and the first damage is told.
TEST_F(CaptureTest, DamagedTimesReadByOneRule) {
  constexpr std::int64_t kDay = 86'400 * kSecond;
  const struct {
    const char* name;
    std::vector<std::int64_t> file, read;
    std::optional<std::int64_t> damaged_at;
  } kCases[] = {
      {"whole", {1, 2, kDay + 2}, {1, 2, kDay + 2}, std::nullopt},
      {"one time back", {5, 2, 6}, {5, 5, 6}, 5},
      {"one time ahead", {1, 3 * kDay, 2, 3}, {1, 1, 2, 3}, 1},
      {"far ahead first", {std::int64_t{1} << 62, 1, 2}, {0, 1, 2}, 0},
      {"the clock set back", {5, 6, 1, 2}, {5, 6, 6, 7}, 6},
      {"two days with nothing", {1, 2 * kDay, 2 * kDay + 4}, {1, 1, 5}, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string bytes = EncodeHeader({});
    for (const std::int64_t time : c.file)
      AppendRecord(bytes, Direction::kReceived, time, Bytes{1});
    Replace(bytes);
    Reader reader;
    ASSERT_TRUE(reader.Open(file_, nullptr));
    std::vector<std::int64_t> read;
    for (const Record& r : ReadAll(reader))
      read.push_back(r.time_ns);
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(reader.duration_ns(), c.read.back());
    EXPECT_EQ(reader.times_damaged_at(), c.damaged_at);
  }
}

TEST_F(CaptureTest, FilesThatAreNoCapturesAreRefusedWithAReason) {
  for (const std::string& bytes :
       {std::string(), std::string("A5 5A not a capture"), std::string(kMagic) + "\x01"}) {
    Replace(bytes);
    Reader reader;
    std::string why;
    EXPECT_FALSE(reader.Open(file_, &why));
    EXPECT_FALSE(why.empty());
  }
  Reader reader;
  std::string why;
  EXPECT_FALSE(reader.Open(scratch_.path() / "missing.tcap", &why));
  EXPECT_FALSE(why.empty());
}

TEST_F(CaptureTest, AFailedOpenLeavesNothingOpenAndSaysWhy) {
  for (const std::filesystem::path& path :
       {std::filesystem::path("/dev/full"), scratch_.path() / "missing" / "a.tcap"}) {
    SCOPED_TRACE(path.string());
    Writer writer;
    std::string why;
    EXPECT_FALSE(writer.Open(path, {}, &why));
    EXPECT_FALSE(writer.is_open());
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(writer.error(), why);
    writer.Append(Direction::kReceived, 0, Bytes{1});
    EXPECT_FALSE(writer.Close());  // nothing was open; the failure stands
  }
}

TEST(HistoryRingTest, KeepsExactlyTheLastTenMinutes) {
  HistoryRing ring(HistoryRing::CapacityFor(11'520, 100));
  const Bytes delivery(115, 0x55);
  // 15 minutes of a full 115,200-baud line in 10 ms deliveries.
  for (std::int64_t t = 0; t <= 900 * kSecond; t += kSecond / 100)
    ring.Add(Direction::kReceived, t, delivery);
  EXPECT_EQ(ring.oldest_ns(), 300 * kSecond);
  EXPECT_EQ(ring.records(), 60'001u);
  EXPECT_LE(ring.used_bytes(), ring.capacity_bytes());
  EXPECT_LT(ring.capacity_bytes(), 8'000'000u);  // about 7 MB at 115,200 baud
  ring.Expire(1000 * kSecond);
  EXPECT_EQ(ring.oldest_ns(), 400 * kSecond);
}

TEST(HistoryRingTest, NeverGrowsPastItsBoundAndSavesAsACapture) {
  HistoryRing ring(1000);
  for (int i = 0; i < 100; ++i)
    ring.Add(i % 2 ? Direction::kSent : Direction::kReceived, i * kSecond, Bytes(40, i));
  EXPECT_LE(ring.used_bytes(), 1000u);
  EXPECT_EQ(ring.records(), 1000u / (kRecordHeaderSize + 40));
  ring.Add(Direction::kReceived, 100 * kSecond, Bytes(5000, 7));  // larger than the ring
  EXPECT_EQ(ring.records(), 1u);

  // Resized, the ring keeps its records in order: all of them when it grows, the newest
  // that fit when it shrinks.
  HistoryRing ring2(200);
  for (int i = 0; i < 10; ++i)  // 7 records of 27 bytes fit; the ring has wrapped
    ring2.Add(Direction::kReceived, i * kSecond, Bytes(14, static_cast<std::uint8_t>(i)));
  ASSERT_EQ(ring2.records(), 7u);
  const std::string before = ring2.Encoded(0);
  ring2.Resize(1000);
  EXPECT_EQ(ring2.capacity_bytes(), 1000u);
  EXPECT_EQ(ring2.Encoded(0), before);
  ring2.Add(Direction::kSent, 10 * kSecond, Bytes(14, 10));
  EXPECT_EQ(ring2.records(), 8u);
  ring2.Resize(3 * 27);
  std::string newest = before.substr(5 * 27);  // seconds 8 and 9
  AppendRecord(newest, Direction::kSent, 10 * kSecond, Bytes(14, 10));
  EXPECT_EQ(ring2.records(), 3u);
  EXPECT_EQ(ring2.oldest_ns(), 8 * kSecond);
  EXPECT_EQ(ring2.Encoded(0), newest);

  test_support::ScratchDir dir("tarvel_history_");
  const auto file = dir.path() / "h.tcap";
  HistoryRing small(10'000);
  for (int i = 0; i < 5; ++i)
    small.Add(Direction::kReceived, (100 + i) * kSecond, Bytes{static_cast<std::uint8_t>(i)});
  Writer writer;
  ASSERT_TRUE(writer.Open(file, {}, nullptr));
  writer.AppendEncoded(small.Encoded(small.oldest_ns()));
  ASSERT_TRUE(writer.Close());
  Reader reader;
  ASSERT_TRUE(reader.Open(file, nullptr));
  EXPECT_FALSE(reader.index_rebuilt());
  Record r;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(reader.Next(&r));
    EXPECT_EQ(r.time_ns, i * kSecond);
    EXPECT_EQ(r.bytes, Bytes{static_cast<std::uint8_t>(i)});
  }
  EXPECT_FALSE(reader.Next(&r));
}

}  // namespace
}  // namespace tarvel::capture
