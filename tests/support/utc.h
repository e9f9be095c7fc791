#pragma once
// Makes the local time of this process (and of the programs it starts) UTC, so tests that
// check time stamps do not depend on the machine's time zone.

#include <stdlib.h>
#include <time.h>

namespace tarvel::test_support {

inline void UseUtc() {
#ifdef _WIN32
  _putenv_s("TZ", "UTC");
  _tzset();
#else
  setenv("TZ", "UTC", 1);
  tzset();
#endif
}

}  // namespace tarvel::test_support
