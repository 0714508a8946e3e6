// velmo seal and velmo unseal on the seeded journal: the export reads the
// same before, while and after sealed, an import seals what it saves; wrong passwords, a journal in use, an
// answer "no" and a second seal change nothing; the check verifies the tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli_test_support.h"
#include "store/journal_lock.h"
#include "store/seal_test_support.h"
#include "store/sealing.h"
#include "store/year_files.h"

namespace velmo::cli {
namespace {

using testing::CommandOutcome;
using testing::FolderState;
using testing::SeededJournal;

// Runs a command with the lines of standard input that it may ask for.
CommandOutcome RunWith(const SeededJournal& journal,
                       const std::function<int(const CommandEnvironment&)>& command,
                       std::deque<std::string> lines, bool answer = true) {
  std::ostringstream out, err;
  CommandEnvironment environment;
  environment.journal_dir = journal.path();
  environment.files = &velmo::testing::TestFiles();
  environment.out = &out;
  environment.err = &err;
  auto next = [&lines]() -> std::optional<std::string> {
    if (lines.empty()) return std::nullopt;
    std::string line = lines.front();
    lines.pop_front();
    return line;
  };
  environment.read_password = next;
  environment.read_secret = [&](const char*) { return next(); };
  environment.confirm = [answer](const char*) { return answer; };
  environment.today = [] { return store::Date{16, 12, 2026}; };
  CommandOutcome outcome;
  outcome.code = command(environment);
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

// The folder's files but the lock file, which taking the folder creates.
std::map<std::string, testing::FileState> FilesButLock(const std::string& directory) {
  auto state = FolderState(directory);
  state.erase(store::kLockFileName);
  return state;
}

int Export(const CommandEnvironment& environment) {
  CommandLine line;
  line.command = Command::kExport;
  return RunExport(line, environment);
}

TEST(SealCommands, SealExportCheckUnsealKeepEveryDay) {
  SeededJournal journal;
  journal.SeedEveryKind();
  const CommandOutcome plain = journal.Run(Export);
  ASSERT_EQ(plain.code, kExitDone) << plain.err;

  // Refused without a change: a wrong password, the answer "no", the folder
  // held by a running VELMO.
  const auto before = FilesButLock(journal.path());
  EXPECT_EQ(RunWith(journal, RunSeal, {"Tulpe"}).code, kExitRefused);
  // The old password as the new one (in any case: the gate folds it).
  EXPECT_EQ(RunWith(journal, RunSeal, {"Rose", "rOSE", "rOSE"}).code, kExitRefused);
  CommandOutcome declined =
      RunWith(journal, RunSeal, {"Rose", "Lilie7", "Lilie7"}, /*answer=*/false);
  EXPECT_EQ(declined.code, kExitRefused);
  EXPECT_NE(declined.err.find("Nichts geändert."), std::string::npos);
  {
    store::Result<store::JournalLock> running = store::JournalLock::Acquire(velmo::testing::TestFiles(), journal.path());
    ASSERT_TRUE(running.ok());
    CommandOutcome in_use = RunWith(journal, RunSeal, {"Rose"});
    EXPECT_EQ(in_use.code, kExitInUse);
    EXPECT_NE(in_use.err.find("VELMO läuft bereits in diesem Ordner."), std::string::npos);
  }
  EXPECT_EQ(FilesButLock(journal.path()), before);

  // The journal's password, typed in another case, then a new one twice:
  // the old one lay recoverably in VELMO.BIN.
  CommandOutcome sealed = RunWith(journal, RunSeal, {"ROSE", "Lilie7", "Lilie7"});
  ASSERT_EQ(sealed.code, kExitDone) << sealed.err;
  EXPECT_EQ(sealed.out, "Das Tagebuch ist versiegelt.\n");
  EXPECT_NE(sealed.err.find("Ein vergessenes Passwort kann nicht wiederhergestellt werden."),
            std::string::npos);
  EXPECT_EQ(RunWith(journal, RunSeal, {"Lilie7"}).err, "Das Tagebuch ist bereits versiegelt.\n");
  EXPECT_EQ(RunWith(journal, Export, {"Rose"}).code, kExitRefused);
  // Exactly as typed: the sealed journal folds no case.
  EXPECT_EQ(RunWith(journal, Export, {"LILIE7"}).code, kExitRefused);

  CommandOutcome exported = RunWith(journal, Export, {"Lilie7"});
  EXPECT_EQ(exported.code, kExitDone) << exported.err;
  EXPECT_EQ(exported.out, plain.out);
  CommandOutcome wrong = RunWith(journal, Export, {"Tulpe"});
  EXPECT_EQ(wrong.code, kExitRefused);
  EXPECT_EQ(wrong.err, "Das Passwort ist falsch.\n");
  EXPECT_EQ(wrong.out, "");
  CommandOutcome checked = RunWith(journal, RunCheck, {"Lilie7"});
  EXPECT_EQ(checked.code, kExitDone) << checked.out;
  EXPECT_NE(checked.out.find("Keine Probleme gefunden."), std::string::npos);

  // One bit flipped in the block of 28.2.1996: the check names the day, the
  // export leaves it out.
  store::Result<std::vector<store::IndexRecord>> records =
      store::ReadYearIndex(velmo::testing::TestFiles(), journal / "VLM_1996.IDX");
  ASSERT_TRUE(records.ok());
  const store::IndexRecord& record = (*records)[store::DayIndexInYear(store::Date{28, 2, 1996})];
  std::string month = testing::ReadFileBytes(journal / "02_1996.TXT");
  std::string original = month;
  month[record.offset + record.length - 1] ^= 0x10;
  testing::WriteFileBytes(journal / "02_1996.TXT", month);
  checked = RunWith(journal, RunCheck, {"Lilie7"});
  EXPECT_EQ(checked.code, kExitRefused);
  EXPECT_NE(checked.out.find("28.2.1996: 02_1996.TXT: der versiegelte Block oder sein Eintrag"),
            std::string::npos)
      << checked.out;
  exported = RunWith(journal, Export, {"Lilie7"});
  EXPECT_EQ(exported.code, kExitDaysLeftOut);
  EXPECT_NE(exported.err.find("28.2.1996 ausgelassen"), std::string::npos) << exported.err;
  testing::WriteFileBytes(journal / "02_1996.TXT", original);

  EXPECT_EQ(RunWith(journal, RunUnseal, {"Tulpe"}).code, kExitRefused);
  EXPECT_EQ(RunWith(journal, RunUnseal, {"lilie7"}).code, kExitRefused);
  CommandOutcome unsealed = RunWith(journal, RunUnseal, {"Lilie7"});
  ASSERT_EQ(unsealed.code, kExitDone) << unsealed.err;
  EXPECT_EQ(unsealed.out, "Die Versiegelung ist aufgehoben.\n");
  EXPECT_FALSE(std::filesystem::exists(journal / store::kKeyFileName));
  // Unsealed, the gate's case rule holds again.
  EXPECT_EQ(RunWith(journal, Export, {"lilie7"}).out, plain.out);
  EXPECT_EQ(RunWith(journal, RunUnseal, {"lilie7"}).err, "Das Tagebuch ist nicht versiegelt.\n");

  // Another journal's key file under the same password: one sentence, not
  // one line per day, and nothing read.
  {
    SeededJournal other;
    other.Save({1, 1, 1997}, "Ein anderes Tagebuch.", 2, true, false);
    ASSERT_EQ(RunWith(other, RunSeal, {"Lilie7", "Lilie7"}).code, kExitDone);
    ASSERT_EQ(RunWith(journal, RunSealKeepingPassword, {"Lilie7"}).code, kExitDone);
    const std::string own_key = testing::ReadFileBytes(journal / store::kKeyFileName);
    testing::WriteFileBytes(journal / store::kKeyFileName,
                            testing::ReadFileBytes(other / store::kKeyFileName));
    CommandOutcome foreign = RunWith(journal, Export, {"Lilie7"});
    EXPECT_EQ(foreign.code, kExitFileFailed);
    EXPECT_EQ(foreign.out, "");
    EXPECT_EQ(foreign.err, "velmo: Die Schlüsseldatei " + (journal / store::kKeyFileName) +
                               " gehört zu einem anderen Tagebuch: das Passwort öffnet sie, aber "
                               "kein Tag dieses Tagebuchs ist mit ihrem Schlüssel beglaubigt.\n");
    testing::WriteFileBytes(journal / store::kKeyFileName, own_key);
    ASSERT_EQ(RunWith(journal, RunUnseal, {"Lilie7"}).code, kExitDone);
  }

  // --keep-password: one line, and it says once why that is weaker.
  CommandOutcome kept = RunWith(journal, RunSealKeepingPassword, {"LILIE7"});
  ASSERT_EQ(kept.code, kExitDone) << kept.err;
  EXPECT_NE(kept.err.find("Das bisherige Passwort bleibt. Es lag bisher wiederherstellbar in "
                          "VELMO.BIN"),
            std::string::npos)
      << kept.err;
  EXPECT_EQ(RunWith(journal, Export, {"Lilie7"}).out, plain.out);
}

// A journal without a password is sealed under a new one typed twice.
TEST(SealCommands, NewPasswordTwice) {
  SeededJournal journal;
  journal.Save({1, 1, 1997}, "Ohne Passwort geschrieben.", 2, true, false);
  const auto before = FilesButLock(journal.path());
  for (const auto& lines : std::vector<std::deque<std::string>>{
           {"Tulpe", "Tupel"}, {"Tulpe"}, {"", ""}, {std::string(257, 'x'), std::string(257, 'x')},
           {"Tab\tPasswort", "Tab\tPasswort"}}) {
    EXPECT_EQ(RunWith(journal, RunSeal, lines).code, kExitRefused) << lines.front();
  }
  EXPECT_EQ(FilesButLock(journal.path()), before);
  CommandOutcome sealed = RunWith(journal, RunSeal, {"Tulpe", "Tulpe"});
  ASSERT_EQ(sealed.code, kExitDone) << sealed.err;
  CommandOutcome exported = RunWith(journal, Export, {"Tulpe"});
  EXPECT_NE(exported.out.find("Ohne Passwort geschrieben."), std::string::npos) << exported.err;
  EXPECT_EQ(RunWith(journal, Export, {}).code, kExitRefused);

  // An import into the sealed journal asks for its password and seals
  // what it saves: no file holds the imported text.
  testing::TempDirectory source;
  testing::WriteFileBytes(source / "1997-01-05.txt", "Importiert und versiegelt.\n");
  auto import = [&](const CommandEnvironment& environment) {
    CommandLine line;
    line.command = Command::kImport;
    line.source = source.path();
    return RunImport(line, environment);
  };
  EXPECT_EQ(RunWith(journal, import, {"Rose"}).code, kExitRefused);
  CommandOutcome imported = RunWith(journal, import, {"Tulpe"});
  ASSERT_EQ(imported.code, kExitDone) << imported.err;
  for (const auto& [name, state] : FilesButLock(journal.path())) {
    EXPECT_EQ(state.bytes.find("Importiert"), std::string::npos) << name;
  }
  exported = RunWith(journal, Export, {"Tulpe"});
  EXPECT_NE(exported.out.find("Importiert und versiegelt."), std::string::npos) << exported.err;
}

// search and on-this-day read a sealed journal's days with its password as
// they read them before it was sealed.
// A journal sealed by the previous version: the first command that unlocks
// it upgrades it, says so once on stderr and reads every day; the next one
// says nothing and reads the same.
TEST(SealCommands, FirstUnlockOfAPreviousVersionsSealedJournalUpgradesItOnce) {
  SeededJournal journal;
  journal.SeedEveryKind();
  const CommandOutcome plain = journal.Run(Export);
  ASSERT_EQ(plain.code, kExitDone) << plain.err;
  ASSERT_EQ(RunWith(journal, RunSeal, {"Rose", "Lilie7", "Lilie7"}).code, kExitDone);
  store::testing::MakePreviousVersion(velmo::testing::TestFiles(), journal.path(), "Lilie7");

  // The previous version folded the password's case.
  CommandOutcome upgraded = RunWith(journal, Export, {"lilie7"});
  ASSERT_EQ(upgraded.code, kExitDone) << upgraded.err;
  EXPECT_EQ(upgraded.out, plain.out);
  EXPECT_EQ(upgraded.err.rfind("Das versiegelte Tagebuch wurde auf das neue Format gebracht: ", 0),
            0u)
      << upgraded.err;
  EXPECT_EQ(std::count(upgraded.err.begin(), upgraded.err.end(), '\n'), 1);

  CommandOutcome again = RunWith(journal, Export, {"lilie7"});
  EXPECT_EQ(again.code, kExitDone) << again.err;
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.out, plain.out);
  CommandOutcome checked = RunWith(journal, RunCheck, {"lilie7"});
  EXPECT_EQ(checked.code, kExitDone) << checked.out;
  EXPECT_NE(checked.out.find("Keine Probleme gefunden."), std::string::npos);
}

TEST(SealCommands, SearchAndOnThisDayReadTheSealedDays) {
  SeededJournal journal;
  journal.SeedEveryKind();
  auto command = [](std::vector<std::string> arguments) {
    return [arguments](const CommandEnvironment& environment) {
      ParsedCommandLine parsed = ParseCommandLine(arguments);
      EXPECT_TRUE(parsed.ok) << parsed.error;
      return parsed.line.command == Command::kSearch ? RunSearch(parsed.line, environment)
                                                     : RunOnThisDay(parsed.line, environment);
    };
  };
  const auto search = command({"search", "öL"});
  const auto on_this_day = command({"on-this-day", "1.3."});
  const CommandOutcome found = RunWith(journal, search, {"Rose"});
  const CommandOutcome same_day = RunWith(journal, on_this_day, {"Rose"});
  ASSERT_EQ(found.code, kExitDone) << found.err;
  ASSERT_EQ(same_day.code, kExitDone) << same_day.err;
  ASSERT_NE(found.out, "");
  ASSERT_NE(same_day.out, "");

  ASSERT_EQ(RunWith(journal, RunSeal, {"Rose", "Lilie7", "Lilie7"}).code, kExitDone);
  CommandOutcome sealed_found = RunWith(journal, search, {"Lilie7"});
  EXPECT_EQ(sealed_found.code, kExitDone) << sealed_found.err;
  EXPECT_EQ(sealed_found.out, found.out);
  CommandOutcome sealed_day = RunWith(journal, on_this_day, {"Lilie7"});
  EXPECT_EQ(sealed_day.code, kExitDone) << sealed_day.err;
  EXPECT_EQ(sealed_day.out, same_day.out);
  CommandOutcome wrong = RunWith(journal, search, {"Tulpe"});
  EXPECT_EQ(wrong.code, kExitRefused);
  EXPECT_EQ(wrong.out, "");
}

}  // namespace
}  // namespace velmo::cli
