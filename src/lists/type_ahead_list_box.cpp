/*
 * Implements type-ahead lists. Each key with a character extends or shortens a prefix taken from
 * the focused item, and the focus moves to the first item whose folded text from column skip
 * starts with that prefix. typed_ counts the matched characters; draw puts the cursor behind them,
 * and a key without a character resets the count to zero. Enter or a chosen item posts OK, or for
 * day lists the open-day message.
 */
#include "lists/type_ahead_list_box.h"

#include "codepage/national_upper_case.h"
#include "toolkit/core/event.h"
#include "shared/journal_commands.h"

namespace velmo::lists {
namespace {

constexpr uint8_t kBackspace = 8;

}  // namespace

TypeAheadListBox::TypeAheadListBox(const tk::Rect& bounds, int columns, tk::ScrollBar* scroll_bar,
                                   uint16_t skip)
    : tk::ListBox(bounds, columns, scroll_bar), skip_(skip) {
  showCursor();
}

void TypeAheadListBox::draw() {
  tk::ListBox::draw();
  tk::Point origin = focusedTextOrigin();
  cursor_ = {origin.x + skip_ + typed_, origin.y};
}

std::string TypeAheadListBox::MatchText(int index, size_t length) const {
  const std::string& item = itemText(index);
  // An item no longer than skip gives an empty part, which is then padded; for example, skip 1,
  // item " 1994", length 2 gives "19".
  std::string part = item.size() > skip_ ? item.substr(skip_, length) : std::string();
  part = store::NationalUpperCase(part);
  if (part.size() < length) part.insert(0, length - part.size(), ' ');
  return part;
}

bool TypeAheadListBox::TypeCharacter(uint8_t character) {
  // The prefix is rebuilt from the focused item, so after the focus moves by mouse or arrow keys
  // typing continues from the new item.
  std::string prefix = MatchText(focusedIndex(), typed_);
  uint8_t folded = store::NationalUpperCase(character);
  if (folded == kBackspace) {
    if (!prefix.empty()) prefix.pop_back();
  } else if (folded >= 32) {
    prefix.push_back(static_cast<char>(folded));
  } else {
    return false;
  }
  for (int index = 0; index < itemCount(); ++index) {
    if (MatchText(index, prefix.size()) != prefix) continue;
    typed_ = static_cast<uint16_t>(prefix.size());
    // focusItem redraws, and the draw puts the cursor behind the match.
    focusItem(index);
    return true;
  }
  // The key is consumed even when it matches nothing, so typed_ and the focus stay as they were.
  return true;  // no item matches: the character is dropped
}

void TypeAheadListBox::handleEvent(tk::Event& event) {
  // A double click reaches selectItem through the list box; mouse moves
  // of the focus leave the typed count as it is.
  if (event.isKey() && event.key.code == tk::key::Enter) {
    selectItem(focusedIndex());
    clearEvent(event);
    return;
  }
  if (event.isKey() && itemCount() > 0) {
    uint8_t character = event.key.character();
    if (character == 0) {
      typed_ = 0;
    } else if (TypeCharacter(character)) {
      clearEvent(event);
      return;
    }
  }
  tk::ListBox::handleEvent(event);
}

void TypeAheadListBox::selectItem(int /*index*/) {
  putEvent(tk::Event::Message(tk::ev::Command, tk::cm::OK));
}

void DayListBox::selectItem(int index) {
  // Guards against an empty list or an index out of range, so no message is posted.
  if (index < 0 || index >= itemCount()) return;
  day_text_to_open_ = itemText(index);
  putEvent(tk::Event::Message(tk::ev::ProgramMessage, cmOpenDayByText, &day_text_to_open_));
}

}  // namespace velmo::lists
