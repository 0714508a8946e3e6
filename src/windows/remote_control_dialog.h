// The remote control: a small modeless dialog with a day and a month step in
// each direction. Its buttons step the frontmost entry window behind it,
// whatever other windows lie in between.
#pragma once

#include "toolkit/core/dialog.h"

namespace velmo {

class RemoteControlDialog : public tk::Dialog {
 public:
  RemoteControlDialog();

  void handleEvent(tk::Event& event) override;

  // Offers a step message to the desktop's views front to back, beginning
  // behind the front view and ending with it, until one consumes it. Returns
  // that view or nullptr.
  static tk::View* DeliverStep(tk::Group& desktop, tk::Command step);
};

}  // namespace velmo
