// The multi-line editor view: shows an EditorText (editor_text.h, which
// holds the text, the line table, the cursor, the selection and the keys)
// and connects it with the keyboard, the mouse and the scroll bars.
//
// The mouse: a click places the cursor (with Shift it extends the
// selection), dragging selects, a double click selects a word, the wheel
// scrolls.
//
// Colours: index 1 of its palette is the text, index 2 the selection; by
// default they map to the owning window's normal and selected text (6, 7).
// An owner in dialog colours may choose other entries of its palette with
// setColourIndexes.
#pragma once

#include <cstddef>
#include <string>

#include "toolkit/editor/editor_text.h"
#include "toolkit/core/view.h"

namespace tk {

class ScrollBar;

class Editor : public View {
 public:
  // Either bar may be null; they are not owned.
  Editor(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical, size_t capacity);

  // The text as length plus bytes. setText resets cursor, selection and
  // undo and redraws.
  void setText(const char* bytes, size_t length);
  size_t getText(char* out, size_t max) const { return model_.getText(out, max); }
  std::string text() const { return model_.text(); }
  size_t length() const { return model_.length(); }
  size_t capacity() const { return model_.capacity(); }

  // Everything else: cursor, selection, lines, clipboard, undo. After
  // changing it directly, call update().
  EditorText& model() { return model_; }
  const EditorText& model() const { return model_; }
  // Brings scroll bars, cursor and screen in line with the model.
  void update();

  // Which entries of the owner's palette the text and the selection use.
  void setColourIndexes(uint8_t text, uint8_t selection);

  void draw() override;
  void handleEvent(Event& event) override;
  void changeBounds(const Rect& bounds) override;
  const Palette& palette() const override { return palette_; }
  // Takes the clipboard of the program it now belongs to.
  void awaken() override;

 protected:
  // Called after every key or mouse action that changed the text.
  virtual void textEdited() {}

 private:
  void updateScrollBars();
  void trackMouse(Event& event);

  EditorText model_;
  ScrollBar* horizontal_;
  ScrollBar* vertical_;
  Palette palette_{6, 7};
  bool syncing_ = false;
};

}  // namespace tk
