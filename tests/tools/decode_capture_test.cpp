// tarvel-decode on capture files: only the received records are decoded, each line carries the
// time of the record that completed it, damaged captures decode up to their damage, --stats
// and --csv take the capture's line and times, and a capture on standard input is refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/capture_file.h"
#include "csv_capture.h"
#include "decode_runner.h"
#include "link/frame.h"
#include "link/frame_types.h"

namespace tarvel::decode_json {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Result;
using testing::HasSubstr;

const Bytes kImuFrame = {0xA5, 0x5A, 0x12, 0xA1, 0x00, 0x7B, 0x80, 0x2D, 0x00, 0x00,
                         0x01, 0xF4, 0x00, 0xFA, 0x27, 0x94, 0x00, 0x32, 0xB7, 0xAA};
const std::string kImuObject =
    R"({"event":"frame","type":"0xA1","len":18,"payload":"007b802d000001f400fa27940032","fields":{"yaw":12.3,"pitch":-4.5,"roll":0,"altitude":50,"temperature":25,"pressure":101320,"rate":50})";

std::string ImuLineAt(std::int64_t time_ns) {
  return kImuObject + ",\"time_ns\":" + std::to_string(time_ns) + "}\n";
}

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t to) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Delivery {
  capture::Direction direction;
  std::int64_t time_ns;
  Bytes bytes;
};

constexpr auto R = capture::Direction::kReceived;
constexpr auto S = capture::Direction::kSent;

class DecodeCaptureTest : public test::DecodeRunTest {
 protected:
  // Writes a capture of `deliveries`; with `close` false it is left without its index, as a
  // recording cut off by a crash.
  std::string Capture(const std::string& name, const std::vector<Delivery>& deliveries,
                      capture::Header header = {}, bool close = true) {
    const auto path = dir_ / name;
    capture::Writer writer;
    std::string error;
    EXPECT_TRUE(writer.Open(path, header, &error)) << error;
    for (const Delivery& d : deliveries)
      writer.Append(d.direction, d.time_ns, d.bytes);
    writer.Flush();
    if (close) {
      EXPECT_TRUE(writer.Close());
    } else {
      // The writer's destructor would add the index: copy the file as it is now.
      std::filesystem::copy_file(path, dir_ / (name + ".cut"));
      writer.Close();
      std::filesystem::rename(dir_ / (name + ".cut"), path);
    }
    return Quoted(path);
  }
};

TEST_F(DecodeCaptureTest, EachLineCarriesTheTimeOfTheRecordThatCompletedIt) {
  Bytes bad = kImuFrame;
  bad[bad.size() - 2] ^= 0x01;
  const struct {
    const char* name;
    std::vector<Delivery> deliveries;
    std::string expected;
  } kCases[] = {
      {"one frame in one record", {{R, 1'000, kImuFrame}}, ImuLineAt(1'000)},
      {"a frame across records takes the time of its end",
       {{R, 1'000, Slice(kImuFrame, 0, 5)}, {R, 2'000, Slice(kImuFrame, 5, 20)}},
       ImuLineAt(2'000)},
      {"two frames in one record share its time",
       {{R, 7, Join({kImuFrame, kImuFrame})}},
       ImuLineAt(7) + ImuLineAt(7)},
      {"sent records are not decoded, even between the halves of a frame",
       {{R, 10, Slice(kImuFrame, 0, 9)}, {S, 20, kImuFrame}, {R, 30, Slice(kImuFrame, 9, 20)}},
       ImuLineAt(30)},
      {"checksum errors are timed too",
       {{R, 5, bad}, {R, 6, kImuFrame}},
       "{\"event\":\"checksum_error\",\"time_ns\":5}\n" + ImuLineAt(6)},
      {"a time going backwards reads as the one before it",
       {{R, 900, Slice(kImuFrame, 0, 3)}, {R, 400, Slice(kImuFrame, 3, 20)}},
       ImuLineAt(900)},
  };
  for (const auto& c : kCases) {
    const Result r = Run(Capture("c.tcap", c.deliveries));
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.out, c.expected) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
  }
}

TEST_F(DecodeCaptureTest, CapturesAndRawFilesFormOneStream) {
  // Raw lines stay without a time; a frame begun in raw bytes and ended in a capture gets the
  // record's time.
  const std::string raw_head = File("head.bin", Slice(kImuFrame, 0, 12));
  const std::string cap =
      Capture("c.tcap", {{R, 50, Slice(kImuFrame, 12, 20)}, {R, 60, kImuFrame}});
  const std::string raw_whole = File("whole.bin", kImuFrame);
  const Result r = Run(raw_head + " " + cap + " " + raw_whole);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ImuLineAt(50) + ImuLineAt(60) + kImuObject + "}\n");
}

TEST_F(DecodeCaptureTest, DamagedCapturesDecodeWhatTheyHold) {
  const std::vector<Delivery> three = {{R, 1, kImuFrame}, {R, 2, kImuFrame}, {R, 3, kImuFrame}};
  // Without its index (a crash): all records, and a note.
  Result r = Run(Capture("cut.tcap", three, {}, false));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ImuLineAt(1) + ImuLineAt(2) + ImuLineAt(3));
  EXPECT_THAT(r.err, HasSubstr("no whole index"));

  // Cut inside the last record: the records before it.
  const auto path = dir_ / "short.tcap";
  Capture("short.tcap", three);
  const auto header_size = capture::EncodeHeader({}).size();
  std::filesystem::resize_file(path, header_size + 2 * (13 + 20) + 13 + 10);
  r = Run(Quoted(path));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ImuLineAt(1) + ImuLineAt(2));

  // The second of three records, one a second, says it runs past the end of the file: the
  // index still points at records of their times, but the records end at the damage.
  const auto damaged = dir_ / "damaged.tcap";
  constexpr std::int64_t kSecond = 1'000'000'000;
  Capture("damaged.tcap",
          {{R, 0, kImuFrame}, {R, kSecond, kImuFrame}, {R, 2 * kSecond, kImuFrame}});
  {
    std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(header_size + 13 + 20 + 9));
    file.write("\x00\x00\x01\x00", 4);  // 65,536 bytes
  }
  r = Run(Quoted(damaged));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ImuLineAt(0));
  EXPECT_THAT(r.err, HasSubstr("damaged.tcap: the capture's records end early, at byte " +
                               std::to_string(header_size + 33) + " of " +
                               std::to_string(header_size + 3 * 33) +
                               " (a damaged or cut-off record); read its first 0.000 s"));
  EXPECT_THAT(r.err, HasSubstr("no whole index"));

  // Only the magic: not a whole header; reported, and the next input is still decoded.
  const std::string magic_only =
      File("magic.tcap", Bytes(capture::kMagic.begin(), capture::kMagic.end()));
  r = Run(magic_only + " " + File("whole.bin", kImuFrame));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kImuObject + "}\n");
  EXPECT_THAT(r.err, HasSubstr("magic.tcap: not a capture file"));
}

TEST_F(DecodeCaptureTest, CaptureOnStandardInputIsRefused) {
  const std::string cap = Capture("c.tcap", {{R, 1, kImuFrame}});
  for (const std::string& args : {"< " + cap, "--csv attitude < " + cap}) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_THAT(r.err, HasSubstr("standard input: is a capture file; give it by name")) << args;
    EXPECT_THAT(r.out, testing::Not(HasSubstr("12.3"))) << args;
  }
}

TEST_F(DecodeCaptureTest, StatsCountTheReceivedBytesOnTheCapturesLine) {
  capture::Header header;
  header.line_settings = "57600,e,8,1";
  const std::string cap =
      Capture("c.tcap", {{R, 1, kImuFrame}, {S, 2, Bytes(100, 0x55)}, {R, 3, kImuFrame}}, header);
  Result r = Run("--stats " + cap);
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr(R"("bytes":40,)"));
  EXPECT_THAT(r.out, HasSubstr(R"("line":"57600,e,8,1")"));
  EXPECT_THAT(r.out, HasSubstr(R"("good_frames":2,)"));
  r = Run("--stats --line 9600,n,8,1 " + cap);
  EXPECT_THAT(r.out, HasSubstr(R"("line":"9600,n,8,1")"));
}

TEST_F(DecodeCaptureTest, CsvRowsTakeTheCapturesStartAndTimes) {
  const auto start = decodetool::ParseLocalTime("2026-12-10 12:00:00.000");
  ASSERT_TRUE(start);
  capture::Header header;
  header.start_utc_ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(start->time_since_epoch()).count();
  const std::vector<Delivery> deliveries = {{R, 1'500'000'000, kImuFrame},
                                            {R, 2'250'400'000, Slice(kImuFrame, 0, 4)},
                                            {R, 3'000'000'000, Slice(kImuFrame, 4, 20)}};
  const std::string cap = Capture("c.tcap", deliveries, header);
  const Result own = Run("--csv attitude " + cap);
  EXPECT_EQ(own.status, 0);
  EXPECT_THAT(own.out, HasSubstr("2026-12-10|12:00:01.500\r\n"));
  EXPECT_THAT(own.out, HasSubstr("2026-12-10|12:00:03.000\r\n"));
  EXPECT_THAT(own.out, testing::Not(HasSubstr("12:00:02.250")));
  // --start replaces the capture's start; the record times stay.
  const Result moved = Run("--csv attitude --start '2026-12-10 13:00:00' " + cap);
  EXPECT_THAT(moved.out, HasSubstr("2026-12-10|13:00:01.500\r\n"));
  EXPECT_THAT(moved.out, HasSubstr("2026-12-10|13:00:03.000\r\n"));
}

}  // namespace
}  // namespace tarvel::decode_json
