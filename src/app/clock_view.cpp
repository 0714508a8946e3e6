#include "app/clock_view.h"

#include <utility>

namespace velmo {
namespace {

constexpr int16_t kDrawsPerRefresh = 10;
// The clock has no palette: colour 2 of the application is the menu bar's
// normal text, so the clock looks like part of the bar.
constexpr int kClockColour = 2;

}  // namespace

ClockView::ClockView(int x, int y, TimeSource time)
    : tk::View(tk::Rect(x, y, x + 6, y + 1)), time_(std::move(time)) {
  // The clock stays at its column of the top row whatever the screen width.
}

void ClockView::draw() {
  ++refresh_count_;
  if (refresh_count_ != kDrawsPerRefresh) return;
  ClockTime now = time_();
  char text[7] = {' ',
                  static_cast<char>('0' + now.hour / 10 % 10),
                  static_cast<char>('0' + now.hour % 10),
                  ':',
                  static_cast<char>('0' + now.minute / 10 % 10),
                  static_cast<char>('0' + now.minute % 10),
                  '\0'};
  writeText(0, 0, text, kClockColour);
  refresh_count_ = 0;
}

}  // namespace velmo
