// Writes a small journal for the command-line scenario into the folder
// named by its argument: the password "Rose" and three entries of 1996
// (compressed and enciphered, plain, compressed), all last saved on
// 12.3.1996.
#include <cstdio>
#include <string>

#include "store/journal_store.h"
#include "store/password_file.h"
#include "codepage/codepage.h"
#include "support/test_environment.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cli_seed FOLDER/\n");
    return 64;
  }
  using namespace velmo::store;
  const std::string dir = std::string(argv[1]) + "/";
  if (!WritePasswordFile(velmo::testing::DiskFiles(), dir, "Rose").ok()) return 2;
  struct Seed {
    Date date;
    const char* text;
    int mood;
    bool compressed;
    bool enciphered;
  } seeds[] = {
      {{28, 2, 1996}, "Geheimer Eintrag mit Grüßen.\r\nZweite Zeile.", -10, true, true},
      {{29, 2, 1996}, "Schalttag.", 0, false, true},
      {{1, 3, 1996}, "Frühling!", 10, true, true},
  };
  for (const Seed& seed : seeds) {
    StoreContext context;
    context.files = &velmo::testing::DiskFiles();
    context.journal_dir = dir;
    context.use_compression = seed.compressed;
    context.password = seed.enciphered ? "Rose" : "";
    context.today = DayNumberOf(12, 3, 1996);
    EntryRecord entry;
    entry.date = seed.date;
    entry.text = tk::Cp850FromUtf8(seed.text);
    entry.mood = static_cast<int8_t>(seed.mood);
    if (Status saved = SaveEntry(context, entry); !saved.ok()) {
      std::fprintf(stderr, "%s\n", saved.Describe().c_str());
      return 2;
    }
  }
  return 0;
}
