// The status line: a row of keys ("~F2~ Speichern") that are chosen by
// their key or a click, plus hidden keys that work by key only. Which keys
// apply depends on the current help context: one definition per range.
// The program offers it every key and every click on its row before the
// event goes anywhere else, so its keys work in modal dialogs too.
#pragma once

#include <string>
#include <vector>

#include "toolkit/core/view.h"

namespace tk {

struct StatusItem {
  std::string text;   // CP850 with "~" marks; empty: a hidden key
  KeyCode key = 0;
  Command command = 0;
};

struct StatusDefinition {
  uint16_t minimum = 0;
  uint16_t maximum = 0xFFFF;
  std::vector<StatusItem> items;
};

StatusItem StatusKey(std::string text, KeyCode key, Command command);
// The keys every program wants: Alt-X quit, F10 menu, Alt-F3 close, F5 zoom,
// Ctrl-F5 move/resize, F6 next window, Shift-F6 previous window.
std::vector<StatusItem> StandardHiddenStatusKeys();

class StatusLine : public View {
 public:
  StatusLine(const Rect& bounds, std::vector<StatusDefinition> definitions);

  // Redraws when the current help context selects another definition.
  void update();
  // The definition that applies now (nullptr: none).
  const StatusDefinition* currentDefinition() const;
  // The visible item under column x, or nullptr.
  const StatusItem* itemAt(int x) const;
  // A short note (CP850) shown in place of the keys until clearNote(); the
  // keys still work meanwhile, and a click on the row only takes the note
  // away.
  void showNote(std::string note);
  void clearNote();
  const std::string& note() const { return note_; }

  void draw() override;
  void handleEvent(Event& event) override;
  const Palette& palette() const override;

 private:
  void drawWith(const StatusItem* pressed);
  std::vector<StatusDefinition> definitions_;
  const StatusDefinition* shown_ = nullptr;
  std::string note_;
};

}  // namespace tk
