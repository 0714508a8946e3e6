// The manual viewer: VELMO.DOC in a scrolling window over the whole desktop,
// searched with Ctrl-F1 and closed with Esc. At most one is open; it
// answers the broadcast cmFindManualWindow so that opening it again only
// brings it forward.
#pragma once

#include <string>
#include <string_view>

#include "store/file_system.h"
#include "toolkit/core/window.h"
#include "tools/manual_text.h"
#include "shared/free_memory.h"

namespace tk {
class Program;
class TerminalView;
}  // namespace tk

namespace velmo {

class ManualWindow : public tk::Window {
 public:
  // `bounds` is the whole desktop; the window narrows itself to the text's
  // width. `title` is the file name without its directory. `search_text`
  // is the journal's memory of the last search (upper case), which the
  // search dialog offers again and every search updates.
  ManualWindow(const tk::Rect& bounds, std::string title, ManualText text,
               std::string& search_text);

  tk::TerminalView* view() const { return view_; }
  // Asks for a search text and shows the next line below the top line that
  // holds it, or says that there is none.
  void Search();
  // The first line from `first` on that holds `upper_text` (compared in
  // national upper case), or -1. An empty text is never found.
  int FindLine(int first, std::string_view upper_text) const;

  void handleEvent(tk::Event& event) override;

 private:
  tk::TerminalView* view_;
  std::string& search_text_;
};

// The manual window on the desktop, or nullptr.
ManualWindow* FindManualWindow(tk::Program& program);

// The work of cmReadManual: brings an open manual window forward, or reads
// `path` through `files` and opens one, searching with `search_text` (see
// ManualWindow). Refuses with a message when memory is short or the file
// cannot be read.
void OpenManual(tk::Program& program, store::FileSystem& files, const std::string& path,
                std::string& search_text, const FreeMemorySource& free_memory);

}  // namespace velmo
