// "Tagebuch-Einstellungen": the three option flags as check boxes and the
// lines per printed page. Its data record is the settings themselves: the
// check boxes' value (the flag bits) first, then the text of the page lines.
#pragma once

#include <memory>

#include "store/settings.h"
#include "toolkit/core/data_record.h"
#include "toolkit/core/dialog.h"

namespace tk {
class Program;
}

namespace velmo {

std::unique_ptr<tk::Dialog> SettingsDialog();

tk::DataRecord SettingsRecord(const store::Settings& settings);
void ApplySettingsRecord(const tk::DataRecord& record, store::Settings& settings);

// Runs the dialog on the settings; they change only when it ends with OK.
void EditSettings(tk::Program& program, store::Settings& settings);

}  // namespace velmo
