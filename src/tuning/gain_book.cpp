#include "tuning/gain_book.h"

#include <bit>
#include <cstdint>

namespace tarvel::tuning {
namespace {

// Gains compare as the board stores them: bit for bit (0.0 and -0.0 differ, as they would on
// the wire).
bool Same(float a, float b) {
  // Comparing bits makes 0.0 and -0.0 differ (0x00000000 against 0x80000000), and a NaN match
  // itself.
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

std::array<float, 3> Values(const LoopGains& g) {
  return {g.p, g.i, g.d};
}

}  // namespace

void GainBook::Read(int loop, const LoopGains& gains, Boxes boxes) {
  const std::array<float, 3> values = Values(gains);
  for (int g = 0; g < kGains; ++g) {
    Gain& gain = At(loop, g);
    gain.board = values[static_cast<std::size_t>(g)];
    // The board value above is still updated, so a kept user box that differs from the new reading
    // shows as marked.
    if (boxes == Boxes::kKeepUsers && Users(loop, g)) continue;
    gain.box = gain.board;
    gain.source = Source::kRead;
  }
}

bool GainBook::Users(int loop, int gain) const {
  const Source source = At(loop, gain).source;
  return source == Source::kTyped || source == Source::kLoaded;
}

void GainBook::Type(int loop, int gain, std::optional<float> value) {
  Gain& g = At(loop, gain);
  // An empty value still counts as typed: the box is marked and ToWrite for the loop gives nothing
  // until a number is typed.
  g.box = value;
  g.source = Source::kTyped;
}

void GainBook::Load(const GainSet& set) {
  for (int loop = 1; loop <= kLoops; ++loop) {
    const std::array<float, 3> values = Values(set.loops[static_cast<std::size_t>(loop - 1)]);
    for (int g = 0; g < kGains; ++g) {
      Gain& gain = At(loop, g);
      gain.box = values[static_cast<std::size_t>(g)];
      // The board values are untouched, so a loaded box becomes marked exactly where it differs
      // from the known board value or where none is known.
      gain.source = Source::kLoaded;
    }
  }
}

std::optional<LoopGains> GainBook::ToWrite(int loop) const {
  const Gain &p = At(loop, 0), &i = At(loop, 1), &d = At(loop, 2);
  // One empty box keeps the whole loop from being written, because the board's write carries all
  // three gains.
  if (!p.box || !i.box || !d.box) return std::nullopt;
  return LoopGains{*p.box, *i.box, *d.box};
}

std::vector<int> GainBook::Verify(int loop, const LoopGains& written, const LoopGains& read_back) {
  const std::array<float, 3> sent = Values(written);
  const std::array<float, 3> back = Values(read_back);
  std::vector<int> not_taken;
  for (int g = 0; g < kGains; ++g) {
    const auto k = static_cast<std::size_t>(g);
    Gain& gain = At(loop, g);
    // The board value is the read-back either way, even for a gain the board did not take.
    gain.board = back[k];
    if (!Same(sent[k], back[k])) {
      not_taken.push_back(g);
      continue;  // the box keeps what the user wanted, marked as not on the board
    }
    // A box typed again since the write keeps its new value.
    if (gain.box && Same(*gain.box, back[k])) gain.source = Source::kWritten;
  }
  return not_taken;
}

bool GainBook::Known(int loop) const {
  for (int g = 0; g < kGains; ++g)
    if (!At(loop, g).board) return false;
  return true;
}

bool GainBook::Marked(int loop, int gain) const {
  const Gain& g = At(loop, gain);
  // A box never filled has no user value and no claim on the board, so it is never marked.
  if (g.source == Source::kEmpty) return false;
  // For example, box 1.5 against board 1.5 is unmarked, box 1.5 with no board value read is
  // marked, and an empty typed box is marked.
  return !g.box || !g.board || !Same(*g.box, *g.board);
}

bool GainBook::Unwritten(int loop) const {
  // Loop 0 widens the range to 1..kLoops; any other loop makes the range that one loop.
  for (int l = loop == 0 ? 1 : loop; l <= (loop == 0 ? kLoops : loop); ++l) {
    for (int g = 0; g < kGains; ++g) {
      if (Users(l, g) && Marked(l, g)) return true;
    }
  }
  return false;
}

}  // namespace tarvel::tuning
