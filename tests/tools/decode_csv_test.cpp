// tarvel-decode --csv: the file bytes of each kind for a scripted capture, the time stamps at
// the line's rate from --start or from the capture's end, and the usage and output errors.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "csv_capture.h"
#include "decode_runner.h"
#include "link/frame.h"
#include "link/frame_types.h"
#include "support/utc.h"

namespace tarvel::decode_json {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Result;
using testing::HasSubstr;

// A payload of sign-magnitude 16-bit fields, as the board sends them.
Bytes Sm16(std::initializer_list<int> values) {
  Bytes payload;
  for (const int v : values) {
    const int word = v < 0 ? 0x8000 | -v : v;
    payload.push_back(static_cast<std::uint8_t>(word >> 8));
    payload.push_back(static_cast<std::uint8_t>(word & 0xFF));
  }
  return payload;
}

// yaw, pitch, roll, altitude, temperature (tenths), pressure (10 Pa), rate.
Bytes Imu(std::initializer_list<int> values) {
  return link::BuildFrame(link::kTypeImu, Sm16(values));
}
Bytes Motion(std::initializer_list<int> values) {
  return link::BuildFrame(link::kTypeMotion, Sm16(values));
}

void Append(Bytes& stream, const Bytes& more) {
  stream.insert(stream.end(), more.begin(), more.end());
}

// Noise, then frames ending at bytes 23 (attitude), 47 (sensors), 67 (attitude), 87 (attitude
// with a bad checksum: no row), 111 (sensors), 131 (attitude), 150 (a short attitude frame: no
// row) and 168 (another TYPE: no row).
Bytes ScriptedCapture() {
  Bytes s = {0x00, 0x11, 0x22};
  Append(s, Imu({123, -45, 71, 500, 250, 10132, 50}));
  Append(s, Motion({1, 2, 3, -4, -5, -6, 100, 200, 32767}));
  Append(s, Imu({-1799, 0, -1, 0, -55, 0, 50}));
  Bytes bad = Imu({999, 999, 999, 999, 999, 999, 50});
  bad[bad.size() - 2] ^= 0x01;
  Append(s, bad);
  Append(s, Motion({16384, 0, -16384, 0, 0, 0, -1, -2, -3}));
  Append(s, Imu({3600, 900, -900, 32767, 0, 32767, 50}));
  Bytes short_imu = Sm16({1, 2, 3, 4, 5, 6});
  short_imu.push_back(7);
  Append(s, link::BuildFrame(link::kTypeImu, short_imu));
  Append(s, link::BuildFrame(link::kTypePwmIn, Sm16({1000, 1100, 1200, 1300, 1400, 1500})));
  return s;
}

const std::string kBom = "\xEF\xBB\xBF";
const std::string kResolution = "加速度分辨率: 16384LBS/g,陀螺仪分辨率: 32.8LBS/dps\r\n";
const std::string kAttitudeTitle =
    "偏航角,滚转角,俯仰角,高度[m],温度[C],气压[Pa],时间[yyyy-mm-dd|hh:mm:ss.zzz]\r\n";
const std::string kSensorTitle =
    "ACCx,ACCy,ACCz,GYROx,GYROy,GYROz,Magx,Magy,Magz,时间[yyyy-mm-dd|hh:mm:ss.zzz]\r\n";
const std::string kCombinedTitle =
    "偏航角,滚转角,俯仰角,高度[m],温度[C],气压[Pa],ACCx,ACCy,ACCz,GYROx,GYROy,GYROz,"
    "Magx,Magy,Magz,时间[yyyy-mm-dd|hh:mm:ss.zzz]\r\n";

// Row texts of the scripted capture without their time stamps.
const std::string kAtt1 = "12.3,7.1,-4.5,50.0,25.0,101320,";
const std::string kAtt2 = "-179.9,-0.1,0.0,0.0,-5.5,0,";
const std::string kAtt3 = "360.0,-90.0,90.0,3276.7,0.0,327670,";
const std::string kSen1 = "1,2,3,-4,-5,-6,100,200,32767,";
const std::string kSen2 = "16384,0,-16384,0,0,0,-1,-2,-3,";

class DecodeCsvTest : public test::DecodeRunTest {
 protected:
  // The stamps are local time; the expected texts are written for UTC.
  void SetUp() override {
    test::DecodeRunTest::SetUp();
    test_support::UseUtc();
  }
};

TEST_F(DecodeCsvTest, EachKindGivesTheRecordersFileBytes) {
  struct Case {
    std::string args;
    std::string expected;
  };
  // 9600,e,8,2 is 12 bits a character: 1.25 ms a byte, so the frames end 28.75, 58.75, 83.75,
  // 138.75 and 163.75 ms into the capture; 300,o,7,1.5 is 35 ms a byte.
  const std::string line = "--line 9600,e,8,2 --start '2026-12-10 23:59:59.970' ";
  const std::vector<Case> cases = {
      {"--csv attitude " + line,
       kBom + kAttitudeTitle + kResolution +        //
           kAtt1 + "2026-12-10|23:59:59.998\r\n" +  //
           kAtt2 + "2026-12-11|00:00:00.053\r\n" +  //
           kAtt3 + "2026-12-11|00:00:00.133\r\n"},
      {"--csv sensor " + line,
       kBom + kSensorTitle + kResolution +          //
           kSen1 + "2026-12-11|00:00:00.028\r\n" +  //
           kSen2 + "2026-12-11|00:00:00.108\r\n"},
      // Attitude rows before the first sensor frame carry zeros in the sensor columns.
      {"--csv combined " + line,
       kBom + kCombinedTitle + kResolution +  //
           kAtt1 + "0,0,0,0,0,0,0,0,0," + "2026-12-10|23:59:59.998\r\n" + kAtt2 + kSen1 +
           "2026-12-11|00:00:00.053\r\n" +  //
           kAtt3 + kSen2 + "2026-12-11|00:00:00.133\r\n"},
      // The default line, 115200,n,8,1: 23, 67 and 131 bytes are 1.997, 5.816 and 11.372 ms.
      {"--csv=combined --start '2026-12-10|08:05:03.007' ",
       kBom + kCombinedTitle + kResolution +  //
           kAtt1 + "0,0,0,0,0,0,0,0,0," + "2026-12-10|08:05:03.008\r\n" + kAtt2 + kSen1 +
           "2026-12-10|08:05:03.012\r\n" +  //
           kAtt3 + kSen2 + "2026-12-10|08:05:03.018\r\n"},
      // Half stop bits, and a start without milliseconds.
      {"--csv attitude --line=300,o,7,1.5 --start='2026-02-28 23:59:58' ",
       kBom + kAttitudeTitle + kResolution +        //
           kAtt1 + "2026-02-28|23:59:58.805\r\n" +  //
           kAtt2 + "2026-03-01|00:00:00.345\r\n" +  //
           kAtt3 + "2026-03-01|00:00:02.585\r\n"},
  };
  const std::string capture = File("capture.bin", ScriptedCapture());
  for (const Case& c : cases) {
    const Result r = Run(c.args + capture);
    EXPECT_EQ(r.status, 0) << c.args;
    EXPECT_EQ(r.err, "") << c.args;
    EXPECT_EQ(r.out, c.expected) << c.args;
    // Standard input and a capture cut into two files give the same stream.
    EXPECT_EQ(Run(c.args + "< " + capture).out, c.expected) << c.args;
    const Bytes whole = ScriptedCapture();
    const std::string head = File("head.bin", Bytes(whole.begin(), whole.begin() + 30));
    const std::string rest = File("rest.bin", Bytes(whole.begin() + 30, whole.end()));
    EXPECT_EQ(Run(c.args + head + " " + rest).out, c.expected) << c.args;
  }
}

// The local time of a stamp "yyyy-mm-dd|hh:mm:ss.zzz" (UTC in these tests).
std::chrono::system_clock::time_point StampTime(const std::string& stamp) {
  std::tm tm{};
  tm.tm_year = std::stoi(stamp.substr(0, 4)) - 1900;
  tm.tm_mon = std::stoi(stamp.substr(5, 2)) - 1;
  tm.tm_mday = std::stoi(stamp.substr(8, 2));
  tm.tm_hour = std::stoi(stamp.substr(11, 2));
  tm.tm_min = std::stoi(stamp.substr(14, 2));
  tm.tm_sec = std::stoi(stamp.substr(17, 2));
  return std::chrono::system_clock::from_time_t(timegm(&tm)) +
         std::chrono::milliseconds(std::stoi(stamp.substr(20, 3)));
}

// The time stamp at the end of each row after the two header lines.
std::vector<std::string> Stamps(const std::string& csv) {
  std::vector<std::string> stamps;
  std::size_t at = 0;
  for (int line = 0; (at = csv.find("\r\n", at)) != std::string::npos; ++line, at += 2) {
    if (line >= 2) stamps.push_back(csv.substr(at - 23, 23));
  }
  return stamps;
}

TEST_F(DecodeCsvTest, WithoutStartTheLastRowIsStampedWithTheCapturesEnd) {
  // Two attitude frames, 40 bytes: 50 ms at 9600,e,8,2.
  Bytes two = Imu({1, 2, 3, 4, 5, 6, 7});
  Append(two, Imu({1, 2, 3, 4, 5, 6, 7}));
  const std::string capture = File("two.bin", two);
  std::filesystem::last_write_time(
      dir_ / "two.bin", std::chrono::file_clock::from_sys(StampTime("2026-12-10|12:00:10.500")));

  Result r = Run("--csv attitude --line 9600,e,8,2 " + capture);
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(Stamps(r.out),
              testing::ElementsAre("2026-12-10|12:00:10.475", "2026-12-10|12:00:10.500"));

  // Several inputs end with the last one and span all of them.
  r = Run("--csv attitude --line 9600,e,8,2 " + capture + " " + capture);
  EXPECT_THAT(Stamps(r.out),
              testing::ElementsAre("2026-12-10|12:00:10.425", "2026-12-10|12:00:10.450",
                                   "2026-12-10|12:00:10.475", "2026-12-10|12:00:10.500"));

  // Standard input ends now.
  const auto before =
      std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
  r = Run("--csv attitude --line 9600,e,8,2 < " + capture);
  const auto after = std::chrono::system_clock::now();
  const std::vector<std::string> stamps = Stamps(r.out);
  ASSERT_EQ(stamps.size(), 2u);
  EXPECT_GE(StampTime(stamps[1]), before);
  EXPECT_LE(StampTime(stamps[1]), after);
  EXPECT_EQ(StampTime(stamps[1]) - StampTime(stamps[0]), std::chrono::milliseconds(25));
}

TEST_F(DecodeCsvTest, LargeCaptureKeepsEveryRowAndItsTime) {
  // 30,000 attitude frames of 20 bytes: reads and writes of 64 KiB cut through rows.
  Bytes stream;
  for (int i = 0; i < 30000; ++i)
    Append(stream, Imu({1, 2, 3, 4, 5, 6, 7}));
  const Result r = Run("--csv attitude --line 10000,n,8,1 --start '2026-12-10 12:00:00' " +
                       File("big.bin", stream));
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> stamps = Stamps(r.out);
  ASSERT_EQ(stamps.size(), 30000u);
  // 1 ms a byte: frame i ends at 20 (i + 1) ms.
  EXPECT_EQ(stamps[0], "2026-12-10|12:00:00.020");
  EXPECT_EQ(stamps[49], "2026-12-10|12:00:01.000");
  EXPECT_EQ(stamps[29999], "2026-12-10|12:10:00.000");
  EXPECT_EQ(r.out.substr(r.out.size() - 48), "0.1,0.3,0.2,0.4,0.5,60,2026-12-10|12:10:00.000\r\n");
}

TEST_F(DecodeCsvTest, UsageAndOutputErrors) {
  const std::string capture = File("capture.bin", ScriptedCapture());
  struct Case {
    std::string args;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"--csv", "--csv: needs a kind"},
           {"--csv both", "--csv both: not a kind"},
           {"--csv attitude --stats", "--csv: does not go with --stats"},
           {"--start '2026-12-10 12:00:00'", "--start: only goes with --csv"},
           {"--csv sensor --start", "--start: needs a time"},
           {"--csv sensor --start '2026-02-29 12:00:00'", "not a local time"},
           {"--csv sensor --start '2026-12-10 24:00:00'", "not a local time"},
           {"--csv sensor --start '2026-12-10T12:00:00'", "not a local time"},
           {"--csv sensor --start '2026-12-10 12:00:00.1234'", "not a local time"},
           {"--csv sensor --start '2026-12-10 12:00'", "not a local time"},
           {"--csv sensor --line 9600,n,9,1", "not line settings"},
       }) {
    const Result r = Run(capture + " " + c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args;
  }

  Result r = Run("--csv combined " + capture + " > /dev/full");
  EXPECT_EQ(r.status, 3);
  EXPECT_THAT(r.err, HasSubstr("standard output: No space left on device"));

  // A reader that leaves early: the status tells, without a message.
  Bytes stream;
  for (int i = 0; i < 20000; ++i)
    Append(stream, Imu({1, 2, 3, 4, 5, 6, 7}));
  r = Run("--csv attitude " + File("big.bin", stream), 1);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "");

  // An input that cannot be read is reported; the others still make rows.
  r = Run("--csv attitude --start '2026-12-10 12:00:00' " + Quoted(dir_ / "missing.bin") + " " +
          capture);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("missing.bin: No such file or directory"));
  EXPECT_EQ(Stamps(r.out).size(), 3u);
}

TEST_F(DecodeCsvTest, RowsLeaveWhenALivePipePauses) {
  // The input stays open for two seconds after the frames; the program is killed after one. The
  // rows must be out by then, not held until the input ends.
  const std::string command = "(cat " + File("capture.bin", ScriptedCapture()) +
                              "; sleep 2) | timeout -s KILL 1 '" + TARVEL_DECODE_PATH +
                              "' --csv attitude --start '2026-12-10 12:00:00'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  pclose(pipe);
  EXPECT_EQ(Stamps(out).size(), 3u);
}

// The time arithmetic, on the functions themselves.
TEST(DecodeCsvTime, LineTimeIsExactAndStartsParse) {
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  const auto line = [](const char* text) { return *serial::LineSettings::FromText(text); };
  struct TimeCase {
    std::uint64_t bytes;
    const char* line;
    nanoseconds expected;
  };
  for (const TimeCase& c : std::vector<TimeCase>{
           {288, "115200,n,8,1", milliseconds(25)},  // exactly, not 24.999...
           {96, "9600,n,8,1", milliseconds(100)},
           {1, "115200,n,8,1", nanoseconds(86805)},  // 86805.55 rounded down
           {2, "300,o,7,1.5", milliseconds(70)},     // 10.5 bits
           {0, "9600,n,8,1", nanoseconds(0)},
           // An hour-long capture is an hour; a petabyte does not overflow.
           {115200 * 360, "115200,n,8,1", std::chrono::hours(1)},
           {1'000'000'000'000'000, "4000000,n,8,1", std::chrono::seconds(2'500'000'000)},
       }) {
    EXPECT_EQ(decodetool::LineTime(c.bytes, line(c.line)), c.expected) << c.bytes << " " << c.line;
  }

  test_support::UseUtc();
  const auto utc = [](int days_since_epoch, int ms_of_day) {
    return std::chrono::system_clock::time_point(std::chrono::days(days_since_epoch) +
                                                 milliseconds(ms_of_day));
  };
  struct ParseCase {
    const char* text;
    std::optional<std::chrono::system_clock::time_point> expected;
  };
  // 2026-12-10 is day 20797 since 1970-01-01.
  for (const ParseCase& c : std::vector<ParseCase>{
           {"2026-12-10 12:00:00.000", utc(20797, 43'200'000)},
           {"2026-12-10|08:05:03.007", utc(20797, 29'103'007)},
           {" 2026-12-10 08:05:03.5 ", utc(20797, 29'103'500)},
           {"2026-12-10 08:05:03.05", utc(20797, 29'103'050)},
           {"2024-02-29 00:00:00", utc(19782, 0)},
           {"2026-12-10 08:05:03.", std::nullopt},
           {"2026-12-10 08:05:60", std::nullopt},
           {"2026-13-01 00:00:00", std::nullopt},
           {"2026-00-01 00:00:00", std::nullopt},
           {"2026-12-10 8:05:03", std::nullopt},
           {"2026-12-10 08:05:03.-1", std::nullopt},
           {"", std::nullopt},
       }) {
    EXPECT_EQ(decodetool::ParseLocalTime(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace tarvel::decode_json
