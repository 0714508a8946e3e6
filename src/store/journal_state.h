// What the running program knows about its journal: set up at start-up,
// read by every load and save, changed by the settings dialog and the
// password change. One object, owned by the main procedure and handed to
// the application and its windows.
#pragma once

#include <string>

#include "store/calendar.h"
#include "store/file_system.h"
#include "store/journal_store.h"
#include "store/settings.h"

namespace velmo::store {

struct JournalState {
  std::string journal_dir;  // ends in '/'; every data file lives here
  FileSystem* files = nullptr;  // the environment's; never null once set up
  std::string password;     // the cipher key's exact bytes (code page 850)
  bool password_changed = false;
  // The data key of a sealed journal, opened at the gate; null otherwise.
  SealKey seal_key;
  Settings settings;
  Date today;               // read once at start-up, kept across midnight

  // The context of a load or save made now, with the settings as they are.
  StoreContext Context() const {
    StoreContext context;
    context.journal_dir = journal_dir;
    context.files = files;
    context.password = password;
    context.seal_key = seal_key;
    context.use_compression = settings.use_compression();
    context.today = DayNumberOf(today.day, today.month, today.year);
    return context;
  }
};

}  // namespace velmo::store
