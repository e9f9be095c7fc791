// The player's field rules for each kind of file, which title selects which kind, and how the
// encoding of a file is told from its first bytes.

#include "log/play_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvel::csvlog {
namespace {

using Six = std::array<std::string, 6>;
using Nine = std::array<std::string, 9>;

TEST(PlayLineTest, FieldRulesOfEachKind) {
  const std::string resolution = "加速度分辨率: 16384LBS/g,陀螺仪分辨率: 32.8LBS/dps";
  // gyro is the resolution line's second and last field, which the repeat rule copies into every
  // later column and into the time.
  const std::string gyro = "陀螺仪分辨率: 32.8LBS/dps";
  struct Case {
    const char* name;
    LineKind kind;
    std::string line;
    Six attitude;
    Nine sensors;
    std::string time;
  };
  // no_sensors stays all empty. It is only compared when has_sensors is set, which attitude rows
  // never are.
  const Nine no_sensors{};
  // In attitude and sensor rows, a column past the line's end repeats the last field present, and
  // so does the time. A line with no text leaves everything empty, while empty fields between
  // commas stay empty strings. Fields after the time are dropped, so "t" is the time in the
  // extra-fields case. The combined cases pin their own mapping of fields to columns and time,
  // including the time "6" for a line cut inside the sensor columns.
  const std::vector<Case> cases = {
      {"attitude row",
       LineKind::kAttitude,
       "12.3,0.0,-4.5,50.0,25.0,101320,2026-12-10|08:05:03.007",
       {"12.3", "0.0", "-4.5", "50.0", "25.0", "101320"},
       no_sensors,
       "2026-12-10|08:05:03.007"},
      // The resolution line is the first row played: it fills the displays with its texts.
      {"resolution line as attitude",
       LineKind::kAttitude,
       resolution,
       {"加速度分辨率: 16384LBS/g", gyro, gyro, gyro, gyro, gyro},
       no_sensors,
       gyro},
      {"short line repeats its last text",
       LineKind::kAttitude,
       "1.0,2.0",
       {"1.0", "2.0", "2.0", "2.0", "2.0", "2.0"},
       no_sensors,
       "2.0"},
      {"empty line", LineKind::kAttitude, "", {}, no_sensors, ""},
      {"empty fields stay empty",
       LineKind::kAttitude,
       ",,3.0",
       {"", "", "3.0", "3.0", "3.0", "3.0"},
       no_sensors,
       "3.0"},
      {"extra fields are ignored",
       LineKind::kAttitude,
       "1,2,3,4,5,6,t,x,y",
       {"1", "2", "3", "4", "5", "6"},
       no_sensors,
       "t"},
      {"sensor row",
       LineKind::kSensor,
       "1,2,3,-4,-5,-6,100,200,32767,2026-12-10|08:05:03.008",
       {},
       {"1", "2", "3", "-4", "-5", "-6", "100", "200", "32767"},
       "2026-12-10|08:05:03.008"},
      {"resolution line as sensors",
       LineKind::kSensor,
       resolution,
       {},
       {"加速度分辨率: 16384LBS/g", gyro, gyro, gyro, gyro, gyro, gyro, gyro, gyro},
       gyro},
      {"combined row",
       LineKind::kCombined,
       "12.3,0.0,-4.5,50.0,25.0,101320,0,0,0,0,0,0,0,0,0,2026-12-10|08:05:03.007",
       {"12.3", "0.0", "-4.5", "50.0", "25.0", "101320"},
       {"0", "0", "0", "0", "0", "0", "0", "0", "0"},
       "2026-12-10|08:05:03.007"},
      // The sensors are taken first: a line too short for them shows "" there, nothing of
      // the attitude columns.
      {"resolution line as combined",
       LineKind::kCombined,
       resolution,
       {"加速度分辨率: 16384LBS/g", gyro, gyro, gyro, gyro, gyro},
       {},
       gyro},
      {"combined row cut in the sensors",
       LineKind::kCombined,
       "1,2,3,4,5,6,7,8",
       {"1", "2", "3", "4", "5", "6"},
       {"7", "8", "8", "8", "8", "8", "8", "8", "8"},
       "6"},
  };
  for (const Case& c : cases) {
    const PlayRow row = PlayLine(c.kind, c.line);
    // The kind alone decides which halves are filled: attitude only, sensors only, or both for
    // combined rows.
    EXPECT_EQ(row.has_attitude, c.kind != LineKind::kSensor) << c.name;
    EXPECT_EQ(row.has_sensors, c.kind != LineKind::kAttitude) << c.name;
    if (row.has_attitude) {
      EXPECT_EQ(row.attitude, c.attitude) << c.name;
    }
    if (row.has_sensors) {
      EXPECT_EQ(row.sensors, c.sensors) << c.name;
    }
    // The time is compared for every kind, including rows that are too short to reach a time
    // column.
    EXPECT_EQ(row.time, c.time) << c.name;
  }
}

TEST(PlayLineTest, TheTitleSelectsTheHandler) {
  struct Case {
    std::string title;
    int field_max;
    LineKind kind;
  };
  // FieldMax counts the title's commas and returns -1 for an empty title. The recorder's titles
  // have 6, 9 and 15 commas. KindOfFieldMax gives its own kind only for 6 and 9, and every other
  // count, 15 included, plays as combined.
  const std::vector<Case> cases = {
      {"偏航角,滚转角,俯仰角,高度[m],温度[C],气压[Pa],时间[yyyy-mm-dd|hh:mm:ss.zzz]", 6,
       LineKind::kAttitude},
      {"ACCx,ACCy,ACCz,GYROx,GYROy,GYROz,Magx,Magy,Magz,时间[yyyy-mm-dd|hh:mm:ss.zzz]", 9,
       LineKind::kSensor},
      {"偏航角,滚转角,俯仰角,高度[m],温度[C],气压[Pa],ACCx,ACCy,ACCz,GYROx,GYROy,GYROz,"
       "Magx,Magy,Magz,时间[yyyy-mm-dd|hh:mm:ss.zzz]",
       15, LineKind::kCombined},
      // Anything else plays as combined rows.
      {"", -1, LineKind::kCombined},
      {"no commas", 0, LineKind::kCombined},
      {",", 1, LineKind::kCombined},
      {std::string(200, ','), 200, LineKind::kCombined},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldMax(c.title), c.field_max) << c.title;
    EXPECT_EQ(KindOfFieldMax(c.field_max), c.kind) << c.title;
  }
}

TEST(PlayLineTest, EncodingFromTheFirstBytes) {
  const std::string title_utf8 = "偏航角,滚转角";
  const std::string title_gbk = "\xC6\xAB\xBA\xBD\xBD\xC7,\xB9\xF6\xD7\xAA\xBD\xC7";  // the same
  struct Case {
    const char* name;
    std::string head;
    TextEncoding encoding;
    std::size_t bom_size;
  };
  // A byte-order mark means UTF-8 with bom_size 3, whatever bytes follow it. Without a mark, the
  // head is UTF-8 only if every sequence in it is well formed, and otherwise it is GB18030.
  const std::vector<Case> cases = {
      {"empty", "", TextEncoding::kUtf8, 0},
      {"ASCII", "ACCx,ACCy\r\n1,2", TextEncoding::kUtf8, 0},
      {"byte-order mark", "\xEF\xBB\xBF" + title_utf8, TextEncoding::kUtf8, 3},
      {"mark before bytes that are not UTF-8", "\xEF\xBB\xBF" + title_gbk, TextEncoding::kUtf8, 3},
      {"UTF-8 without a mark", title_utf8, TextEncoding::kUtf8, 0},
      {"GB18030", title_gbk, TextEncoding::kGb18030, 0},
      {"GB18030 after UTF-8-looking ASCII", "abc," + title_gbk, TextEncoding::kGb18030, 0},
      {"character cut by the end of the head", title_utf8 + "\xE8\xA7", TextEncoding::kUtf8, 0},
      {"four-byte character cut after one byte", title_utf8 + "\xF0", TextEncoding::kUtf8, 0},
      {"wrong byte before the cut", title_utf8 + "\xE8\x41", TextEncoding::kGb18030, 0},
      {"overlong form", "\xC0\x80", TextEncoding::kGb18030, 0},
      {"surrogate", "\xED\xA0\x80", TextEncoding::kGb18030, 0},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::kGb18030, 0},
      {"stray continuation byte", "a\x80", TextEncoding::kGb18030, 0},
      {"NUL bytes are ASCII", std::string("a\0b", 3), TextEncoding::kUtf8, 0},
  };
  for (const Case& c : cases) {
    // A sequence cut only by the end of the head still counts as UTF-8, since the head can end
    // mid-character. A wrong byte before the cut, an overlong form, a surrogate, a code point
    // above U+10FFFF or a stray continuation byte selects GB18030. An ASCII start decides nothing,
    // because the whole head is checked.
    const Detected d = DetectEncoding(c.head);
    EXPECT_EQ(d.encoding, c.encoding) << c.name;
    EXPECT_EQ(d.bom_size, c.bom_size) << c.name;
  }
}

}  // namespace
}  // namespace tarvel::csvlog
