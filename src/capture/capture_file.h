#pragma once
// Raw captures of the serial line (.tcap): every delivery from the port and every command sent
// to it, with its time, so a session on the bench can be replayed exactly. The format is
// described in docs/capture-format.md. Plain C++.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "capture/record_times.h"
#include "fileio/file_io.h"

namespace tarvel::capture {

inline constexpr std::string_view kMagic{"TCAP\r\n\x1a\n", 8};
inline constexpr std::string_view kIndexMagic{"TCAPINDX", 8};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kRecordHeaderSize = 13;
inline constexpr std::size_t kFooterSize = 24;
// A record longer than this is taken for damage (a delivery is never near it).
inline constexpr std::uint32_t kMaxRecordBytes = 16u << 20;
inline constexpr std::int64_t kIndexStepNs = 1'000'000'000;

enum class Direction : std::uint8_t { kReceived = 'R', kSent = 'S' };

struct Header {
  Header() = default;
  // The fields in order; the loop, which came later than the rest, may be left out.
  Header(std::string line, std::string port, std::int64_t start_utc,
         std::optional<int> loop = std::nullopt)
      : line_settings(std::move(line)),
        port_name(std::move(port)),
        start_utc_ns(start_utc),
        selected_loop(loop) {}

  std::string line_settings = "115200,n,8,1";  // as the port had them
  std::string port_name;                       // what the station called the port
  std::int64_t start_utc_ns = 0;               // wall-clock time of time 0
  // The loop (1..4) the tracking samples followed at time 0: the one the station's last select
  // command before the capture's first record chose, which the records need not hold. Empty:
  // not known (no select command went out before, or a file written before captures said).
  // Written only when known, as an optional field that readers before it skip.
  std::optional<int> selected_loop;
};

struct Record {
  Direction direction = Direction::kReceived;
  std::int64_t time_ns = 0;  // since the start of the capture
  std::vector<std::uint8_t> bytes;
  std::uint64_t offset = 0;  // where the record starts in the file
};

// The reasons Reader::Open gives for files it refuses itself (other reasons are the system's).
inline constexpr std::string_view kNotACapture = "not a capture file";
inline constexpr std::string_view kHeaderDamaged = "the capture's header is damaged";

// Told how far a long reading of a file has come, `done` of `total` bytes, about every MiB and
// once at its end; answering false stops the reading (which then fails with kStopped).
using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;
inline constexpr std::string_view kStopped = "the reading was stopped";

// Whether `head` (the first bytes of a file) starts a capture.
bool IsCapture(std::span<const std::uint8_t> head);

// The header's bytes, and one record's bytes appended to `out`.
std::string EncodeHeader(const Header& header);
void AppendRecord(std::string& out, Direction direction, std::int64_t time_ns,
                  std::span<const std::uint8_t> bytes);

// Writes a capture. Records are collected in memory and written by Flush (the caller flushes
// at least once a second) or when a megabyte is collected; Close adds the index of one entry
// per second of capture time, so a reader can seek without scanning. A file cut off before
// Close still reads: the reader rebuilds the index by a scan.
class Writer {
 public:
  Writer() = default;
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Creates the file and writes the header; false, with the system's reason (also in error()),
  // when either fails, and then nothing is left open, nor a file without its header.
  bool Open(const std::filesystem::path& path, const Header& header, std::string* error);
  // Writes the capture into `file`, opened for writing by the caller and not yet used (a
  // whole-file save's temporary file), as Open does; Close leaves it open for the caller.
  bool Open(std::FILE* file, const Header& header, std::string* error);
  // Appends one record; times earlier than the last are written as the last.
  void Append(Direction direction, std::int64_t time_ns, std::span<const std::uint8_t> bytes);
  // Appends records already encoded (the history ring's content), oldest first.
  void AppendEncoded(std::string_view records);
  // Writes what was collected. False once a write has failed; `error` says why. After a short
  // write (a full disk) the records that did not fit are lost, but the file stays a whole chain
  // of records: the one it ends in the middle of is completed first by the next Flush.
  bool Flush();
  // Writes the rest and the index, and closes the file; false when anything failed.
  bool Close();
  bool is_open() const { return file_ != nullptr; }
  const std::string& error() const { return error_; }
  // The system's failure behind error(), for a message in the user's words.
  const std::error_code& system_error() const { return system_error_; }

 private:
  void Note(std::int64_t time_ns, std::uint64_t offset);
  bool Write(bool records);
  void KeepTornRecord(std::size_t written);
  bool Begin(std::FILE* file, bool owned, const Header& header, std::string* error);

  std::FILE* file_ = nullptr;
  bool owns_file_ = true;
  std::string pending_;
  std::uint64_t written_ = 0;  // bytes in the file so far
  std::size_t torn_rest_ = 0;  // pending_ starts with this many bytes ending a torn record
  std::int64_t last_time_ = 0;
  std::int64_t next_index_second_ = 0;  // the next index point: the first record of this second
  std::vector<std::pair<std::int64_t, std::uint64_t>> index_;
  std::string error_;
  std::error_code system_error_;
};

// Reads a capture: its header, its records in order, and a seek by time through the index.
// Opening reads the chain of record headers once, from the first record to the index (or the
// end of the file), in large blocks, and lists the first record of every second on the way.
// The file's index is whole when it is exactly that list and the chain ends where the index
// begins; otherwise the walk's list stands in for it (index_rebuilt()). Damage ends the
// records: a record with an unknown kind or a length past the end (or past the index) is where
// the readable part stops (ends_early()).
// Every time is read through RecordTimes (record_times.h): damaged times are mended there, and
// the index, the duration and Next give the times as read, never falling.
class Reader {
 public:
  Reader() = default;
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // False, with the reason, for a file that cannot be read or is not a capture. `progress`
  // follows the walk of the records, which reads the whole file when they are small.
  bool Open(const std::filesystem::path& path, std::string* error, const Progress& progress = {});
  void Close();
  // After a failed Open: the system's failure, if the reason was the system's, or
  // format::NotARegularFileError() for a pipe or a device (otherwise empty), for a message in
  // the user's words.
  const std::error_code& system_error() const { return system_error_; }

  const Header& header() const { return header_; }
  // Whether the index was rebuilt (the file was not closed properly, or its index is damaged or
  // does not fit the records).
  bool index_rebuilt() const { return index_rebuilt_; }
  // Whether the records stop before the index (or the end of a file without one): a damaged
  // record, or one cut off. Everything before records_end() reads.
  bool ends_early() const { return records_end_ != records_limit_; }
  // Where the readable records end, and where they should have ended (the index's start, or
  // the end of the file).
  std::uint64_t records_end() const { return records_end_; }
  std::uint64_t records_limit() const { return records_limit_; }
  std::uint64_t file_size() const { return file_size_; }
  // The time of the last readable record.
  std::int64_t duration_ns() const { return duration_ns_; }
  // The time (as read) of the first record whose time in the file was damaged, if one was.
  std::optional<std::int64_t> times_damaged_at() const { return damaged_at_; }
  const std::vector<std::pair<std::int64_t, std::uint64_t>>& index() const { return index_; }

  // The next record; false at the end of the readable part.
  bool Next(Record* record);
  // Goes to the last index point at or before `time_ns` (the first record for earlier times);
  // the records from there are what Next gives.
  void SeekTime(std::int64_t time_ns);
  // Goes to the record at `offset`, which must be one an index entry or a record gave. From an
  // index entry the times read on as from the start; from another record they count on from
  // the index entry before it.
  void SeekOffset(std::uint64_t offset);

  // Where Next reads on, with what the times read so far leave for the next: going back there
  // reads on exactly as from the start.
  struct Place {
    std::uint64_t offset = 0;
    RecordTimes times;
  };
  Place place() const { return {next_, times_}; }
  void Seek(const Place& place);

 private:
  using Index = std::vector<std::pair<std::int64_t, std::uint64_t>>;

  bool ReadAt(std::uint64_t offset, void* data, std::size_t size);
  std::optional<Index> ReadStoredIndex();
  bool Walk(const std::optional<Index>& stored, const Progress& progress);
  bool RecordAt(std::uint64_t offset, Record* record, bool with_bytes);

  std::FILE* file_ = nullptr;
  Header header_;
  std::uint64_t file_size_ = 0;
  std::uint64_t first_record_ = 0;
  std::uint64_t records_end_ = 0;
  std::uint64_t records_limit_ = 0;
  std::uint64_t next_ = 0;
  RecordTimes times_;  // of the records Next has read
  std::int64_t duration_ns_ = 0;
  std::optional<std::int64_t> damaged_at_;
  bool index_rebuilt_ = false;
  std::vector<std::pair<std::int64_t, std::uint64_t>> index_;
  std::error_code system_error_;
  std::vector<RecordTimes> index_times_;  // per index entry: the times before its record
};

// Capture files are opened and moved in as every file is (fileio/file_io.h).
using fileio::OpenFile;
using fileio::SeekTo;

}  // namespace tarvel::capture
