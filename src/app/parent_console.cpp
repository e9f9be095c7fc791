#include "app/parent_console.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#endif

namespace tarvel::app {

#ifdef _WIN32
namespace {

// A GUI program started from a console gets no standard handles, or handles of a console it is
// not attached to, which are of no known type for it.
bool LeadsNowhere(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE ||
         GetFileType(handle) == FILE_TYPE_UNKNOWN;
}

}  // namespace

void UseParentConsole() {
  static bool done = false;
  if (done) return;
  done = true;
  const bool out = LeadsNowhere(STD_OUTPUT_HANDLE);
  const bool err = LeadsNowhere(STD_ERROR_HANDLE);
  if (!out && !err) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from Explorer: no console
  if (out) std::freopen("CONOUT$", "w", stdout);
  if (err) std::freopen("CONOUT$", "w", stderr);
}
#else
void UseParentConsole() {}
#endif

}  // namespace tarvel::app
