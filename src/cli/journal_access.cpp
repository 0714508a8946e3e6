#include "cli/journal_access.h"

#include "store/password_file.h"
#include "store/password_change.h"
#include "store/redo_record.h"
#include "store/seal_pass.h"
#include "store/year_files.h"
#include "codepage/codepage.h"

namespace velmo::cli {

store::Result<std::vector<std::string>> UnfinishedPassFiles(store::FileSystem& files,
                                                            const std::string& journal_dir) {
  // A round of a pass keeps each month's new text under a temporary name of
  // its own (MM_YYYY.TMP; VELMO.TMP from earlier versions) beside its redo
  // record.
  store::Result<std::vector<std::string>> names = files.ListDirectory(journal_dir);
  if (!names.ok()) return names.status();
  std::vector<std::string> found;
  for (const std::string& name : *names) {
    if (store::IsTemporaryFileName(name)) found.push_back(name);
  }
  store::Result<bool> redo =
      store::FileExistsChecked(files, journal_dir + store::kRedoRecordFileName);
  if (!redo.ok()) return redo.status();
  if (*redo) found.push_back(store::kRedoRecordFileName);
  if (store::PasswordChangeInProgress(files, journal_dir)) {
    found.push_back(store::kPasswordChangeFileName);
  }
  if (store::SealPassInProgress(files, journal_dir)) {
    found.push_back(store::kSealProgressFileName);
  }
  return found;
}

bool TypedPasswordMatches(const std::string& typed_utf8, const std::string& password) {
  return store::PasswordMatches(tk::Cp850FromUtf8(typed_utf8), password);
}

}  // namespace velmo::cli
