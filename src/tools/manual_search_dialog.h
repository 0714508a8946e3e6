// The dialog that asks for the text to look for in the manual. The search
// text itself is kept by the caller for the whole run (the application
// keeps it with the manual's place), so that the dialog offers the previous
// one.
#pragma once

#include <string>

#include "toolkit/core/dialog.h"

namespace velmo {

// At most this many characters can be typed.
inline constexpr int kManualSearchTextLength = 80;

// "Suchtext eingeben", 63 x 9, centred; its data record is one text, the
// search text. The input line has the focus; Enter there moves on to "Ok".
class ManualSearchDialog : public tk::Dialog {
 public:
  ManualSearchDialog();
};

}  // namespace velmo
