// The four options kept between runs in VELMO.INI, section VELMO.
#pragma once

#include <cstdint>
#include <string>

#include "store/file_system.h"
#include "store/journal_file_names.h"
#include "store/status.h"

namespace velmo::store {

struct Settings {
  static constexpr uint32_t kUseCompression = 1u << 0;
  static constexpr uint32_t kAutoReorg = 1u << 1;
  static constexpr uint32_t kAutoSave = 1u << 2;

  uint32_t Flags = 0;               // only bits 0..2 are ever set
  std::string LinesPerPage = "66";  // as typed, at most 3 characters

  bool use_compression() const { return (Flags & kUseCompression) != 0; }
  bool auto_reorg() const { return (Flags & kAutoReorg) != 0; }
  bool auto_save() const { return (Flags & kAutoSave) != 0; }
};

inline constexpr char kSettingsSection[] = "VELMO";

// Reads the options from journal_dir + VELMO.INI into `settings` (flags are
// only set, never cleared, so start from the defaults) and returns the
// failure to read it. The file is rewritten in its normalised form only when
// that changes its bytes: a start needs no write, and leaving the file is
// then byte for byte what the rewrite gives. A failing rewrite goes to
// `rewritten`; the options count as loaded all the same.
Status LoadSettings(FileSystem& files, const std::string& journal_dir, Settings& settings,
                    Status& rewritten);
// The same, with a failing rewrite returned when the reading went through.
Status LoadSettings(FileSystem& files, const std::string& journal_dir, Settings& settings);
// Writes the options into journal_dir + VELMO.INI, creating it when missing.
Status StoreSettings(FileSystem& files, const std::string& journal_dir, const Settings& settings);

}  // namespace velmo::store
