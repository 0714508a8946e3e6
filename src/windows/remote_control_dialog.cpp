/*
 * The remote control dialog turns its four buttons' commands into day and month step messages and
 * offers them to the desktop's views, so an entry window behind the dialog moves. DeliverStep
 * fixes the order once, from a copy of the subviews, and skips any view that closed during
 * delivery.
 */
#include "windows/remote_control_dialog.h"

#include <algorithm>
#include <vector>

#include "toolkit/widgets/button.h"
#include "toolkit/widgets/static_text.h"
#include "shared/journal_commands.h"

namespace velmo {

RemoteControlDialog::RemoteControlDialog() : tk::Dialog(tk::Rect(32, 7, 51, 16), "RC") {
  insert(new tk::Button(tk::Rect(2, 2, 9, 4), "<<-", cmRcPrevDay, tk::button_flag::Normal));
  insert(new tk::Button(tk::Rect(10, 2, 17, 4), "->>", cmRcNextDay, tk::button_flag::Normal));
  insert(new tk::StaticText(tk::Rect(8, 1, 11, 2), "Tag"));
  insert(new tk::Button(tk::Rect(2, 6, 9, 8), "<<-", cmRcPrevMonth, tk::button_flag::Normal));
  insert(new tk::Button(tk::Rect(10, 6, 17, 8), "->>", cmRcNextMonth, tk::button_flag::Normal));
  insert(new tk::StaticText(tk::Rect(7, 5, 12, 6), "Monat"));
}

tk::View* RemoteControlDialog::DeliverStep(tk::Group& desktop, tk::Command step) {
  // A copy: a step may ask a question, which inserts and removes a box.
  std::vector<tk::View*> views = desktop.subviews();
  if (views.empty()) return nullptr;
  // The last subview is the front one (the dialog), so reversing without it gives front to back
  // from just behind it; the front view comes last. With [A, B, C] the order is B, A, C.
  std::vector<tk::View*> order(views.rbegin() + 1, views.rend());
  order.push_back(views.back());
  for (tk::View* view : order) {
    // Skip a view that an earlier receiver closed meanwhile.
    const std::vector<tk::View*>& now = desktop.subviews();
    if (std::find(now.begin(), now.end(), view) == now.end()) continue;
    if (tk::View* taker = tk::Message(view, tk::ev::ProgramMessage, step)) return taker;
  }
  return nullptr;
}

void RemoteControlDialog::handleEvent(tk::Event& event) {
  if (event.isCommand()) {
    tk::Command step = 0;
    switch (event.message.command) {
      case cmRcPrevDay: step = cmPrevDay; break;
      case cmRcNextDay: step = cmNextDay; break;
      case cmRcPrevMonth: step = cmPrevMonth; break;
      case cmRcNextMonth: step = cmNextMonth; break;
      default: break;
    }
    // Only the four remote-control commands are taken here; anything else gets the dialog's usual
    // handling.
    if (step != 0) {
      clearEvent(event);
      if (owner()) DeliverStep(*owner(), step);
      return;
    }
  }
  tk::Dialog::handleEvent(event);
}

}  // namespace velmo
