#pragma once
// Windows keep their controls and timers to themselves; tests find them by their window names
// (object names), as a user finds them by what they show.

#include <QObject>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "platform/timer.h"

namespace tarvel::test_support {

// The child of `window` called `name` (at any depth); a test (or benchmark) without it cannot
// go on.
template <class T>
T* Control(const QObject& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  if (!found) {
    std::fprintf(stderr, "%s has no %s\n", window.metaObject()->className(), name);
    std::abort();
  }
  return found;
}

// Runs the tick of `owner`'s timer `name` at once, as if its countdown had run out.
inline void Tick(const QObject& owner, const char* name) {
  emit Control<platform::Timer>(owner, name)->tick();
}

}  // namespace tarvel::test_support
