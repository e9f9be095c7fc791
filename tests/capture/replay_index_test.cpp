// The long readings of a replay's loading, told as they go and stopped on request: the
// opening walk of a capture's records, and the index's one reading of the stream.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <random>

#include "capture/capture_file.h"
#include "capture/replay_index.h"
#include "support/scratch_dir.h"

namespace tarvel::capture {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t kMs = 1'000'000;
constexpr std::uint64_t kMiB = 1 << 20;

// About `megabytes` of stream with an attitude-like frame every delivery of `chunk` bytes (the
// index keeps frames), as a capture or as raw bytes; `cut` leaves the capture's last record
// half written and no index after it, as a crash does.
struct Stream {
  enum Kind { kCapture, kRaw } kind = kCapture;
  double megabytes = 3;
  std::size_t chunk = 900;
  bool cut = false;
};

Bytes Delivery(std::mt19937& random, std::size_t n) {
  Bytes bytes(n);
  for (auto& b : bytes)
    b = static_cast<std::uint8_t>(random() % 0xA5);  // never a header
  // A good frame of TYPE 0xA1 at the start: header, LEN, TYPE, 4 bytes, SUM, tail.
  const Bytes frame = {0xA5, 0x5A, 0x08, 0xA1, 1, 2, 3, 4, (0x08 + 0xA1 + 10) & 0xFF, 0xAA};
  std::copy(frame.begin(), frame.end(), bytes.begin());
  return bytes;
}

void Write(const std::filesystem::path& path, const Stream& s) {
  std::mt19937 random(9);
  const auto deliveries = static_cast<std::int64_t>(s.megabytes * kMiB / s.chunk);
  if (s.kind == Stream::kRaw) {
    std::ofstream out(path, std::ios::binary);
    for (std::int64_t i = 0; i < deliveries; ++i) {
      const Bytes bytes = Delivery(random, s.chunk);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    return;
  }
  if (!s.cut) {
    Writer writer;
    ASSERT_TRUE(writer.Open(path, {"115200,n,8,1", "SIM", 0}, nullptr));
    for (std::int64_t i = 0; i < deliveries; ++i)
      writer.Append(Direction::kReceived, i * 10 * kMs, Delivery(random, s.chunk));
    ASSERT_TRUE(writer.Close());
    return;
  }
  std::string file = EncodeHeader({"115200,n,8,1", "SIM", 0});
  for (std::int64_t i = 0; i < deliveries; ++i)
    AppendRecord(file, Direction::kReceived, i * 10 * kMs, Delivery(random, s.chunk));
  file.resize(file.size() - s.chunk / 2);
  std::ofstream(path, std::ios::binary) << file;
}

std::optional<serial::LineSettings> RawLine(const Stream& s) {
  if (s.kind == Stream::kCapture) return std::nullopt;
  return serial::LineSettings::FromText("115200,n,8,1");
}

// What Progress was told, answering false at call `stop_at` (counted from 0).
struct Told {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  std::optional<std::size_t> stop_at;
  Progress progress() {
    return [this](std::uint64_t done, std::uint64_t total) {
      calls.emplace_back(done, total);
      return !stop_at || calls.size() <= *stop_at;
    };
  }
};

// The told positions only grow, against one total, no further apart than a MiB and a record,
// and end with the whole.
void ExpectSteady(const Told& told, std::uint64_t total, std::size_t record) {
  ASSERT_GE(told.calls.size(), 2u);
  for (std::size_t i = 0; i < told.calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(told.calls[i].second, total);
    EXPECT_LE(told.calls[i].first, total);
    if (i == 0) continue;
    EXPECT_GE(told.calls[i].first, told.calls[i - 1].first);
    EXPECT_LE(told.calls[i].first - told.calls[i - 1].first, kMiB + record);
  }
  EXPECT_LE(told.calls.front().first, 64u);  // before any record was read
  EXPECT_EQ(told.calls.back().first, total);
}

TEST(ReplayIndexProgressTest, TellsTheReadingAsItGoesAndStopsWhenAsked) {
  test_support::ScratchDir scratch("tarvel_replay_index_");
  struct Case {
    const char* name;
    Stream stream;
    std::optional<std::size_t> stop_at;  // the call that answers "stop"
  };
  const Stream raw{Stream::kRaw, 3, 64};
  for (const Case& c :
       {Case{"capture", {}, std::nullopt},
        Case{"capture of small records", {Stream::kCapture, 2, 40}, std::nullopt},
        Case{"capture cut off", {Stream::kCapture, 3, 900, true}, std::nullopt},
        Case{"raw bytes", raw, std::nullopt}, Case{"capture stopped at once", {}, 0},
        Case{"capture stopped on the way", {}, 2}, Case{"capture stopped at the end", {}, 4},
        Case{"raw bytes stopped on the way", raw, 1}}) {
    SCOPED_TRACE(c.name);
    const auto file = scratch.path() / "stream";
    Write(file, c.stream);
    std::string error;
    const auto source = OpenReplaySource(file, RawLine(c.stream), &error);
    ASSERT_TRUE(source) << error;
    ReplayIndex expected;
    ASSERT_TRUE(expected.Build(*source));
    ASSERT_GT(expected.points().size(), 2u);
    ASSERT_FALSE(expected.Prelude(expected.points().size() - 1).empty());  // it has frames

    ReplayIndex index;
    Told told{{}, c.stop_at};
    const bool built = index.Build(*source, told.progress());
    if (!c.stop_at) {
      EXPECT_TRUE(built);
      ExpectSteady(told, source->size(), c.stream.chunk + kRecordHeaderSize);
      EXPECT_GE(told.calls.size(), source->size() / kMiB);
      // Told or not, the same index.
      EXPECT_EQ(index.points().size(), expected.points().size());
      EXPECT_EQ(index.duration_ns(), expected.duration_ns());
      EXPECT_EQ(index.Prelude(index.points().size() - 1),
                expected.Prelude(expected.points().size() - 1));
      continue;
    }
    EXPECT_FALSE(built);
    EXPECT_EQ(told.calls.size(), *c.stop_at + 1);  // nothing more is read once stopped
    EXPECT_TRUE(index.points().empty());
    EXPECT_EQ(index.duration_ns(), 0);
    // The source and the index are fit for a whole reading afterwards.
    ASSERT_TRUE(index.Build(*source));
    EXPECT_EQ(index.points().size(), expected.points().size());
    EXPECT_EQ(index.duration_ns(), expected.duration_ns());
  }
}

TEST(ReplayIndexProgressTest, ASourceEndsItsChunksAtItsSize) {
  test_support::ScratchDir scratch("tarvel_replay_index_");
  for (const Stream& s :
       {Stream{}, Stream{Stream::kCapture, 1, 900, true}, Stream{Stream::kRaw, 1, 64}}) {
    const auto file = scratch.path() / "stream";
    Write(file, s);
    const auto source = OpenReplaySource(file, RawLine(s), nullptr);
    ASSERT_TRUE(source);
    std::int64_t time = 0;
    std::uint64_t at = 0, end = 0;
    Bytes bytes;
    while (source->Next(&time, &at, &bytes))
      end = at + bytes.size() + (s.kind == Stream::kCapture ? kRecordHeaderSize : 0);
    EXPECT_EQ(source->size(), end);
    EXPECT_EQ(source->place().offset, end);
  }
}

TEST(ReaderProgressTest, TheOpeningWalkIsToldAndStops) {
  test_support::ScratchDir scratch("tarvel_reader_progress_");
  const auto file = scratch.path() / "a.tcap";
  Write(file, {Stream::kCapture, 3.5, 100});
  const std::uint64_t size = std::filesystem::file_size(file);
  struct Case {
    const char* name;
    std::optional<std::size_t> stop_at;
  };
  for (const Case& c : {Case{"whole", std::nullopt}, Case{"stopped at once", 0},
                        Case{"stopped on the way", 2}, Case{"stopped at the end", 4}}) {
    SCOPED_TRACE(c.name);
    Told told{{}, c.stop_at};
    Reader reader;
    std::string error;
    const bool opened = reader.Open(file, &error, told.progress());
    if (!c.stop_at) {
      ASSERT_TRUE(opened) << error;
      // The records end where the file's index begins.
      ExpectSteady(told, reader.records_limit(), 100 + kRecordHeaderSize);
      EXPECT_LT(reader.records_limit(), size);
      EXPECT_FALSE(reader.index_rebuilt());
      Record first;
      EXPECT_TRUE(reader.Next(&first));
      continue;
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, kStopped);
    EXPECT_EQ(told.calls.size(), *c.stop_at + 1);
    Record record;
    EXPECT_FALSE(reader.Next(&record));  // nothing half open
  }
}

}  // namespace
}  // namespace tarvel::capture
