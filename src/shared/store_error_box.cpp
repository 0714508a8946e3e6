/*
 * Sizes and centres an error box on the desktop from its text. The width follows the longest
 * '\r'-separated line and the height follows the rows that text wraps into. Each is kept between a
 * standard size and the desktop's size. Without a desktop, the toolkit's default box is shown
 * instead.
 */
#include "shared/store_error_box.h"

#include <algorithm>
#include <string>

#include "toolkit/core/desktop.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/core/program.h"
#include "toolkit/widgets/static_text.h"
#include "codepage/codepage.h"

namespace velmo {
namespace {

// The message box puts its text in columns 3..width-2 and rows 2..height-3.
constexpr int kTextMarginX = 5;
constexpr int kTextMarginY = 5;
constexpr int kStandardWidth = 40;
constexpr int kStandardHeight = 9;

}  // namespace

void ShowStoreError(tk::Program& program, std::string_view what, const store::Status& status) {
  // File names come from the system in UTF-8; the screen takes CP850.
  ShowErrorText(program, std::string(what) + "\r" + tk::Cp850FromUtf8(status.Message()));
}

void ShowErrorText(tk::Program& program, std::string_view shown) {
  std::string text(shown);
  if (!program.desktop()) {
    tk::MessageBox(program, text, tk::message_box::Error | tk::message_box::OKButton);
    return;
  }
  tk::Point room = program.desktop()->size();
  int longest = 0;
  size_t start = 0;
  // The <= also measures the empty piece after a trailing '\r', and it handles an empty text. The
  // loop ends once start passes the size.
  while (start <= text.size()) {
    size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    longest = std::max(longest, static_cast<int>(end - start));
    start = end + 1;
  }
  // For example, a 50-column line gives 55 columns on an 80-column desktop, and short lines keep
  // 40. The upper bound never falls below 40, so the bounds stay ordered.
  int width = std::clamp(longest + kTextMarginX, kStandardWidth, std::max(kStandardWidth, room.x));
  int rows = static_cast<int>(tk::StaticText::Wrap(text, width - kTextMarginX).size());
  int height =
      std::clamp(rows + kTextMarginY, kStandardHeight, std::max(kStandardHeight, room.y));
  // Only a desktop narrower or lower than the standard box makes this negative, so the box then
  // starts at the edge.
  int x = std::max(0, (room.x - width) / 2);
  int y = std::max(0, (room.y - height) / 2);
  tk::MessageBoxRect(program, tk::Rect(x, y, x + width, y + height), text,
                     tk::message_box::Error | tk::message_box::OKButton);
}

}  // namespace velmo
