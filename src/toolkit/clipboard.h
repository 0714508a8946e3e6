// The program's own clipboard: cut and copy in one editor, paste in any
// other. It holds CP850 bytes and lives as long as the program.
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

// The clipboard that every editor shares unless it is given another one.
Clipboard& ProgramClipboard();

}  // namespace tk
