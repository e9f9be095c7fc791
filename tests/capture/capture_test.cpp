// Raw captures: writing and reading them back, damaged files, and the ten-minute history.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    ASSERT_TRUE(writer.Open(file_, {"57600,e,8,1", "/dev/ttyUSB0", 1'700'000'000 * kSecond},
                            nullptr));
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
  const std::size_t all = ReadAll(reference).size();
  reference.Close();
  const std::size_t index_at = whole.size() - kFooterSize - 9 - 5 * 16;
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t records;  // readable
  };
  std::string bad_index = whole;
  bad_index[index_at + 9 + 16 + 8] ^= 0x40;  // an offset in the index
  std::string long_record = whole.substr(0, index_at);
  long_record[long_record.size() - 29 - 1] = '\x7f';  // last record's length: far past the end
  const Case cases[] = {
      {"no index (not closed)", whole.substr(0, index_at), all},
      {"cut inside the last record", whole.substr(0, index_at - 3), all - 1},
      {"damaged index", bad_index, all},
      {"a length past the end", long_record, all - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replace(c.bytes);
    Reader reader;
    ASSERT_TRUE(reader.Open(file_, nullptr));
    EXPECT_TRUE(reader.index_rebuilt());
    EXPECT_EQ(ReadAll(reader).size(), c.records);
    EXPECT_FALSE(reader.index().empty());
  }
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

TEST_F(CaptureTest, FilesThatAreNoCapturesAreRefusedWithAReason) {
  for (const std::string& bytes : {std::string(), std::string("A5 5A not a capture"),
                                   std::string(kMagic) + "\x01"}) {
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
