/*
 * Shows the manual as a window whose terminal view holds the converted text, and searches it line
 * by line. OpenManual first sends the cmFindManualWindow broadcast, which
 * ManualWindow::handleEvent answers by clearing it. Only when no window answers does it check free
 * memory, read the file and convert it for the screen width. The search text is held by reference,
 * so it lives on from one window to the next. Search stores it in national upper case, and
 * FindLine compares the upper-cased first 255 characters of each line against it.
 */
#include "tools/manual_window.h"

#include <algorithm>
#include <memory>

#include "codepage/national_upper_case.h"
#include "toolkit/core/desktop.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/core/program.h"
#include "toolkit/core/scroll_bar.h"
#include "codepage/codepage.h"
#include "toolkit/widgets/terminal_view.h"
#include "tools/manual_search_dialog.h"
#include "shared/journal_commands.h"
#include "shared/store_error_box.h"

namespace velmo {
namespace {

// Only this much of a line takes part in a search.
constexpr size_t kSearchedLineLength = 255;
// Widest text shown without scrolling, plus frame and scroll bar.
constexpr int kWidestShownText = 77;
constexpr int kFrameColumns = 3;
// Opening refuses below this much free memory.
constexpr uint64_t kManualMemory = 65535;

void ErrorBox(tk::Program& program, const char* utf8) {
  tk::MessageBox(program, tk::Cp850FromUtf8(utf8),
                 tk::message_box::Error | tk::message_box::OKButton);
}

std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ManualWindow::ManualWindow(const tk::Rect& bounds, std::string title, ManualText text,
                           std::string& search_text)
    : tk::Window(bounds, std::move(title), tk::kNoWindowNumber), search_text_(search_text) {
  tk::ScrollBar* vertical = standardScrollBar(true);
  tk::ScrollBar* horizontal = standardScrollBar(false);
  vertical->setKeyboardHandling(true);
  horizontal->setKeyboardHandling(true);
  tk::Rect interior = extent();
  interior.grow(-1, -1);
  // The view's capacity equals kManualViewCapacity, which ManualCapacity never lets the converted
  // text exceed.
  view_ = new tk::TerminalView(interior, horizontal, vertical, kManualViewCapacity);
  insert(view_);
  view_->setText(text.text);
  // The conversion's width and line count become the scroll limits; FindLine later reads limit().y
  // as the number of lines to search.
  view_->setLimit(text.width, text.lines);
  view_->scrollTo(0, 0);
  view_->setCursor(0, 0);
  // Narrows the window to the text. A 78-column text gives min(78, 77) + 3 = 80 columns, and the
  // result is never wider than the desktop; the height stays the desktop's.
  int width = std::min(std::min(text.width, kWidestShownText) + kFrameColumns, bounds.width());
  changeBounds(tk::Rect(bounds.a.x, bounds.a.y, bounds.a.x + width, bounds.b.y));
}

int ManualWindow::FindLine(int first, std::string_view upper_text) const {
  if (upper_text.empty()) return -1;
  int lines = view_->limit().y;
  // A negative start is raised to the first line.
  for (int index = std::max(first, 0); index < lines; ++index) {
    std::string_view line = view_->line(static_cast<size_t>(index)).substr(0, kSearchedLineLength);
    // The line is cut to 255 characters before upper-casing; upper_text must already be upper
    // case, as Search leaves it.
    if (store::NationalUpperCase(line).find(upper_text) != std::string::npos) return index;
  }
  return -1;
}

void ManualWindow::Search() {
  tk::Program* root = program();
  if (!root) return;
  tk::DataRecord record{search_text_};
  if (root->executeDialog(std::make_unique<ManualSearchDialog>(), &record) != tk::cm::OK) return;
  // Kept in upper case, so the next dialog offers it in that form.
  search_text_ = store::NationalUpperCase(record.text(0));
  // The top line has been seen; the search starts below it.
  int found = FindLine(view_->delta().y + 1, search_text_);
  if (found < 0) {
    ErrorBox(*root, "Der Suchtext wurde nicht gefunden !");
    return;
  }
  // The match becomes the top line, so repeating the search moves on to the next match, because
  // the search starts one line below the top.
  view_->scrollTo(0, found);
}

void ManualWindow::handleEvent(tk::Event& event) {
  if (event.isBroadcast(cmFindManualWindow)) {
    // Clearing the broadcast is this window's answer; FindManualWindow depends on it to notice an
    // open manual window.
    clearEvent(event);
    return;
  }
  if (event.isKey()) {
    if (event.key.code == tk::key::CtrlF1) {
      Search();
      clearEvent(event);
      return;
    }
    if (event.key.code == tk::key::Esc) {
      // Esc posts a Close command addressed to this window, so closing runs as an ordinary command
      // rather than directly here.
      putEvent(tk::Event::Message(tk::ev::Command, tk::cm::Close, this));
      clearEvent(event);
      return;
    }
  }
  tk::Window::handleEvent(event);
}

ManualWindow* FindManualWindow(tk::Program& program) {
  if (!program.desktop()) return nullptr;
  tk::View* answered = tk::Message(program.desktop(), tk::ev::Broadcast, cmFindManualWindow);
  // Yields nullptr when no view answered or the answering view is not a manual window.
  return dynamic_cast<ManualWindow*>(answered);
}

void OpenManual(tk::Program& program, store::FileSystem& files, const std::string& path,
                std::string& search_text, const FreeMemorySource& free_memory) {
  tk::Desktop* desktop = program.desktop();
  if (!desktop) return;
  // An open window is only brought forward; memory and the file are not checked again.
  if (ManualWindow* open = FindManualWindow(program)) {
    open->makeFirst();
    open->select();
    return;
  }
  if (free_memory() < kManualMemory) {
    ErrorBox(program, "Zum Laden des Handbuchs ist zu wenig Speicher vorhanden.");
    return;
  }
  // The manual was there at start-up but may have gone since.
  store::Result<std::string> bytes = store::ReadWholeFile(files, path);
  if (!bytes.ok()) {
    ShowStoreError(program, tk::Cp850FromUtf8("Das Handbuch konnte nicht gelesen werden."),
                   bytes.status());
    return;
  }
  // The program's width in columns sets the wrap for a file with CR line ends, at two columns
  // less.
  ManualText text = ConvertManual(*bytes, program.size().x);
  // The window starts over the whole desktop and narrows itself; its title is the part of the path
  // after the last slash.
  program.insertWindow(
      new ManualWindow(desktop->extent(), tk::Cp850FromUtf8(FileNameOf(path)), std::move(text),
                       search_text));
}

}  // namespace velmo
