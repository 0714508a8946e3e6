/*
 * Builds and runs modal message dialogs. Run titles a new dialog by the kind in the low byte of
 * options, adds the text and a centred row of buttons for each flag set in the high byte, then
 * returns the result of the program's executeDialog. MessageBox and MessageBoxRect differ only in
 * their bounds and in centring.
 */
#include "toolkit/widgets/message_box.h"

#include <string>
#include <vector>

#include "toolkit/widgets/button.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/program.h"
#include "toolkit/widgets/static_text.h"

namespace tk {
namespace {

constexpr int kButtonWidth = 10;
constexpr int kButtonGap = 2;

const char* TitleOf(uint16_t options) {
  // Only the low byte picks the title, and any unlisted kind falls back to "Warning".
  switch (options & 0x00FF) {
    case message_box::Error: return "Error";
    case message_box::Information: return "Information";
    case message_box::Confirmation: return "Confirm";
    default: return "Warning";
  }
}

Command Run(Program& program, Rect bounds, bool centred, std::string_view text,
            uint16_t options) {
  auto* dialog = new Dialog(bounds, TitleOf(options));
  if (centred) dialog->addOptions(option::Centred);
  int width = bounds.width();
  int height = bounds.height();
  // The text area starts at column 3, row 2 and leaves the bottom three rows for the buttons.
  dialog->insert(new StaticText(Rect(3, 2, width - 2, height - 3), std::string(text)));

  struct Choice {
    uint16_t flag;
    const char* title;
    Command command;
  };
  static constexpr Choice kChoices[] = {{message_box::YesButton, "~Y~es", cm::Yes},
                                        {message_box::NoButton, "~N~o", cm::No},
                                        {message_box::OKButton, "O~K~", cm::OK},
                                        {message_box::CancelButton, "Cancel", cm::Cancel}};
  std::vector<const Choice*> chosen;
  for (const Choice& choice : kChoices) {
    if (options & choice.flag) chosen.push_back(&choice);
  }
  int count = static_cast<int>(chosen.size());
  // The buttons are centred as one block: three buttons take 3 * 10 + 2 * 2 = 34 columns and start
  // at (40 - 34) / 2 = 3.
  int total = count * kButtonWidth + (count > 0 ? (count - 1) * kButtonGap : 0);
  int x = (width - total) / 2;
  for (int i = 0; i < count; ++i) {
    // The leftmost chosen button is the default.
    uint8_t flags = i == 0 ? button_flag::Default : button_flag::Normal;
    dialog->insert(new Button(Rect(x, height - 3, x + kButtonWidth, height - 1), chosen[i]->title,
                              chosen[i]->command, flags));
    x += kButtonWidth + kButtonGap;
  }
  return program.executeDialog(dialog);
}

}  // namespace

Command MessageBox(Program& program, std::string_view text, uint16_t options) {
  // The box is placed at the origin, and the Centred option moves it to the middle.
  return Run(program, Rect(0, 0, 40, 9), true, text, options);
}

Command MessageBoxRect(Program& program, const Rect& bounds, std::string_view text,
                       uint16_t options) {
  return Run(program, bounds, false, text, options);
}

}  // namespace tk
