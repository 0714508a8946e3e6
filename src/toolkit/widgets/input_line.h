// A one-line text input. The text scrolls sideways when it is longer than
// the field, with arrows at the ends showing that more lies beyond. Cursor
// keys, Home/End, Backspace, Del; Ins switches to overwriting (block
// cursor); Shift with the cursor keys or a mouse drag selects; the whole
// text is selected when the field takes the focus, and typing replaces the
// selection. Its data is one text field of at most maxLength bytes.
#pragma once

#include <memory>
#include <string>

#include "toolkit/widgets/validator.h"
#include "toolkit/core/view.h"

namespace tk {

class InputLine : public View {
 public:
  InputLine(const Rect& bounds, int max_length, std::unique_ptr<Validator> validator = nullptr);

  const std::string& text() const { return text_; }
  // Sets the text (cut to maxLength), selects all of it and redraws.
  void setText(std::string text);
  int maxLength() const { return max_length_; }
  Validator* validator() const { return validator_.get(); }
  void setValidator(std::unique_ptr<Validator> validator) { validator_ = std::move(validator); }
  int cursorPosition() const { return cursor_position_; }
  int selectionStart() const { return selection_start_; }
  int selectionEnd() const { return selection_end_; }
  void selectAll(bool enable);
  bool overwriting() const { return overwrite_; }

  void draw() override;
  void handleEvent(Event& event) override;
  void setState(uint16_t flags, bool enable) override;
  bool valid(Command command) override;
  const Palette& palette() const override;
  size_t dataSize() const override { return 1; }
  void loadData(const DataRecord& record, size_t& position) override;
  void storeData(DataRecord& record, size_t& position) const override;

 protected:
  // What the field shows for its text: the text itself; a password field
  // shows one mark per character instead.
  virtual std::string shownText() const { return text_; }
  // The index of the first character in view.
  int firstVisible() const { return first_visible_; }

 private:
  bool handleKey(const Event& event);
  void deleteSelection();
  // Keeps the cursor inside the visible part.
  void scrollToCursor();
  void moveCursor(int position, bool extend);
  int positionAt(int column) const;

  std::string text_;
  int max_length_;
  std::unique_ptr<Validator> validator_;
  int cursor_position_ = 0;
  int first_visible_ = 0;
  int selection_start_ = 0;
  int selection_end_ = 0;
  int anchor_ = 0;
  bool overwrite_ = false;
};

}  // namespace tk
