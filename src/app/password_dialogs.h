// The password gate's pieces: the input line that shows stars, the prompt
// dialog, and the comparison that lets the user in.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shared/next_field_input_line.h"
#include "toolkit/core/data_record.h"
#include "toolkit/core/dialog.h"

namespace velmo {

// The characters a password field takes (the password file keeps fewer;
// the store refuses a longer one when it is saved).
inline constexpr int kPasswordFieldLength = 80;

// Draws one "*" per character; editing, the cursor and the data record see
// the real characters.
class PasswordInputLine : public NextFieldInputLine {
 public:
  using NextFieldInputLine::NextFieldInputLine;

  void draw() override;
};

// The longest password the desktop takes for a sealed journal (a
// passphrase: the field scrolls); any other takes kPasswordFieldLength.
inline constexpr int kSealedPasswordFieldLength = 256;

// "Passwort-Eingabe": one password field of up to 80 characters (256 for a
// sealed journal) and an OK button. Its data record is the typed text.
std::unique_ptr<tk::Dialog> PasswordPromptDialog(bool sealed = false);

// Overwrites the text of field `index` of a password dialog's record.
void WipeTypedText(tk::DataRecord& record, size_t index);

}  // namespace velmo
