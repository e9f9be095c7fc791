#pragma once
// Where the settings file lives: beside the executable, or, where that folder is not writable
// or is the folder the program is installed to (a package), in the user's configuration
// folder (the rules: program_places.h). Reads and writes use the same place for the whole run.

#include <filesystem>

namespace tarvel::settings {

// Whether the program runs from the folder it is installed to (a package); needs a
// QCoreApplication.
bool RunsInstalled();

// The path of OSC.ini; needs a QCoreApplication. The choice is made once and then kept.
std::filesystem::path OscIniPath();

}  // namespace tarvel::settings
