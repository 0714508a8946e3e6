// An input line's validator that checks the text against an input picture
// (toolkit/picture.h) on every key and when the dialog ends with OK; a
// mismatch is told in an error box with the toolkit's own wording.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/picture.h"
#include "toolkit/validator.h"

namespace velmo {

class PictureValidator : public tk::Validator {
 public:
  // Without `auto_fill` the literals of the picture are never typed for the
  // user.
  PictureValidator(std::string_view picture, bool auto_fill);

  bool isValidInput(std::string& text, bool no_auto_fill) override;
  bool isValid(const std::string& text) override;
  void error() override;

  const tk::Picture& picture() const { return picture_; }

 private:
  tk::Picture picture_;
  bool auto_fill_;
};

}  // namespace velmo
