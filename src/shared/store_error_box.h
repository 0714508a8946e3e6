// The error box for a failed load or save: names the file and the system's
// error text. The box grows with a long file name (up to the desktop's
// width), so the name is seen whole wherever the journal lives.
#pragma once

#include <string_view>

#include "store/status.h"

namespace tk {
class Program;
}  // namespace tk

namespace velmo {

// `what` is the first line (CP850), for example "Der Eintrag konnte nicht
// gespeichert werden."; the status must be an error.
// The box runs in `program`.
void ShowStoreError(tk::Program& program, std::string_view what, const store::Status& status);

// The same box for a text of its own (CP850, lines parted by '\r').
void ShowErrorText(tk::Program& program, std::string_view text);

}  // namespace velmo
