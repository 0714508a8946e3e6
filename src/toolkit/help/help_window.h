// Context help: a modal window titled "Hilfe" that shows the topic of a
// help context from a help file (help_file.h). Cross-references are
// highlighted; Tab and Shift-Tab move between them, Enter (or a double
// click) follows the selected one; the cursor keys, PgUp, PgDn and the
// wheel scroll; Esc closes. A context without a topic shows
// " Zu diesem Thema ist keine Hilfe verfügbar.".
//
// Colours: the help window's eight entries of the application palette
// (app_colour::HelpWindow, the window scheme Help), laid out as a window's:
// frame passive, frame active, frame icons, scroll bar page, scroll bar
// controls, text, cross-reference, selected cross-reference.
#pragma once

#include <cstdint>

#include "toolkit/help/help_file.h"
#include "toolkit/widgets/scroller.h"
#include "toolkit/core/window.h"

namespace tk {

// The text shown for a context that has no topic (CP850).
std::string NoHelpText();

// The scrolling interior of the help window.
class HelpViewer : public Scroller {
 public:
  HelpViewer(const Rect& bounds, ScrollBar* horizontal, ScrollBar* vertical, const HelpFile& file,
             uint32_t context);

  // Shows a topic by number (-1 or a number the file lacks: the no-help
  // text), scrolled to its top with its first cross-reference selected.
  void showTopic(int topic);
  int topicNumber() const { return topic_; }
  // The lines shown (CP850).
  const std::vector<std::string>& lines() const { return *lines_; }
  // Index of the selected cross-reference in the topic, or -1.
  int selectedReference() const { return selected_; }
  void selectReference(int index);
  // Follows the selected cross-reference.
  void followReference();

  void draw() override;
  void handleEvent(Event& event) override;
  const Palette& palette() const override;

 private:
  const std::vector<HelpCrossReference>& references() const;
  int referenceAt(Point local) const;
  void scrollToReference();

  const HelpFile& file_;
  int topic_ = -1;
  const std::vector<std::string>* lines_;
  int selected_ = -1;
  std::vector<std::string> no_help_lines_;
};

class HelpWindow : public Window {
 public:
  // The window keeps its own copy of the file. It is centred in its owner.
  HelpWindow(HelpFile file, uint32_t context);

  HelpViewer* viewer() const { return viewer_; }
  const HelpFile& file() const { return file_; }

  void handleEvent(Event& event) override;

 private:
  HelpFile file_;
  HelpViewer* viewer_;
};

}  // namespace tk
