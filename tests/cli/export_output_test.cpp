// Where --output may write: never into the journal folder, never over
// anything but a regular file the user may write, and never half.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli_test_support.h"
#include "support/forwarding_file_system.h"
#include "support/memory_file_system.h"
#include "support/power_loss_file_system.h"
#include "store/power_loss_support.h"

namespace velmo::cli {
namespace {

using testing::CommandOutcome;
using testing::FolderState;
using testing::SeededJournal;
using testing::TempDirectory;

// Parses "export --output=<output>" and runs RunExport in the seeded journal's environment,
// swapping in files when one is given. A failed parse is recorded, but the run still happens.
CommandOutcome Export(SeededJournal& journal, const std::string& output,
                      store::FileSystem* files = nullptr) {
  ParsedCommandLine parsed =
      ParseCommandLine({"export", "--output=" + output});
  EXPECT_TRUE(parsed.ok) << parsed.error;
  return journal.Run([&](const CommandEnvironment& e) {
    CommandEnvironment environment = e;
    if (files) environment.files = files;
    return RunExport(parsed.line, environment);
  });
}

// Names in the folder that an export's temporary file would have.
std::vector<std::string> LeftOver(const std::string& folder) {
  // Collects only names holding ".velmo-", the mark FailingOutput also uses to find the temporary
  // file, so an empty result means nothing was left behind.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".velmo-") != std::string::npos) names.push_back(name);
  }
  return names;
}

// Each target must be refused with kExitFileFailed, one stderr line and no standard output.
// Neither folder may change in bytes, modification time or mode.
TEST(ExportOutputTest, EveryRefusalLeavesTheTargetAndTheJournalAsTheyWere) {
  SeededJournal journal;
  journal.SeedEveryKind();
  TempDirectory elsewhere{velmo::store::testing::kOnDisk};
  std::string journal_dir = journal.path();
  // path() ends in a slash. Dropping it lets rfind find the folder's own name: "/tmp/abc/" becomes
  // "/tmp/abc", and the name is "abc".
  journal_dir.pop_back();
  const std::string journal_name = journal_dir.substr(journal_dir.rfind('/') + 1);
  testing::WriteFileBytes(elsewhere / "echt.json", "echt");
  // Three links are made: one to an existing file, one to a file that does not exist, and one to
  // the journal folder.
  ASSERT_EQ(::symlink((elsewhere / "echt.json").c_str(), (elsewhere / "link.json").c_str()), 0);
  ASSERT_EQ(::symlink((elsewhere / "fehlt.json").c_str(), (elsewhere / "ins-leere.json").c_str()), 0);
  ASSERT_EQ(::symlink(journal_dir.c_str(), (elsewhere / "zum-tagebuch").c_str()), 0);
  std::filesystem::create_directory(elsewhere / "ordner");
  ASSERT_EQ(::mkfifo((elsewhere / "fifo").c_str(), 0600), 0);
  // A device of its own (the null device's numbers), never the system's:
  // should a refusal fail, only this copy is hit. Making one needs root.
  const bool have_device =
      ::mknod((elsewhere / "geraet").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  testing::WriteFileBytes(elsewhere / "nur-lesen.json", "alt");
  ::chmod((elsewhere / "nur-lesen.json").c_str(), 0444);

  const std::string inside = "die Datei läge im Ordner des Tagebuchs";
  // The journal folder counts as "inside" however it is reached: directly, by "../" and its own
  // name, or through a link to the folder.
  struct Case {
    std::string target;
    std::string reason;
  } cases[] = {
      {journal / "VLM_1996.IDX", inside},
      {journal / "neu.json", inside},
      {journal.path() + "../" + journal_name + "/neu.json", inside},
      {elsewhere / "zum-tagebuch/VLM_1996.IDX", inside},
      {elsewhere / "link.json", "das ist ein symbolischer Link"},
      {elsewhere / "ins-leere.json", "das ist ein symbolischer Link"},
      {elsewhere / "ordner", "das ist ein Ordner"},
      {elsewhere / "fifo", "das ist keine gewöhnliche Datei"},
      {elsewhere / "nur-lesen.json", "die Datei ist schreibgeschützt"},
      {elsewhere / "fehlt/x.json", "Datei oder Verzeichnis nicht gefunden"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  if (have_device) all.push_back({elsewhere / "geraet", "das ist keine gewöhnliche Datei"});
  // The states are taken once before the loop, so each case also shows that no earlier case
  // changed anything.
  const auto journal_before = FolderState(journal.path());
  const auto elsewhere_before = FolderState(elsewhere.path());
  for (const Case& test : all) {
    SCOPED_TRACE(test.target);
    CommandOutcome outcome = Export(journal, test.target);
    EXPECT_EQ(outcome.code, kExitFileFailed);
    EXPECT_EQ(outcome.err,
              "velmo: Die Ausgabe nach " + test.target + " wird verweigert: " + test.reason + ".\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(FolderState(journal.path()) == journal_before);
    EXPECT_TRUE(FolderState(elsewhere.path()) == elsewhere_before);
  }
  struct stat info {};
  // After every refusal the device node is still a character device and has not been replaced by a
  // regular file.
  if (have_device) {
    ASSERT_EQ(::stat((elsewhere / "geraet").c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  }
}

// "-" writes to standard output exactly what a plain export prints, which is JSON by default, and
// leaves the journal untouched.
TEST(ExportOutputTest, DashIsStandardOutput) {
  SeededJournal journal;
  journal.SeedEveryKind();
  const auto before = FolderState(journal.path());
  CommandOutcome dash = Export(journal, "-");
  ASSERT_EQ(dash.code, kExitDone) << dash.err;
  ParsedCommandLine plain = ParseCommandLine({"export"});
  CommandOutcome outcome =
      journal.Run([&](const CommandEnvironment& e) { return RunExport(plain.line, e); });
  EXPECT_EQ(dash.out, outcome.out);
  EXPECT_NE(dash.out.find("\"format\": \"velmo\""), std::string::npos);
  EXPECT_TRUE(FolderState(journal.path()) == before);
}

// A text that holds escape sequences would act on a terminal that shows it:
// there the printed forms show blanks instead, as search does; a pipe, a
// file and the JSON keep every byte.
TEST(ExportOutputTest, ControlCharactersReachNoTerminal) {
  // The text holds an escape sequence that sets a title and ends in BEL, a screen-clearing
  // sequence, CR LF, a tab and DEL.
  SeededJournal journal;
  journal.Save({3, 3, 2003}, "Vorher\x1b]0;Titel\x07\x1b[2J nachher\r\nZeile\tTab\x7f.", 1,
               false, false);
  for (const char* format : {"txt", "md", "json"}) {
    for (bool terminal : {true, false}) {
      SCOPED_TRACE(std::string(format) + (terminal ? " on a terminal" : " in a pipe"));
      ParsedCommandLine parsed = ParseCommandLine({"export", "--format", format});
      CommandOutcome outcome = journal.Run([&](const CommandEnvironment& e) {
        CommandEnvironment environment = e;
        environment.out_is_terminal = terminal;
        return RunExport(parsed.line, environment);
      });
      ASSERT_EQ(outcome.code, kExitDone) << outcome.err;
      // Raw control bytes are expected only for txt and md sent to a pipe. JSON escapes them in
      // every case, and on a terminal they are blanked.
      const bool raw = !terminal && std::string(format) != "json";
      EXPECT_EQ(outcome.out.find('\x1b') != std::string::npos, raw) << outcome.out;
      EXPECT_EQ(outcome.out.find('\x07') != std::string::npos, raw) << outcome.out;
      EXPECT_NE(outcome.out.find("Tab"), std::string::npos);
      // On a terminal, ESC, BEL and DEL each become a blank, CR LF becomes LF and the tab stays,
      // so "\x1b]0;Titel\x07\x1b[2J" is printed as " ]0;Titel  [2J".
      if (terminal && std::string(format) == "txt") {
        EXPECT_NE(outcome.out.find("Vorher ]0;Titel  [2J nachher\nZeile\tTab ."),
                  std::string::npos)
            << outcome.out;
      }
    }
  }
}

// Fails one kind of operation on the export's temporary file.
class FailingOutput : public store::ForwardingFileSystem {
 public:
  // operation is "write", "sync" or "rename", and error is the errno the failing call reports.
  // Only files named with ".velmo-" fail, so reads of the journal and writes elsewhere go through.
  FailingOutput(store::FileSystem& inner, std::string operation, int error)
      : ForwardingFileSystem(inner), operation_(std::move(operation)), error_(error) {}
  store::Status WriteAt(store::FileHandle file, uint64_t offset, const uint8_t* data,
                        size_t length) override {
    // A write is matched by the name behind the handle, because WriteAt receives no path.
    if (operation_ == "write" && Ours(NameOf(file))) return Fail(file);
    return ForwardingFileSystem::WriteAt(file, offset, data, length);
  }
  store::Status Sync(store::FileHandle file) override {
    if (operation_ == "sync" && Ours(NameOf(file))) return Fail(file);
    return ForwardingFileSystem::Sync(file);
  }
  store::Status Rename(const std::string& from, const std::string& to) override {
    // A rename is matched by its source, the temporary file, because the target's name holds no
    // ".velmo-".
    if (operation_ == "rename" && Ours(from)) return store::Status::Error("rename", from, error_);
    return ForwardingFileSystem::Rename(from, to);
  }

 private:
  static bool Ours(const std::string& name) { return name.find(".velmo-") != std::string::npos; }
  store::Status Fail(store::FileHandle file) {
    return store::Status::Error(operation_, NameOf(file), error_);
  }
  std::string operation_;
  int error_;
};

// For each failing step, the error must name the target and not the temporary file, followed by
// the system's text for the errno. The old content must remain, and no temporary file may be left.
TEST(ExportOutputTest, AFailureNamesTheTargetAndItsRealReasonAndLeavesNothingBehind) {
  SeededJournal journal;
  journal.SeedEveryKind();
  TempDirectory elsewhere{velmo::store::testing::kOnDisk};
  const std::string target = elsewhere / "tagebuch.json";
  testing::WriteFileBytes(target, "alter Inhalt");
  struct Case {
    const char* operation;
    int error;
    const char* reason;
  } cases[] = {
      {"write", ENOSPC, "Kein Platz auf dem Gerät"},
      {"write", EDQUOT, "Der zugewiesene Plattenplatz ist aufgebraucht"},
      {"sync", EIO, "Eingabe-/Ausgabefehler"},
      {"rename", EACCES, "Keine Berechtigung"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.operation);
    FailingOutput files(velmo::testing::TestFiles(), test.operation, test.error);
    CommandOutcome outcome = Export(journal, target, &files);
    EXPECT_EQ(outcome.code, kExitFileFailed);
    EXPECT_EQ(outcome.err, "velmo: " + target + ": " + test.reason + "\n");
    EXPECT_EQ(testing::ReadFileBytes(target), "alter Inhalt");
    EXPECT_TRUE(LeftOver(elsewhere.path()).empty());
  }
}

TEST(ExportOutputTest, APowerCutAtAnyOperationLeavesTheOldFileOrTheWholeExport) {
  using store::testing::EveryKindOfCut;
  store::MemoryFileSystem disk;
  // The journal and the output folder live on a MemoryFileSystem, so every file state after a cut
  // can be taken and restored.
  const std::string journal_dir = store::testing::kPowerLossDirectory;
  disk.MakeDirectory(journal_dir);
  disk.MakeDirectory("/ausgabe");
  {
    store::StoreContext context = store::testing::ContextIn(journal_dir);
    context.files = &disk;
    store::testing::ExpectedEntries ignored;
    // Enough days that the export takes many writes.
    for (int i = 0; i < 60; ++i) {
      // The 60 days alternate between compressed and plain, their texts grow from 1300 bytes, and
      // their moods cycle from -10 to +10.
      context.use_compression = i % 2 == 0;
      store::testing::Save(context, ignored, store::StepDate({1, 1, 1994}, i, 0),
                           store::testing::SampleText(i, 1300 + i), static_cast<int8_t>(i % 21 - 10));
    }
  }
  const std::string target = "/ausgabe/tagebuch.json";
  disk.SetFile(target, "alter Inhalt");
  // A snapshot of the disk before any export, restored before each cut.
  const std::map<std::string, std::string> start = disk.Files();
  // run builds the export line directly instead of parsing it, and throws its output streams away.
  auto run = [&](store::FileSystem& files) {
    CommandLine line;
    line.command = Command::kExport;
    line.output = target;
    CommandEnvironment environment;
    std::ostringstream out, err;
    environment.journal_dir = journal_dir;
    environment.files = &files;
    environment.out = &out;
    environment.err = &err;
    return RunExport(line, environment);
  };
  ASSERT_EQ(run(disk), kExitDone);
  const std::string whole = disk.Files()[target];
  // Only an export spanning many writes lets a cut fall in the middle of the file's data.
  ASSERT_GT(whole.size(), 64u * 1024) << "the export must take more than one write";

  // The export runs once to each cut, which notes what every kind of cut
  // would leave. The export that follows depends only on the files the cut
  // left: a set of files met after an earlier cut has been tried already.
  std::set<std::map<std::string, std::string>> tried;
  const std::vector<store::PowerCut> kinds = EveryKindOfCut();
  bool completed = false;
  // The cut moves one operation later on each round until an export finishes before its cut.
  // LosePowerEachWay then records what a cut after the end would leave, and the loop stops.
  for (int cut = 1; !completed; ++cut) {
    SCOPED_TRACE("power lost after operation " + std::to_string(cut));
    disk.ReplaceFiles(start);
    store::PowerLossFileSystem power(disk);
    power.CutPowerEachWayAfter(cut, kinds);
    const int code = run(power);
    if (!power.power_lost()) {
      ASSERT_EQ(code, kExitDone);
      completed = true;
      power.LosePowerEachWay(kinds);
    }
    std::vector<std::map<std::string, std::string>> left = power.TakeWhatEachCutLeft();
    for (size_t each = 0; each < kinds.size(); ++each) {
      const store::PowerCut& kind = kinds[each];
      SCOPED_TRACE("torn " + std::to_string(kind.torn_bytes) + ", names " +
                   std::to_string(static_cast<int>(kind.names)));
      const auto target_left = left[each].find(target);
      // A missing target reads as "", which the next assertion refuses, so the target must survive
      // every cut.
      const std::string now = target_left == left[each].end() ? "" : target_left->second;
      ASSERT_TRUE(now == "alter Inhalt" || now == whole)
          << "the target holds " << now.size() << " bytes";
      // An export that reported success must have left the whole new file even after the cut.
      if (code == kExitDone) {
        ASSERT_EQ(now, whole);
      }
      // insert reports whether this file state is new. A state already seen was recovered from
      // before and is skipped.
      const auto [files, first] = tried.insert(std::move(left[each]));
      if (!first) continue;
      // Recovery: a fresh export on what the cut left must succeed and leave only tagebuch.json,
      // holding the whole export, in /ausgabe.
      disk.ReplaceFiles(*files);
      // A temporary file that the cut kept is taken away by the next
      // export to the target.
      ASSERT_EQ(run(disk), kExitDone);
      store::Result<std::vector<std::string>> names = disk.ListDirectory("/ausgabe");
      ASSERT_TRUE(names.ok());
      ASSERT_EQ(*names, std::vector<std::string>{"tagebuch.json"});
      ASSERT_EQ(disk.Files()[target], whole);
    }
  }
}

}  // namespace
}  // namespace velmo::cli
