// The console's gains as one model: what the board has, what the boxes hold, and which boxes
// are marked as differing, through reads, typing, loads and verified writes.

#include "tuning/gain_book.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tarvel::tuning {
namespace {

constexpr LoopGains kBoard{1.5f, 0.25f, 3.0f};
constexpr LoopGains kOther{2.0f, 0.25f, 3.5f};

GainSet SetOf(const LoopGains& gains) {
  GainSet set;
  set.loops.fill(gains);
  return set;
}

// Which of loop 1's three boxes are marked, as "PID" letters ("" none, "PD" P and D).
std::string Marks(const GainBook& book) {
  std::string marks;
  for (int g = 0; g < 3; ++g)
    if (book.Marked(1, g)) marks += "PID"[g];
  return marks;
}

TEST(GainBookTest, MarksFollowTheBoardThroughReadsTypingLoadsAndWrites) {
  struct Case {
    const char* name;
    std::function<void(GainBook&)> steps;
    std::string marks;  // loop 1 afterwards
    bool known;         // the board's gains of loop 1 known
    bool unwritten;     // a typed or loaded value of loop 1 not on the board
  };
  const auto write = [](GainBook& b, const LoopGains& read_back) {
    return b.Verify(1, *b.ToWrite(1), read_back);
  };
  const Case cases[] = {
      {"nothing yet", [](GainBook&) {}, "", false, false},
      {"read", [](GainBook& b) { b.Read(1, kBoard); }, "", true, false},
      {"read, then P typed", [](GainBook& b) { b.Read(1, kBoard), b.Type(1, 0, 9.0f); }, "P", true,
       true},
      {"read, then P typed back to the board's value",
       [](GainBook& b) { b.Read(1, kBoard), b.Type(1, 0, 9.0f), b.Type(1, 0, 1.5f); }, "", true,
       false},
      {"read, then a text that is not a number",
       [](GainBook& b) { b.Read(1, kBoard), b.Type(1, 2, std::nullopt); }, "D", true, true},
      {"loaded before any read: the board's values unknown",
       [](GainBook& b) { b.Load(SetOf(kBoard)); }, "PID", false, true},
      {"read, then a set loaded: what it would change",
       [](GainBook& b) { b.Read(1, kBoard), b.Load(SetOf(kOther)); }, "PD", true, true},
      {"the very set just read loaded again",
       [](GainBook& b) { b.Read(1, kBoard), b.Load(SetOf(kBoard)); }, "", true, false},
      {"typed, written and verified",
       [&write](GainBook& b) {
         b.Read(1, kBoard), b.Type(1, 0, 2.0f), b.Type(1, 2, 3.5f);
         EXPECT_TRUE(write(b, kOther).empty());
       },
       "", true, false},
      {"loaded before a read, then read keeping the boxes",
       [](GainBook& b) { b.Load(SetOf(kOther)), b.Read(1, kBoard, GainBook::Boxes::kKeepUsers); },
       "PD", true, true},
      {"loaded before a read, read keeping the boxes, then written",
       [&write](GainBook& b) {
         b.Load(SetOf(kOther)), b.Read(1, kBoard, GainBook::Boxes::kKeepUsers);
         EXPECT_TRUE(write(b, kOther).empty());
       },
       "", true, false},
      {"typed, then read replacing the boxes",
       [](GainBook& b) { b.Read(1, kBoard), b.Type(1, 0, 9.0f), b.Read(1, kBoard); }, "", true,
       false},
      {"the board kept its old D",
       [&write](GainBook& b) {
         b.Read(1, kBoard), b.Load(SetOf(kOther));
         EXPECT_EQ(write(b, LoopGains{2.0f, 0.25f, 3.0f}), std::vector<int>{2});
       },
       "D", true, true},
      {"0 written, -0 read back: not the same bits",
       [&write](GainBook& b) {
         b.Read(1, kBoard), b.Type(1, 1, 0.0f);
         EXPECT_EQ(write(b, LoopGains{1.5f, -0.0f, 3.0f}), std::vector<int>{1});
       },
       "I", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GainBook book;
    c.steps(book);
    EXPECT_EQ(Marks(book), c.marks);
    EXPECT_EQ(book.Known(1), c.known);
    EXPECT_EQ(book.Unwritten(1), c.unwritten);
  }
}

TEST(GainBookTest, AWriteSendsTheBoxesAndOnlyTheVerifiedGainsBecomeTheBoards) {
  GainBook book;
  EXPECT_FALSE(book.ToWrite(1));  // nothing in the boxes
  book.Read(1, kBoard);
  book.Type(1, 1, std::nullopt);
  EXPECT_FALSE(book.ToWrite(1));  // a box without a number
  book.Type(1, 1, 0.5f);
  ASSERT_TRUE(book.ToWrite(1));
  EXPECT_EQ(book.ToWrite(1)->i, 0.5f);

  const std::vector<int> refused = book.Verify(1, *book.ToWrite(1), kBoard);  // I not taken
  EXPECT_EQ(refused, std::vector<int>{1});
  EXPECT_EQ(book.board(1, 1), 0.25f);  // the board's, as read back
  EXPECT_EQ(book.box(1, 1), 0.5f);     // the user's wish stays in the box
  EXPECT_EQ(book.source(1, 0), GainBook::Source::kWritten);
  EXPECT_EQ(book.source(1, 1), GainBook::Source::kTyped);
  EXPECT_FALSE(book.Known(2));

  // Other loops: a set loaded into every box is unwritten wherever it differs from a board.
  book.Load(SetOf(kOther));
  book.Read(1, kOther, GainBook::Boxes::kKeepUsers);
  EXPECT_FALSE(book.Unwritten(1));
  EXPECT_TRUE(book.Unwritten());  // loops 2..5: their boards not read yet
}

}  // namespace
}  // namespace tarvel::tuning
