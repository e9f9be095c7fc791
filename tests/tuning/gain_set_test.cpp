// Gain sets written and read back bit for bit, and the files that are refused with why.

#include "tuning/gain_set.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "support/scratch_dir.h"

namespace tarvel::tuning {
namespace {

std::uint32_t Bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

TEST(GainSetTest, WrittenSetReadsBackExactly) {
  GainSet set;
  const float values[] = {0.1f,  1e-7f, 123456.789f, -0.0f,
                          2.5f,  0.35f, 1e-45f,      std::numeric_limits<float>::max(),
                          -3.0f, 0.0f,  1.0f / 3,    16777217.0f,
                          7e-3f, 1e30f, -0.05f};
  for (std::size_t k = 0; k < 15; ++k) {
    LoopGains& g = set.loops[k / 3];
    (k % 3 == 0 ? g.p : k % 3 == 1 ? g.i : g.d) = values[k];
  }
  set.date = "2026-12-13 17:08:34";
  set.port = "COM3";
  set.note = " 风大，\\第二次\t试飞 #1 [roll] p = 9\\n ";
  test_support::ScratchDir dir("gain_set_");
  const auto path = dir.path() / u8"参数.ini";
  std::string problem;
  ASSERT_TRUE(WriteGainSet(path, set, &problem)) << problem;
  ASSERT_TRUE(WriteGainSet(path, set, &problem)) << "replaces the file: " << problem;
  const auto back = ReadGainSet(path, &problem);
  ASSERT_TRUE(back) << problem;
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(Bits(back->loops[k].p), Bits(set.loops[k].p));
    EXPECT_EQ(Bits(back->loops[k].i), Bits(set.loops[k].i));
    EXPECT_EQ(Bits(back->loops[k].d), Bits(set.loops[k].d));
  }
  EXPECT_EQ(back->date, set.date);
  EXPECT_EQ(back->port, set.port);
  EXPECT_EQ(back->note, set.note);
  // Nothing but the set is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A note reaches the message log when its set is loaded: a NUL would cut what is copied from
// the log, other control characters garble it. The writer refuses them; a file that holds them
// (by hand, or from an older writer, which escaped them) still loads, without them.
TEST(GainSetTest, NotesHoldNoControlCharactersButTab) {
  struct Case {
    const char* name;
    std::string note;
    std::string read;  // what a file holding `note` gives back
  };
  const Case cases[] = {
      {"tab and text", "第一次试飞\t风大 é\xC2\xA0x", "第一次试飞\t风大 é\xC2\xA0x"},
      {"NUL", std::string("试飞\0风大", 13), "试飞风大"},
      {"line feed", "第一次试飞\n风大", "第一次试飞 风大"},
      {"CR LF", "line\r\nbreak\rhere", "line break here"},
      {"escape sequence", "\x1B[31mred\x7F", "[31mred"},
      {"C1 control (NEL)", "next\xC2\x85line", "nextline"},
  };
  test_support::ScratchDir dir("gain_set_");
  const auto path = dir.path() / "set.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool valid = c.note == c.read;
    EXPECT_EQ(IsValidNote(c.note), valid);
    GainSet set;
    set.note = c.note;
    std::filesystem::remove(path);
    std::string problem;
    EXPECT_EQ(WriteGainSet(path, set, &problem), valid);
    if (!valid) {
      EXPECT_EQ(problem, "写入失败：备注中有控制字符（只可有制表符）");
      EXPECT_FALSE(std::filesystem::exists(path));
    }
    std::ofstream(path, std::ios::binary) << GainSetText(set);
    const auto back = ReadGainSet(path, &problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(back->note, c.read);
    EXPECT_TRUE(IsValidNote(back->note));
  }
}

struct Damaged {
  const char* name;
  std::string from, to;  // the first `from` in a good file replaced by `to`
  std::string problem;
};

TEST(GainSetTest, DamagedFilesAreRefusedWithTheirReason) {
  const std::string good = GainSetText(GainSet{});
  const Damaged cases[] = {
      {"another file", "[gain-set]\nformat = tarvel-gains", "[General]\nformat = x",
       "第 2 行：不是 PID 参数文件（应以 [gain-set] 和 format = tarvel-gains 开头）"},
      {"newer version", "version = 1", "version = 2",
       "第 4 行：参数文件版本 2 不受支持（只读版本 1）"},
      {"no version", "version = 1\n", "", "[gain-set] 缺少 version"},
      {"missing loop at the end", "\n[balance]\np = 0\ni = 0\nd = 0\n", "\n", "缺少回路 [balance]"},
      {"missing value", "[altitude]\np = 0\n", "[altitude]\n", "[altitude] 缺少 p"},
      {"not a number", "[roll]\np = 0", "[roll]\np = 0x1", "第 10 行：[roll] p 的值“0x1”不是数"},
      {"not finite", "[roll]\np = 0", "[roll]\np = inf", "第 10 行：[roll] p 不是有限数"},
      {"beyond f32", "[roll]\np = 0", "[roll]\np = 1e39",
       "第 10 行：[roll] p 的值 1e39 超出 f32 的范围（板子只收 f32）"},
      {"unknown key", "[roll]\np = 0", "[roll]\nq = 0", "第 10 行：[roll] 中不认识的键 q"},
      {"bad escape", "note = ", "note = a\\q",
       "第 7 行：note 中有无效的转义（\\ 后只能是 \\、n、r、t 或 x 加两位十六进制数）"},
      {"too large", "note = ", "note = " + std::string(kMaxGainSetBytes, 'x'),
       "文件过大（超过 64 KB），不是 PID 参数文件"},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = good;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    test_support::ScratchDir dir("gain_set_");
    const auto path = dir.path() / "set.ini";
    std::ofstream(path, std::ios::binary) << text;
    std::string problem;
    EXPECT_FALSE(ReadGainSet(path, &problem));
    EXPECT_EQ(problem, c.problem);
  }
}

}  // namespace
}  // namespace tarvel::tuning
