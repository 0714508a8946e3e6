#include "store/journal_file_names.h"

#include <algorithm>
#include <string>

#include "store/file_system.h"

namespace velmo::store {
namespace {

// Every name the store and the installation put into the journal folder.
constexpr std::string_view kJournalPatterns[] = {
    "VLM_*.IDX",   "??_????.TXT", "??_????.TMP", "VELMO.INI", "VELMO.BIN",
    "VELMO.KEY",   "VELMO.PWC",   "VELMO.SLP",   "VELMO.RDO", "VELMO.LCK",
    "VELMO.TMP",   "VELMO.DOC",   "VELMO2.HLP",
};

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return upper;
}

// Takes out one marker that a sync service puts into the name of a
// conflicting copy; false when there is none.
bool RemoveConflictMarker(std::string& name) {
  const std::string upper = Upper(name);
  // Syncthing: "<stem>.sync-conflict-<date>-<time>-<device>[.<ext>]".
  if (size_t at = upper.find(".SYNC-CONFLICT-"); at != std::string::npos) {
    size_t end = name.find('.', at + 1);
    if (end == std::string::npos) end = name.size();
    name.erase(at, end - at);
    return true;
  }
  // Dropbox, Nextcloud, ownCloud and the like: "<stem> (... conflicted copy
  // ...).<ext>", in German "... Konflikt ...".
  for (size_t open = upper.find(" ("); open != std::string::npos;
       open = upper.find(" (", open + 1)) {
    const size_t close = upper.find(')', open);
    if (close == std::string::npos) break;
    const std::string_view inside = std::string_view(upper).substr(open, close - open);
    if (inside.find("CONFLICT") != std::string_view::npos ||
        inside.find("KONFLIKT") != std::string_view::npos) {
      name.erase(open, close + 1 - open);
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsJournalFileName(std::string_view name) {
  std::string plain(name);
  while (RemoveConflictMarker(plain)) {
  }
  // A replacement written beside its file.
  const std::string upper = Upper(plain);
  if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".NEW") == 0) {
    plain.resize(plain.size() - 4);
  }
  return std::any_of(std::begin(kJournalPatterns), std::end(kJournalPatterns),
                     [&](std::string_view pattern) {
                       return MatchesPatternIgnoringCase(plain, pattern);
                     });
}

}  // namespace velmo::store
