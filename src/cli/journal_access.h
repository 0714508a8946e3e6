// What every command-line command looks at before it reads the store:
// whether a pass was left unfinished, and whether a typed password opens
// the journal.
#pragma once

#include <string>
#include <vector>

#include "store/file_system.h"
#include "store/status.h"

namespace velmo::cli {

// The files that show an unfinished pass (a month's MM_YYYY.TMP or an
// earlier version's VELMO.TMP, VELMO.RDO, a password change in progress), by
// name; empty when there is none.
store::Result<std::vector<std::string>> UnfinishedPassFiles(store::FileSystem& files,
                                                            const std::string& journal_dir);

// Whether the typed password (UTF-8, as the terminal delivers it) opens the
// journal whose password file holds `password` (code page 850): the same
// rule as the start-up gate, which ignores the case of a-z, ä, ö and ü.
bool TypedPasswordMatches(const std::string& typed_utf8, const std::string& password);

}  // namespace velmo::cli
