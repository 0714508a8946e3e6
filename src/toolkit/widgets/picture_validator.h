// The input line's validator for input pictures (picture.h): every key is
// checked against the picture (literals filled in when automatic filling
// is on), the finished text on valid(), and a text that does not match
// brings the error box "Input does not conform to picture:\r <picture>".
#pragma once

#include <string>
#include <string_view>

#include "toolkit/widgets/picture.h"
#include "toolkit/widgets/validator.h"

namespace tk {

class PictureValidator : public Validator {
 public:
  PictureValidator(std::string_view picture, bool auto_fill);

  const Picture& picture() const { return picture_; }
  bool autoFill() const { return auto_fill_; }

  bool isValidInput(std::string& text, bool no_auto_fill) override;
  bool isValid(const std::string& text) override;
  void error(View& input) override;

 private:
  Picture picture_;
  bool auto_fill_;
};

}  // namespace tk
