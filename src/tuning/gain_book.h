#pragma once
// GainBook: the five loops' gains as the console keeps them. Plain C++, no Qt.
//
// For each gain (loop 1..5 as on the wire, gain 0..2: P, I, D) it holds what the board has,
// known from a read or a verified write, and what the box holds, with where that came from.
// The console's boxes and marks are a view of it; the rules live here:
//  - Read: the board answered a read; the board's values are its gains. The boxes take them
//    too (the console asks first when boxes were typed or loaded and not written, see
//    Unwritten), or, told to keep the user's boxes, only those the user did not fill: a set
//    loaded before the board was read stays in the boxes, marked where it would change the
//    board, and can be written.
//  - Type: the user typed; a text that is not a number leaves the box without a value.
//  - Load: a gain set filled the boxes; the board's values stay as they were, so the loaded
//    values that differ from them are marked.
//  - Write, then Verify: a write sends the boxes' values (ToWrite); the loop's read-back is
//    compared with them bit for bit. Only the gains the board took become the board's
//    values; a gain it did not take is named and stays marked.
//  - Marked: a box with a value that differs from the board's, or for which the board's is not
//    known yet. After a verified write nothing of the loop is marked.

#include <array>
#include <optional>
#include <vector>

#include "tuning/gain_set.h"

namespace tarvel::tuning {

class GainBook {
 public:
  static constexpr int kLoops = 5;
  static constexpr int kGains = 3;  // P, I, D

  enum class Source { kEmpty, kRead, kTyped, kLoaded, kWritten };

  // The board's answer to a read of `loop`; `boxes`: what happens to typed and loaded boxes.
  enum class Boxes { kReplace, kKeepUsers };
  void Read(int loop, const LoopGains& gains, Boxes boxes = Boxes::kReplace);
  // The user typed in a box: its value, or empty for a text that is not a number.
  void Type(int loop, int gain, std::optional<float> value);
  // A gain set's values into every box.
  void Load(const GainSet& set);
  // What a write of `loop` sends: the boxes' values, empty while a box has none.
  std::optional<LoopGains> ToWrite(int loop) const;
  // `written` was sent to `loop` and the loop read back `read_back`: the gains the board did
  // not take (0..2), none when the write is verified. The board's values are the read-back's.
  std::vector<int> Verify(int loop, const LoopGains& written, const LoopGains& read_back);

  std::optional<float> board(int loop, int gain) const { return At(loop, gain).board; }
  std::optional<float> box(int loop, int gain) const { return At(loop, gain).box; }
  Source source(int loop, int gain) const { return At(loop, gain).source; }
  // Whether the board's gains of `loop` are known (read, or written and verified).
  bool Known(int loop) const;
  bool Marked(int loop, int gain) const;
  // Whether a box of `loop` (any loop: 0) holds a typed or loaded value not on the board.
  bool Unwritten(int loop = 0) const;
  // Whether the box holds the user's value (typed or loaded), not one the board gave.
  bool Users(int loop, int gain) const;

 private:
  struct Gain {
    std::optional<float> board;
    std::optional<float> box;
    Source source = Source::kEmpty;
  };
  Gain& At(int loop, int gain) {
    return gains_.at(static_cast<std::size_t>(loop - 1)).at(static_cast<std::size_t>(gain));
  }
  const Gain& At(int loop, int gain) const {
    return gains_.at(static_cast<std::size_t>(loop - 1)).at(static_cast<std::size_t>(gain));
  }

  std::array<std::array<Gain, kGains>, kLoops> gains_{};
};

}  // namespace tarvel::tuning
