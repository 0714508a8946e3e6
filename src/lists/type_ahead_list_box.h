// List boxes that find an item as its first characters are typed. Typed
// characters are matched from a fixed column of every item on (skip), with
// case folded by the national upper-case rule; the cursor stands behind the
// matched characters of the focused item.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/widgets/list_box.h"

namespace velmo::lists {

// The column typed characters are matched from in the lists of days and
// years: their items start with one blank.
inline constexpr uint16_t kListSkip = 1;

class TypeAheadListBox : public tk::ListBox {
 public:
  TypeAheadListBox(const tk::Rect& bounds, int columns, tk::ScrollBar* scroll_bar, uint16_t skip);

  uint16_t skip() const { return skip_; }
  uint16_t typed() const { return typed_; }

  void draw() override;
  void handleEvent(tk::Event& event) override;

 protected:
  // Enter or a double click: a dialog holding the list ends with OK.
  void selectItem(int index) override;

 private:
  // The `length` characters of an item from column skip on, folded and
  // filled with blanks on the left to that length.
  std::string MatchText(int index, size_t length) const;
  // Steps through the matching of a key with a character; false when the
  // key goes to the plain list box handling.
  bool TypeCharacter(uint8_t character);

  uint16_t skip_;
  uint16_t typed_ = 0;
};

// The list of a day list window: choosing a line asks the application to
// open that day (program message cmOpenDayByText); the window stays open.
class DayListBox : public TypeAheadListBox {
 public:
  // `day_text_to_open` receives the text that cmOpenDayByText carries. Its
  // owner (the application) outlives every list window, so the message
  // stays readable even when its window is closed before the application
  // takes the message from the queue.
  DayListBox(const tk::Rect& bounds, int columns, tk::ScrollBar* scroll_bar, uint16_t skip,
             std::string& day_text_to_open)
      : TypeAheadListBox(bounds, columns, scroll_bar, skip), day_text_to_open_(day_text_to_open) {}

 protected:
  void selectItem(int index) override;

 private:
  std::string& day_text_to_open_;
};

}  // namespace velmo::lists
