#pragma once
// Requests to the window system that need no answer are sent at once.
//
// On X11 Qt buffers such requests (a window's opacity is a property it changes that way) and
// sends them with the next request that waits for an answer or when its event loop next
// handles an event from the X server. A window that only changes its opacity, with nothing
// else happening on the screen, gets no such event: its changes would wait in the buffer and
// reach the compositor in one burst, long after they were made.

namespace tarvel::platform {

// Sends what the program has asked of the window system so far; nothing waits for an answer.
// Does nothing where requests are not buffered (Windows, the offscreen display in tests).
void SendWindowRequestsNow();

}  // namespace tarvel::platform
