// libFuzzer target of the capture file reader (src/capture): the header, the records, and the
// index with its footer, or the scan that rebuilds it; and of the replay's index of a stream
// (capture/replay_index.h), over the input as a capture and as raw bytes.
//
// Input: the bytes of a capture file. They are put in a MemoryFile (an in-memory file on Linux,
// a temporary file on Windows), so the reader runs its real file code on them.
//
// Besides the sanitizers' checks, the target aborts when
// - a pass with Next gives records that do not lie one after another inside the file, a
//   direction other than R or S, more bytes than a record may hold, or times that fall,
// - the index is anything but the first record of every second of that pass (whether the
//   file's own index was taken or rebuilt), the duration is not the last record's time, or
//   where the records end is not where the pass ended,
// - SeekTime lands anywhere but at an index point (or the first record), or the records from
//   there (with their times) differ from those of the pass,
// - going back to a place (Reader::place) does not read on as the pass did, or
// - the records written again with the Writer do not read back the same, with a whole index,
// - the replay index's points are not in stream order from time 0, a source seeked to a point
//   does not read on from the point's chunk, or the frame ends found from a point (after its
//   frame in progress) are not those found from the start, or the point's last frame end is
//   not the last one before it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_file.h"
#include "capture/replay_index.h"
#include "memory_file.h"

namespace {

using namespace tarvel::capture;

void Check(bool ok) {
  if (!ok) std::abort();
}

using tarvel::fuzz::MemoryFile;

std::vector<Record> ReadAll(Reader& reader) {
  std::vector<Record> records;
  Record record;
  while (reader.Next(&record))
    records.push_back(record);
  return records;
}

bool Same(const Record& a, const Record& b) {
  return a.direction == b.direction && a.offset == b.offset && a.bytes == b.bytes;
}

// The records from `offset` on, read after a seek, against the pass: the same records.
void CheckFrom(Reader& reader, std::size_t size, const std::vector<Record>& pass,
               const std::map<std::uint64_t, std::size_t>& at, std::uint64_t offset) {
  const auto found = at.find(offset);
  Record record;
  if (found == at.end()) {
    // No record there (an empty pass): seeking must still give whole records of the file.
    if (reader.Next(&record)) {
      Check(offset == 0 || record.offset == offset);
      Check(record.offset + kRecordHeaderSize + record.bytes.size() <= size);
    }
    return;
  }
  // A few records are enough: the pass has already checked the rest of the file.
  std::int64_t last = -1;
  for (std::size_t i = found->second; i < pass.size() && i < found->second + 8; ++i) {
    Check(reader.Next(&record));
    Check(Same(record, pass[i]) && record.time_ns == pass[i].time_ns);
    Check(record.time_ns >= last);
    last = record.time_ns;
  }
}

// The replay's index of the stream `path` holds (a capture, or with `raw_line` raw bytes).
void CheckReplayIndex(const std::filesystem::path& path,
                      const std::optional<tarvel::serial::LineSettings>& raw_line) {
  std::string error;
  const auto source = OpenReplaySource(path, raw_line, &error);
  if (!source) {
    Check(!error.empty());
    return;
  }
  ReplayIndex index;
  index.Build(*source);
  const auto& points = index.points();
  Check(!points.empty() && points.front().time == 0);
  for (std::size_t i = 1; i < points.size(); ++i)
    Check(points[i].chunk > points[i - 1].chunk && points[i].time >= points[i - 1].time);
  Check(index.duration_ns() >= points.back().time);
  constexpr StreamPosition kEnd{UINT64_MAX, 0};
  const std::vector<StreamPosition> all = index.FrameEndsFrom(*source, 0, kEnd);
  // A few points are enough: each is read to the end of the stream.
  for (std::size_t i = 1; i < points.size() && i < 16; ++i) {
    index.SeekSource(*source, i);
    std::int64_t time = 0;
    std::uint64_t at = 0;
    std::vector<std::uint8_t> bytes;
    Check(source->Next(&time, &at, &bytes) && at == points[i].chunk && time == points[i].time);
    const auto from = std::lower_bound(all.begin(), all.end(), StreamPosition{points[i].chunk, 0});
    Check(index.FrameEndsFrom(*source, i, kEnd) == std::vector<StreamPosition>(from, all.end()));
    Check(from == all.begin() ? !points[i].last_end : points[i].last_end == *std::prev(from));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile input("capture_fuzz");
  static MemoryFile again("capture_fuzz_again");
  const std::filesystem::path& path = input.Hold(data, size);

  const bool magic = IsCapture({data, size});
  CheckReplayIndex(path, tarvel::serial::LineSettings{});
  CheckReplayIndex(path, std::nullopt);
  Reader reader;
  std::string error;
  if (!reader.Open(path, &error)) {
    Check(!error.empty());
    return 0;
  }
  Check(magic);

  // One pass over every record.
  const std::vector<Record> pass = ReadAll(reader);
  std::map<std::uint64_t, std::size_t> at;  // record offset -> its place in the pass
  std::uint64_t end = 0;
  std::int64_t last = 0;
  for (std::size_t i = 0; i < pass.size(); ++i) {
    const Record& r = pass[i];
    Check(r.direction == Direction::kReceived || r.direction == Direction::kSent);
    Check(r.bytes.size() <= kMaxRecordBytes);
    Check(i == 0 || r.offset == end);
    end = r.offset + kRecordHeaderSize + r.bytes.size();
    Check(end <= size);
    Check(r.time_ns >= last);
    last = r.time_ns;
    at[r.offset] = i;
  }

  // The index: the first record of every second of the pass, with its time.
  const auto& index = reader.index();
  std::size_t point = 0;
  for (std::size_t i = 0; i < pass.size(); ++i) {
    if (i > 0 && pass[i].time_ns / 1'000'000'000 == pass[i - 1].time_ns / 1'000'000'000) continue;
    Check(point < index.size() && index[point].second == pass[i].offset &&
          index[point].first == pass[i].time_ns);
    ++point;
  }
  Check(point == index.size());
  Check(reader.duration_ns() == (pass.empty() ? 0 : pass.back().time_ns));
  Check(pass.empty() || reader.records_end() == end);
  Check(reader.records_end() <= reader.records_limit() && reader.records_limit() <= size);
  Check(reader.ends_early() == (reader.records_end() != reader.records_limit()));

  // Seeks by time: before the start, inside, at and past the end, and at times the input picks.
  std::vector<std::int64_t> times = {
      -1, 0, reader.duration_ns() / 2, reader.duration_ns(), reader.duration_ns() + 1, INT64_MAX};
  for (std::size_t i = 0; i + 1 < size && times.size() < 12; i += 1 + size / 6)
    times.push_back(static_cast<std::int64_t>(data[i]) * 7'919'000 * (data[i + 1] + 1));
  for (const std::int64_t time : times) {
    reader.SeekTime(time);
    // The last index point at or before the time, else the first record.
    std::uint64_t expected = pass.empty() ? 0 : pass.front().offset;
    for (const auto& [point_time, offset] : index) {
      if (point_time <= time) expected = offset;
    }
    CheckFrom(reader, size, pass, at, expected);
  }
  // From every index point.
  for (const auto& point : index) {
    reader.SeekOffset(point.second);
    CheckFrom(reader, size, pass, at, point.second);
  }
  // From the place before every few records of the pass.
  reader.SeekTime(INT64_MIN);
  for (std::size_t i = 0; i < pass.size(); ++i) {
    const Reader::Place place = reader.place();
    Record record;
    Check(reader.Next(&record));
    if (i % 7 != 0) continue;
    reader.Seek(place);
    for (std::size_t j = i; j < pass.size() && j < i + 4; ++j) {
      Check(reader.Next(&record) && Same(record, pass[j]) && record.time_ns == pass[j].time_ns);
    }
    reader.Seek(place);
    Check(reader.Next(&record));
  }
  const Header header = reader.header();
  reader.Close();

  // Written again, the records read back the same, with a whole index.
  Writer writer;
  Check(writer.Open(again.path(), header, &error));
  for (const Record& r : pass)
    writer.Append(r.direction, r.time_ns, r.bytes);
  Check(writer.Close());
  Reader copy;
  Check(copy.Open(again.path(), &error));
  Check(!copy.index_rebuilt());
  Check(copy.header().line_settings == header.line_settings);
  Check(copy.header().port_name == header.port_name);
  Check(copy.header().start_utc_ns == header.start_utc_ns);
  Check(copy.header().selected_loop == header.selected_loop);
  const std::vector<Record> copied = ReadAll(copy);
  Check(copied.size() == pass.size());
  for (std::size_t i = 0; i < pass.size(); ++i) {
    Check(copied[i].direction == pass[i].direction && copied[i].bytes == pass[i].bytes &&
          copied[i].time_ns == pass[i].time_ns);
  }
  Check(copy.duration_ns() == (pass.empty() ? 0 : pass.back().time_ns));
  return 0;
}
