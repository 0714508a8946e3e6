// A small box that asks the user to wait while a long operation runs
// without processing events. It is centred where it is inserted, never takes
// the focus from the window behind it, and is drawn the moment it is
// inserted.
#pragma once

#include <memory>
#include <string>

#include "toolkit/window.h"

namespace velmo {

// The three lines are CP850; each is centred on its own row (2, 3, 4) of
// the box, 35 by 7 unless a wider one is asked for. A line longer than the
// box's inside covers the frame and is cut at the box's edges.
inline constexpr int kNoticeBoxWidth = 35;
std::unique_ptr<tk::Window> NoticeBox(const std::string& first, const std::string& second,
                                      const std::string& third, int width = kNoticeBoxWidth);

// Inserts a notice box into `group` for as long as it lives; the box is
// closed (removed and destroyed) when the object goes out of scope.
class ShownNotice {
 public:
  ShownNotice(tk::Group& group, const std::string& first, const std::string& second,
              const std::string& third, int width = kNoticeBoxWidth);
  ~ShownNotice();
  ShownNotice(const ShownNotice&) = delete;
  ShownNotice& operator=(const ShownNotice&) = delete;

 private:
  tk::Window* box_;
};

}  // namespace velmo
