// The password gate's pieces: the input line that shows stars, the prompt
// dialog, and the comparison that lets the user in.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shared/next_field_input_line.h"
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

// "Passwort-Eingabe": one password field of up to 80 characters and an OK
// button. Its data record is the typed text.
std::unique_ptr<tk::Dialog> PasswordPromptDialog();

}  // namespace velmo
