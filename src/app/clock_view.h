// The clock on the menu bar: six cells, " HH:MM". It is redrawn from the
// idle hook on every idle cycle but writes only on every tenth draw, so the
// clock is read about twice a second, not twenty times.
#pragma once

#include <cstdint>
#include <functional>

#include "toolkit/core/view.h"

namespace velmo {

struct ClockTime {
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
};

class ClockView : public tk::View {
 public:
  // The environment's clock (store::Environment::Now), or a fixed one.
  using TimeSource = std::function<ClockTime()>;

  // Covers columns x..x+5 of row y.
  ClockView(int x, int y, TimeSource time);

  // Refresh: counts the draw and writes the time on every tenth.
  void draw() override;
  int16_t refreshCount() const { return refresh_count_; }

 private:
  TimeSource time_;
  int16_t refresh_count_ = 0;
};

}  // namespace velmo
