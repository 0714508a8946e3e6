#include "app/notice_box.h"

#include "toolkit/core/program.h"

#include "toolkit/widgets/static_text.h"
#include "codepage/codepage.h"

namespace velmo {
namespace {

constexpr char kNoticeCentre = '\x03';

// Never selected, so never active: the frame stays single-lined even though
// the group it is inserted into is active.
class NoticeWindow : public tk::Window {
 public:
  explicit NoticeWindow(const tk::Rect& bounds)
      : tk::Window(bounds, "Info", tk::kNoWindowNumber, tk::WindowScheme::Blue) {}

  void setState(uint16_t flags, bool enable) override {
    if (enable) flags &= static_cast<uint16_t>(~tk::state::Active);
    if (flags != 0) tk::Window::setState(flags, enable);
  }
};

}  // namespace

std::unique_ptr<tk::Window> NoticeBox(const std::string& first, const std::string& second,
                                      const std::string& third, int width) {
  const int left = 40 - width / 2;
  auto box = std::make_unique<NoticeWindow>(tk::Rect(left, 8, left + width, 15));
  box->setOptions(tk::option::Centred);
  const std::string* lines[3] = {&first, &second, &third};
  const int centre = width / 2;
  for (int row = 0; row < 3; ++row) {
    int half = static_cast<int>(lines[row]->size()) / 2;
    tk::Rect bounds(centre - half, 2 + row, centre + 1 + half, 3 + row);
    std::string text = lines[row]->empty() ? std::string() : kNoticeCentre + *lines[row];
    box->insert(new tk::StaticText(bounds, std::move(text)));
  }
  return box;
}

ShownNotice::ShownNotice(tk::Group& group, const std::string& first, const std::string& second,
                         const std::string& third, int width)
    : box_(group.insert(NoticeBox(first, second, third, width))) {
  // The work it announces does not wait for input: shown now, also while
  // the program's first screen is still being built.
  if (tk::Program* root = box_->program()) root->showFirstFrame();
}

ShownNotice::~ShownNotice() { box_->close(); }

}  // namespace velmo
