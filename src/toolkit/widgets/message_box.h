// Message boxes: a dialog with a text and up to four buttons, run modally;
// returns the command of the pressed button (cancel when the box is left
// with Esc).
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/core/commands.h"
#include "toolkit/core/geometry.h"

namespace tk {

class Program;

namespace message_box {
// The kind (low byte): sets the title.
inline constexpr uint16_t Warning = 0x0000;       // "Warning"
inline constexpr uint16_t Error = 0x0001;         // "Error"
inline constexpr uint16_t Information = 0x0002;   // "Information"
inline constexpr uint16_t Confirmation = 0x0003;  // "Confirm"
// The buttons, in this order from the left.
inline constexpr uint16_t YesButton = 0x0100;     // "~Y~es", cm::Yes
inline constexpr uint16_t NoButton = 0x0200;      // "~N~o", cm::No
inline constexpr uint16_t OKButton = 0x0400;      // "O~K~", cm::OK
inline constexpr uint16_t CancelButton = 0x0800;  // "Cancel", cm::Cancel
inline constexpr uint16_t YesNoCancel = YesButton | NoButton | CancelButton;
inline constexpr uint16_t OKCancel = OKButton | CancelButton;
}  // namespace message_box

// A 40 x 9 box centred on the program's desktop, run modally. `text` is
// CP850; CR breaks a line and ^C at a line start centres it.
Command MessageBox(Program& program, std::string_view text, uint16_t options);
// The same in given bounds (desktop coordinates).
Command MessageBoxRect(Program& program, const Rect& bounds, std::string_view text,
                       uint16_t options);

}  // namespace tk
