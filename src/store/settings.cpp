/*
 * Maps the three option bits and the lines-per-page text onto keys of VELMO.INI through IniFile,
 * sharing the kFlagKeys table so that each bit listed there is both read and written. Loading only
 * sets the bits whose value IsYes accepts. Storing writes every key back and closes the file.
 */
#include "store/settings.h"

#include "store/ini_file.h"

namespace velmo::store {

namespace {

struct FlagKey {
  const char* key;
  uint32_t bit;
};
constexpr FlagKey kFlagKeys[] = {
    {"UseCompression", Settings::kUseCompression},
    {"AutoReorg", Settings::kAutoReorg},
    {"AutoSave", Settings::kAutoSave},
};
constexpr char kLinesPerPageKey[] = "Druckzeilen";

}  // namespace

Status LoadSettings(FileSystem& files, const std::string& journal_dir, Settings& settings,
                    Status& rewritten) {
  rewritten = Status::Ok();
  Result<IniFile> ini = IniFile::Open(files, journal_dir + kSettingsFileName, kSettingsSection);
  if (!ini.ok()) return ini.status();
  for (const FlagKey& flag : kFlagKeys) {
    if (IsYes(ini->ReadString(flag.key))) settings.Flags |= flag.bit;
  }
  std::string lines = ini->ReadString(kLinesPerPageKey);
  // An empty or missing value keeps the caller's default, and a longer one is cut to its first
  // three characters: "1200" becomes "120".
  if (!lines.empty()) settings.LinesPerPage = lines.substr(0, 3);
  // Loading changes no line, so the rewrite only normalises line ends and
  // headers; a file already in that form is left alone.
  if (!ini->Unchanged()) rewritten = ini->Close();
  return Status::Ok();
}

Status LoadSettings(FileSystem& files, const std::string& journal_dir, Settings& settings) {
  Status rewritten;
  Status read = LoadSettings(files, journal_dir, settings, rewritten);
  // A failed read is returned first; otherwise the rewrite's status, which stays Ok when no
  // rewrite was needed.
  return read.ok() ? rewritten : read;
}

Status StoreSettings(FileSystem& files, const std::string& journal_dir, const Settings& settings) {
  Result<IniFile> ini = IniFile::Open(files, journal_dir + kSettingsFileName, kSettingsSection);
  if (!ini.ok()) return ini.status();
  for (const FlagKey& flag : kFlagKeys) {
    ini->WriteString(flag.key, BoolToYesNo((settings.Flags & flag.bit) != 0));
  }
  ini->WriteString(kLinesPerPageKey, settings.LinesPerPage);
  return ini->Close();
}

}  // namespace velmo::store
