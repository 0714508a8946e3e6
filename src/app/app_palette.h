// The journal's colours: the toolkit's application colours, with the help
// window's eight entries (128..135) fixed to the colours the help window of
// this program has always had.
#pragma once

#include "toolkit/core/palette.h"

namespace velmo {

const tk::Palette& AppPalette(tk::ScreenMode mode);

}  // namespace velmo
