// The dialog of "Tag laden": one date typed as day.month.year. Its data
// record is one text of at most 10 characters.
#pragma once

#include "toolkit/core/dialog.h"

namespace velmo {

class DateDialog : public tk::Dialog {
 public:
  static constexpr int kMaxDateText = 10;
  static constexpr char kDatePicture[] = "#[#].#[#].{19,20,21}##";

  DateDialog();
};

}  // namespace velmo
