#pragma once
// How the texture readers (TGA, DDS) refuse a file: a Refusal thrown from deep in the reading,
// turned into an empty result and its reason at the reader's door. Plain C++.

#include <optional>
#include <string>

namespace tarvel::big3d {

struct Refusal {
  const char* why;  // Chinese, for the message log
};

// read() as an optional: empty, with the reason in `why`, when it threw a Refusal.
template <class Read>
auto UnlessRefused(Read read, std::string* why) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const Refusal& refusal) {
    if (why) *why = refusal.why;
    return std::nullopt;
  }
}

}  // namespace tarvel::big3d
