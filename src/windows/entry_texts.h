// The texts an entry window shows about its day: the frame title and the
// two header lines. All results are code page 850.
#pragma once

#include <string>

#include "store/calendar.h"

namespace velmo {

// "Montag, 7.3.1994": weekday, then day.month.year without leading zeros.
std::string EntryTitle(const store::Date& date);
// "Eintrag für       : 07.03.1994".
std::string DateHeaderText(const store::Date& date);
// "Letzte Bearbeitung: 07.03.1994", or "Letzte Bearbeitung: --.--.----" for
// an entry that was never saved.
std::string LastEditText(const store::Date& last_edit);
// DD.MM.YYYY with leading zeros.
std::string TwoDigitDate(const store::Date& date);

}  // namespace velmo
