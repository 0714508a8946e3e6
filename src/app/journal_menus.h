// The menu bar's seven menus and the status line of the journal.
#pragma once

#include <vector>

#include "toolkit/core/menu.h"
#include "toolkit/core/status_line.h"

namespace velmo {

std::vector<tk::MenuItem> JournalMenus();
std::vector<tk::StatusDefinition> JournalStatusLine();

}  // namespace velmo
