#pragma once
// On Windows the station is a GUI program, so a console it is started from (cmd, PowerShell)
// does not become its own and what it prints would be lost. UseParentConsole() connects standard
// output and standard error that lead nowhere to that console, when there is one; a stream
// already redirected to a file or a pipe is left as it is. Elsewhere it does nothing.
//
// Call it just before printing: a station that prints nothing stays apart from the console, so
// Ctrl+C or closing that console later does not end it.

namespace tarvel::app {

void UseParentConsole();

}  // namespace tarvel::app
