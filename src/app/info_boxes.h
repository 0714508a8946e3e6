// The About box and the memory information.
#pragma once

#include <cstdint>
#include <string>

#include "shared/free_memory.h"

namespace tk {
class Program;
}  // namespace tk

namespace velmo {

// The About box: six centred lines in an information box of 51 by 13.
void AboutBox(tk::Program& program);
// The text of the About box (CP850).
std::string AboutText();

// "Es sind noch <free> Bytes frei und <count or keine> Fenster geöffnet.",
// followed by a remark when more than 2 MiB are free (`free_again`, which is
// asked for separately). CP850.
std::string MemoryInfoText(uint64_t free, int open_windows, uint64_t free_again);

// Shows the memory information in an information box.
void MemoryInfo(tk::Program& program, int open_windows,
                const FreeMemorySource& free_memory);

}  // namespace velmo
