// Context help: the help file beside the program, opened anew for each
// request, shown in the toolkit's modal help window.
#pragma once

#include <cstdint>
#include <string>

#include "store/file_system.h"

namespace tk {
class Program;
}

namespace velmo {

inline constexpr char kHelpFileName[] = "VELMO2.HLP";

// Shows the topic of `context` from help_dir + VELMO2.HLP and returns
// when the help window is closed; a missing or unreadable file gives
// "Fehler beim Öffnen der Hilfe-Datei". The file is read through `files`.
void ShowContextHelp(tk::Program& program, store::FileSystem& files, const std::string& help_dir,
                     uint16_t context);

}  // namespace velmo
