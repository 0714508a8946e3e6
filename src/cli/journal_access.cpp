#include "cli/journal_access.h"

#include "store/national_upper_case.h"
#include "store/password_change.h"
#include "store/redo_record.h"
#include "store/year_files.h"
#include "toolkit/terminal/codepage.h"

namespace velmo::cli {

store::Result<std::vector<std::string>> UnfinishedPassFiles(store::FileSystem& files,
                                                            const std::string& journal_dir) {
  std::vector<std::string> found;
  for (const char* name : {store::kTemporaryFileName, store::kRedoRecordFileName}) {
    store::Result<bool> exists = store::FileExistsChecked(files, journal_dir + name);
    if (!exists.ok()) return exists.status();
    if (*exists) found.push_back(name);
  }
  if (store::PasswordChangeInProgress(files, journal_dir)) {
    found.push_back(store::kPasswordChangeFileName);
  }
  return found;
}

bool TypedPasswordMatches(const std::string& typed_utf8, const std::string& password) {
  return store::NationalUpperCase(tk::Cp850FromUtf8(typed_utf8)) ==
         store::NationalUpperCase(password);
}

}  // namespace velmo::cli
