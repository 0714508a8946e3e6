/*
 * Adapts a Picture to the Validator interface: each keystroke check and the final check go to the
 * picture, and a mismatch is reported in an error box of the input view's program.
 */
#include "toolkit/widgets/picture_validator.h"

#include "toolkit/widgets/message_box.h"
#include "toolkit/core/program.h"
#include "toolkit/core/view.h"

namespace tk {

PictureValidator::PictureValidator(std::string_view picture, bool auto_fill)
    : picture_(picture), auto_fill_(auto_fill) {}

bool PictureValidator::isValidInput(std::string& text, bool no_auto_fill) {
  // Either the caller's request, made for deleting keys, or a validator built without auto_fill is
  // enough to stop filling.
  return picture_.isValidInput(text, no_auto_fill || !auto_fill_);
}

bool PictureValidator::isValid(const std::string& text) { return picture_.isValid(text); }

void PictureValidator::error(View& input) {
  Program* program = input.program();
  if (!program) return;  // a line outside any program has nobody to tell
  MessageBox(*program, picture_.mismatchMessage(), message_box::Error | message_box::OKButton);
}

}  // namespace tk
