// A clipboard: cut and copy in one editor, paste in any other of the same
// program. It holds CP850 bytes; the program owns one (Program::clipboard).
#pragma once

#include <string>
#include <string_view>

namespace tk {

class Clipboard {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string_view text) { text_.assign(text); }
  bool empty() const { return text_.empty(); }

 private:
  std::string text_;
};

}  // namespace tk
