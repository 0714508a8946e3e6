// Writes a small journal for the command-line scenarios into the folder
// named by its first argument, with the password "Rose":
//   cli_seed FOLDER           three entries of 1996 (compressed and
//                             enciphered, plain, compressed), all last
//                             saved on 12.3.1996;
//   cli_seed FOLDER everyday  the 1st and 15th of every month of 2020 with
//                             moods from -10 to +10, the leap days of 2020
//                             and 2024, and days of 2019 and 2021, every
//                             other one enciphered.
#include <cstdio>
#include <string>
#include <vector>

#include "store/journal_store.h"
#include "store/password_file.h"
#include "codepage/codepage.h"
#include "support/test_environment.h"

namespace {

using namespace velmo::store;

struct Seed {
  Date date;
  std::string text;
  int mood;
  bool compressed;
  bool enciphered;
};

std::vector<Seed> ThreeDays() {
  return {
      {{28, 2, 1996}, "Geheimer Eintrag mit Grüßen.\r\nZweite Zeile.", -10, true, true},
      {{29, 2, 1996}, "Schalttag.", 0, false, true},
      {{1, 3, 1996}, "Frühling!", 10, true, true},
  };
}

std::vector<Seed> EveryDay() {
  std::vector<Seed> seeds;
  int mood = -10;
  for (int month = 1; month <= 12; ++month) {
    for (int day : {1, 15}) {
      seeds.push_back({{day, month, 2020},
                       "Eintrag vom " + std::to_string(day) + "." + std::to_string(month) +
                           ".2020: Spaziergang am Fluss.",
                       mood, month % 2 == 0, day == 15});
      mood = mood == 10 ? -10 : mood + 1;
    }
  }
  seeds.push_back({{29, 2, 2020}, "Schalttag 2020: Grüße aus Köln.\r\nZweite Zeile.", 4, true, true});
  seeds.push_back({{29, 2, 2024}, "Schalttag 2024: ÜBER den Berg.", -3, false, false});
  seeds.push_back({{28, 2, 2019}, "Vor dem Schaltjahr, über dem Berg.", 1, true, false});
  seeds.push_back({{1, 3, 2021}, "Ein Jahr danach.", 2, false, true});
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 3 && std::string(argv[2]) == "everyday")) {
    std::fprintf(stderr, "usage: cli_seed FOLDER/ [everyday]\n");
    return 64;
  }
  const std::string dir = std::string(argv[1]) + "/";
  if (!WritePasswordFile(velmo::testing::DiskFiles(), dir, "Rose").ok()) return 2;
  for (const Seed& seed : argc == 3 ? EveryDay() : ThreeDays()) {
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
