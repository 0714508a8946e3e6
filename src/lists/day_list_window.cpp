#include "lists/day_list_window.h"

#include <algorithm>

#include "lists/type_ahead_list_box.h"
#include "toolkit/core/scroll_bar.h"

namespace velmo::lists {

DayListWindow::DayListWindow(std::string title, std::string& day_text_to_open)
    : tk::Dialog(tk::Rect(0, 0, 28, kFullHeight), std::move(title)) {
  auto* scroll_bar = new tk::ScrollBar(tk::Rect(26, 1, 27, kFullHeight - 1));
  scroll_bar->setGrowMode(tk::grow::HiY);
  insert(scroll_bar);
  list_ = new DayListBox(tk::Rect(1, 1, 26, kFullHeight - 1), 1, scroll_bar, kListSkip,
                         day_text_to_open);
  list_->setGrowMode(tk::grow::HiY);
  insert(list_);
  // The desktop passes its height changes on; changeBounds decides.
  setGrowMode(tk::grow::HiY);
}

void DayListWindow::changeBounds(const tk::Rect& bounds) {
  tk::Rect fitted = bounds;
  if (owner()) {
    int height = std::min(kFullHeight, std::max(owner()->size().y, 3));
    fitted.b.y = fitted.a.y + height;
  }
  tk::Dialog::changeBounds(fitted);
}

void DayListWindow::awaken() {
  tk::Dialog::awaken();
  changeBounds(bounds());
}

void DayListWindow::handleEvent(tk::Event& event) {
  if (event.isKey() && event.key.code == tk::key::Esc) {
    // The window stays beside the entry windows until it is closed on
    // purpose (close icon, Alt-F3); Esc reaches its controls but is not
    // turned into cancel.
    tk::Window::handleEvent(event);
    return;
  }
  tk::Dialog::handleEvent(event);
}

tk::DataRecord DayListRecord(const DayLineCollection& lines) {
  return tk::DataRecord{tk::ListData{lines.lines(), 0}};
}

YearChooserDialog::YearChooserDialog() : tk::Dialog(tk::Rect(25, 7, 54, 15), "Jahre") {
  auto* scroll_bar = new tk::ScrollBar(tk::Rect(27, 1, 28, 7));
  insert(scroll_bar);
  list_ = new TypeAheadListBox(tk::Rect(1, 1, 27, 7), 3, scroll_bar, kListSkip);
  insert(list_);
}

}  // namespace velmo::lists
