#include "app/run_journal.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <sstream>

#include "app_test_support.h"
#include "support/fault_injecting_file_system.h"
#include "store/journal_lock.h"
#include "store/journal_store.h"
#include "store/password_change.h"
#include "store/password_file.h"
#include "store/temp_directory.h"
#include "support/test_environment.h"

namespace velmo {
namespace {

using namespace store::testing;
using namespace testing;

constexpr char kDefaultSettingsFile[] =
    "[VELMO]\r\nUseCompression=NO\r\nAutoReorg=NO\r\nAutoSave=NO\r\nDruckzeilen=66\r\n";

// Fails every open of one file name with EIO.
class FailingOpenFileSystem : public store::FaultInjectingFileSystem {
 public:
  explicit FailingOpenFileSystem(std::string suffix)
      : store::FaultInjectingFileSystem(velmo::testing::TestFiles()), suffix_(std::move(suffix)) {}
  store::Result<store::FileHandle> Open(const std::string& name, store::OpenMode mode) override {
    if (name.size() >= suffix_.size() &&
        name.compare(name.size() - suffix_.size(), suffix_.size(), suffix_) == 0) {
      return store::Status::Error("open", name, EIO);
    }
    return store::FaultInjectingFileSystem::Open(name, mode);
  }

 private:
  std::string suffix_;
};

// A disk with no room left: creating and opening files works, every write
// fails with ENOSPC and names its file.
class FullDiskFileSystem : public store::FaultInjectingFileSystem {
 public:
  FullDiskFileSystem() : store::FaultInjectingFileSystem(velmo::testing::TestFiles()) {}
  store::Result<store::FileHandle> Open(const std::string& name, store::OpenMode mode) override {
    store::Result<store::FileHandle> opened = store::FaultInjectingFileSystem::Open(name, mode);
    if (opened.ok()) names_[opened->id] = name;
    return opened;
  }
  store::Status WriteAt(store::FileHandle file, uint64_t, const uint8_t*, size_t) override {
    return store::Status::Error("write", names_[file.id], ENOSPC);
  }

 private:
  std::map<int, std::string> names_;
};

// Every file of the folder with its bytes.
std::map<std::string, std::string> FolderContents(const std::string& dir) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : FolderNames(dir)) contents[name] = ReadFileBytes(dir + name);
  return contents;
}

// The run destroys the terminal it opens at its end: it is lent a recording
// terminal that outlives it, which keeps the script and the screen from one
// run to the next. The screens kept and the hooks set are those of the run
// that opened it last; the hooks end with the run.
class LentTerminal : public tk::Terminal {
 public:
  explicit LentTerminal(RecordingTerminal& terminal, std::function<void()> on_close = {})
      : terminal_(terminal), on_close_(std::move(on_close)) {
    terminal_.screens.clear();
    terminal_.on_wait = nullptr;
    terminal_.record_flushes = false;
  }
  ~LentTerminal() override {
    if (on_close_) on_close_();
    terminal_.on_wait = nullptr;
    terminal_.record_flushes = false;
  }

  int columns() const override { return terminal_.columns(); }
  int rows() const override { return terminal_.rows(); }
  int colourCount() const override { return terminal_.colourCount(); }
  void writeCells(int x, int y, const tk::Cell* cells, int count) override {
    terminal_.writeCells(x, y, cells, count);
  }
  void setCursor(int x, int y, tk::CursorShape shape) override { terminal_.setCursor(x, y, shape); }
  void flush() override { terminal_.flush(); }
  tk::TerminalInput waitInput(int timeout_ms) override { return terminal_.waitInput(timeout_ms); }
  void suspend() override { terminal_.suspend(); }

 private:
  RecordingTerminal& terminal_;
  std::function<void()> on_close_;
};

class RunJournalTest : public ::testing::Test {
 protected:
  RunJournalTest() {
    environment.program_folder = dir.path();
    run.environment = &environment;
    run.open_terminal = [this](std::string*) -> std::unique_ptr<tk::Terminal> {
      ++terminals_opened;
      return std::make_unique<LentTerminal>(terminal, [this] {
        // What stderr held when the screen was given back.
        errors_when_closed = errors.str();
        terminal_closed = true;
      });
    };
    run.search_path = "";
  }

  int Run() { return RunJournal(run); }
  // Drops what a run left of the script, keeping no screens.
  void DropScript() {
    while (!terminal.scriptEmpty()) terminal.tk::MemoryTerminal::waitInput(0);
  }

  void SetPassword(const std::string& utf8) {
    ASSERT_TRUE(store::WritePasswordFile(velmo::testing::TestFiles(), dir.path(), Cp(utf8.c_str()))
                    .ok());
  }
  void TypePassword(const char* utf8) {
    terminal.typeText(utf8);
    terminal.pushKey(tk::key::Enter);  // to "Ok"
    terminal.pushKey(tk::key::Enter);  // presses it
  }
  // The runs that follow are lent the terminal alone, and `kept` gets the
  // bytes of the file `name` as they are when `text` first shows.
  void KeepFileWhenShown(const std::string& text, const std::string& name, std::string* kept) {
    run.open_terminal = [this, text, name, kept](std::string*) -> std::unique_ptr<tk::Terminal> {
      auto lent = std::make_unique<LentTerminal>(terminal);
      terminal.on_wait = [this, text, name, kept] {
        if (kept->empty() && terminal.screens.back().contains(text)) {
          *kept = ReadFileBytes(dir / name);
        }
      };
      return lent;
    };
  }

  TempDirectory dir;
  store::FaultInjectingFileSystem logged{velmo::testing::TestFiles()};
  RecordingTerminal terminal;
  TestEnvironment environment{logged};
  std::istringstream& console_in = environment.console_in;
  std::ostringstream& console_out = environment.console_out;
  std::ostringstream& errors = environment.error_out;
  std::string errors_when_closed;
  bool terminal_closed = false;
  int terminals_opened = 0;
  JournalRun run;
};

// Tests that look at the screens of a run.
class RunJournalScreensTest : public RunJournalTest {
 protected:
  // Runs the journal with the menu whose only item reads the manual opened
  // and closed again; the item's colour at the highlight (row 2, column 44)
  // tells whether the manual was found.
  void RunWithTheManualMenuOpened() {
    terminal.pushKey(tk::key::F10);
    for (int i = 0; i < 5; ++i) terminal.pushKey(tk::key::Right);
    terminal.pushKey(tk::key::Esc);
    terminal.pushKey(tk::key::AltX);
    EXPECT_EQ(Run(), kExitNormal);
  }
};

TEST_F(RunJournalTest, FirstStartCreatesThePasswordFileAndTheSettingsFileAtTheEnd) {
  terminal.pushKey(tk::key::AltX);
  EXPECT_EQ(Run(), kExitNormal);
  std::string line = ReadFileBytes(dir / "VELMO.BIN");
  ASSERT_EQ(line.size(), 226u);
  EXPECT_EQ(line.substr(224), "\r\n");
  store::Result<std::string> password =
      store::ReadPasswordFile(velmo::testing::TestFiles(), dir.path());
  ASSERT_TRUE(password.ok());
  EXPECT_EQ(*password, "");
  EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"), kDefaultSettingsFile);
  EXPECT_TRUE(terminal_closed);
  EXPECT_EQ(errors.str(), "");
}

TEST_F(RunJournalTest, NormalEndWritesTheSettingsEvenWhenNothingChanged) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {kDefaultSettingsFile, kDefaultSettingsFile},
      // Loaded, kept and written back normalised.
      {"[VELMO]\r\nAutoSave=YES\r\nDruckzeilen=1234\r\n",
       "[VELMO]\r\nUseCompression=NO\r\nAutoReorg=NO\r\nAutoSave=YES\r\nDruckzeilen=123\r\n"},
      {"[VELMO]\r\nUseCompression=yes\r\n",
       "[VELMO]\r\nUseCompression=NO\r\nAutoReorg=NO\r\nAutoSave=NO\r\nDruckzeilen=66\r\n"},
      {"", kDefaultSettingsFile},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir / "VELMO.INI", c.before);
    terminal.pushKey(tk::key::AltX);
    EXPECT_EQ(Run(), kExitNormal) << c.before;
    EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"), c.after) << c.before;
  }
}

TEST_F(RunJournalScreensTest, GateAcceptsOnlyCaseDifferencesOfPlainLettersAndUmlauts) {
  struct Case {
    const char* stored;
    const char* typed;
    int exit_code;
  };
  const Case cases[] = {
      {"Geheimnis", "geheimnis", kExitNormal},
      {"Geheimnis", "GEHEIMNIS", kExitNormal},
      {"Tür zu", "TÜR ZU", kExitNormal},
      {"öl", "ÖL", kExitNormal},
      {"Café", "CAFÉ", kExitRefused},
      {"Geheimnis", "Geheimnis!", kExitRefused},
      {"Geheimnis", "", kExitRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("stored ") + c.stored + ", typed " + c.typed);
    SetPassword(c.stored);
    std::string password_file = ReadFileBytes(dir / "VELMO.BIN");
    WriteFileBytes(dir / "VELMO.INI", kDefaultSettingsFile);
    TypePassword(c.typed);
    terminal.pushKey(tk::key::Enter);  // closes the refusal
    terminal.pushKey(tk::key::AltX);
    EXPECT_EQ(Run(), c.exit_code);
    // The prompt came after menu bar and status line were drawn.
    const testing::Screen* prompt = terminal.FirstShowing("Passwort-Eingabe");
    ASSERT_NE(prompt, nullptr);
    EXPECT_NE(prompt->rows[0].find("Tagebuch"), std::string::npos);
    EXPECT_NE(prompt->rows[24].find("Alt-X Ende"), std::string::npos);
    // The box is narrower than the message, which wraps before "abgebrochen".
    const testing::Screen* refusal = terminal.FirstShowing("Das Passwort ist falsch. VELMO wird");
    bool refused = refusal != nullptr && refusal->contains("abgebrochen !");
    EXPECT_EQ(refused, c.exit_code == kExitRefused);
    // The password file is never rewritten by a run without a change.
    EXPECT_EQ(ReadFileBytes(dir / "VELMO.BIN"), password_file);
    DropScript();
  }
}

TEST_F(RunJournalTest, WrongPasswordLeavesTheSettingsFileAsStartUpWroteIt) {
  SetPassword("geheim");
  std::string password_file = ReadFileBytes(dir / "VELMO.BIN");
  // Loading rewrites the file normalised: the ^Z end goes, nothing is added.
  WriteFileBytes(dir / "VELMO.INI", "[VELMO]\r\nAutoSave=YES\r\n\x1A");
  TypePassword("falsch");
  EXPECT_EQ(Run(), kExitRefused);
  EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"), "[VELMO]\r\nAutoSave=YES\r\n");
  EXPECT_EQ(ReadFileBytes(dir / "VELMO.BIN"), password_file);
  EXPECT_TRUE(terminal_closed);
}

TEST_F(RunJournalTest, PromptLeftWithEscIsAWrongPassword) {
  SetPassword("geheim");
  terminal.typeText("geheim");
  terminal.pushKey(tk::key::Esc);
  EXPECT_EQ(Run(), kExitRefused);
  EXPECT_FALSE(PathExists(dir / "VELMO.INI"));
}

TEST_F(RunJournalTest, PasswordReadFailureAsksOnTheConsoleFirst) {
  struct Case {
    const char* answer;
    int exit_code;
  };
  const Case cases[] = {{"N\n", kExitRefused}, {"j\n", kExitNormal}, {"n\n", kExitNormal},
                        {"", kExitNormal}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SetPassword("geheim");
    FailingOpenFileSystem failing("VELMO.BIN");
    environment.UseFiles(failing);
    console_in.clear();
    console_in.str(c.answer);
    console_out.str("");
    terminals_opened = 0;
    terminal.pushKey(tk::key::AltX);
    EXPECT_EQ(Run(), c.exit_code);
    std::string expected =
        "\nACHTUNG !  Fehler beim Lesen des Passwortes...\nTrotzdem weitermachen ? ";
    if (c.exit_code == kExitRefused) expected += "\n";
    EXPECT_EQ(console_out.str(), expected);
    // Refused before the screen was taken; otherwise started without a
    // password, so without a prompt.
    EXPECT_EQ(terminals_opened, c.exit_code == kExitRefused ? 0 : 1);
    DropScript();
  }
}

// The inode and modification time of a file: a rewrite through a
// replacement changes both.
// The file's identity and change time; in memory its file number, which a
// replacement (a new file renamed over it) changes.
std::pair<ino_t, int64_t> Identity(const std::string& name) {
  if (velmo::testing::InMemory(name)) {
    const auto ids = velmo::testing::TestMemory().FileIds();
    auto found = ids.find(store::MemoryFileSystem::Normalise(name));
    return {found == ids.end() ? 0 : static_cast<ino_t>(found->second), 0};
  }
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return {0, 0};
  return {info.st_ino, int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

// A start writes VELMO.INI only when its bytes change; when that write
// fails (a full disk), the journal opens all the same, with the error shown
// once, and the saved text of today on the screen. The end writes the file
// as always, so on a disk that is still full it fails there as before.
TEST_F(RunJournalScreensTest, AStartWritesTheSettingsOnlyWhenTheyChangeAndNeverFailsForIt) {
  struct Case {
    const char* name;
    const char* file;
    bool full_disk;
    bool changes;  // the start rewrites the file
  };
  const Case cases[] = {
      {"unchanged", kDefaultSettingsFile, false, false},
      {"unchanged, full disk", kDefaultSettingsFile, true, false},
      {"changed", "[VELMO]\r\nAutoSave=NO", false, true},
      {"changed, full disk", "[VELMO]\r\nAutoSave=NO", true, true},
  };
  store::StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = dir.path();
  context.today = store::DayNumberOf(16, 12, 2026);
  store::EntryRecord entry;
  entry.date = {16, 12, 2026};
  entry.text = "Schon gespeichert";
  ASSERT_TRUE(store::SaveEntry(context, entry).ok());
  const char kError[] = "Die Einstellungsdatei konnte nicht geschrieben werden.";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir / "VELMO.INI", c.file);
    const auto before = Identity(dir / "VELMO.INI");
    FullDiskFileSystem full;
    environment.UseFiles(c.full_disk ? static_cast<store::FileSystem&>(full) : logged);
    // What the file is at the first wait for input, when the start is done.
    std::optional<std::pair<ino_t, int64_t>> at_start;
    std::string bytes_at_start;
    auto open = run.open_terminal;
    run.open_terminal = [&](std::string* error) {
      auto lent = open(error);
      terminal.on_wait = [&] {
        if (at_start) return;
        at_start = Identity(dir / "VELMO.INI");
        bytes_at_start = ReadFileBytes(dir / "VELMO.INI");
      };
      return lent;
    };
    const bool error_box = c.full_disk && c.changes;
    if (error_box) terminal.pushKey(tk::key::Enter);
    terminal.pushKey(tk::key::AltX);
    errors.str("");
    EXPECT_EQ(Run(), c.full_disk ? kExitFatal : kExitNormal) << errors.str();
    run.open_terminal = open;

    ASSERT_TRUE(at_start.has_value());
    EXPECT_EQ(*at_start == before, !c.changes || c.full_disk);
    if (c.changes && !c.full_disk) {
      EXPECT_EQ(bytes_at_start, std::string(c.file) + "\r\n");
    }
    ASSERT_NE(terminal.FirstShowing("Schon gespeichert"), nullptr);
    int shown = 0;
    bool showing = false;
    for (const testing::Screen& screen : terminal.screens) {
      const bool now = screen.contains(kError);
      if (now && !showing) ++shown;
      showing = now;
    }
    EXPECT_EQ(shown, error_box ? 1 : 0);
    if (error_box) {
      const testing::Screen* box = terminal.FirstShowing(kError);
      EXPECT_TRUE(box->contains("VELMO.INI.NEW")) << box->text();
      EXPECT_TRUE(box->contains("No space left on device")) << box->text();
    }
    // The end writes the file as it always did.
    if (c.full_disk) {
      EXPECT_NE(errors.str().find("No space left on device"), std::string::npos) << errors.str();
      EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"), c.file);
    } else {
      EXPECT_NE(Identity(dir / "VELMO.INI"), *at_start);
      EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"), kDefaultSettingsFile);
    }
    DropScript();
  }
}

TEST_F(RunJournalTest, SettingsFileFailureAtTheEndIsFatalAfterTheScreenIsBack) {
  FailingOpenFileSystem failing("VELMO.INI");
  environment.UseFiles(failing);
  terminal.pushKey(tk::key::AltX);
  EXPECT_EQ(Run(), kExitFatal);
  EXPECT_TRUE(terminal_closed);
  EXPECT_EQ(errors_when_closed, "");
  EXPECT_NE(errors.str().find(dir.path() + "VELMO.INI: "), std::string::npos) << errors.str();
  EXPECT_NE(errors.str().find("Input/output error"), std::string::npos) << errors.str();
}

TEST_F(RunJournalTest, UnreadableSettingsFileAtStartIsFatalBeforeTheScreen) {
  WriteFileBytes(dir / "VELMO.INI", kDefaultSettingsFile);
  FailingOpenFileSystem failing("VELMO.INI");
  environment.UseFiles(failing);
  EXPECT_EQ(Run(), kExitFatal);
  EXPECT_EQ(terminals_opened, 0);
  EXPECT_NE(errors.str().find("VELMO.INI: "), std::string::npos) << errors.str();
}

TEST_F(RunJournalScreensTest, ManualCommandFollowsTheManualFile) {
  for (bool present : {false, true}) {
    SCOPED_TRACE(present ? "manual present" : "manual missing");
    if (present) WriteFileBytes(dir / "VELMO.DOC", "Handbuch\r\n");
    RunWithTheManualMenuOpened();
    const testing::Screen* open = terminal.FirstShowing("Handbuch lesen");
    ASSERT_NE(open, nullptr);
    // The highlighted item: black on green, or grey on green when disabled.
    EXPECT_EQ(open->attributes[2][44], present ? 0x20 : 0x28)
        << std::hex << int(open->attributes[2][44]);
  }
}

TEST_F(RunJournalScreensTest, AJournalFolderOfItsOwnHoldsEveryJournalFile) {
  // The manual stays beside the program; the journal lives elsewhere.
  WriteFileBytes(dir / "VELMO.DOC", "Handbuch\r\n");
  TempDirectory journal;
  WriteFileBytes(journal / "VELMO.TMP", "left over");
  run.journal_dir = journal.path();
  RunWithTheManualMenuOpened();
  const testing::Screen* open = terminal.FirstShowing("Handbuch lesen");
  ASSERT_NE(open, nullptr);
  // The highlighted item black on green: the manual beside the program was found.
  EXPECT_EQ(open->attributes[2][44], 0x20) << std::hex << int(open->attributes[2][44]);
  EXPECT_EQ(ReadFileBytes(journal / "VELMO.INI"), kDefaultSettingsFile);
  EXPECT_EQ(ReadFileBytes(journal / "VELMO.BIN").size(), 226u);
  EXPECT_FALSE(PathExists(journal / "VELMO.TMP"));  // the recovery ran there
  EXPECT_TRUE(PathExists(journal / "VELMO.LCK"));
  EXPECT_FALSE(PathExists(dir / "VELMO.INI"));
  EXPECT_FALSE(PathExists(dir / "VELMO.BIN"));
  EXPECT_FALSE(PathExists(dir / "VELMO.LCK"));
}

TEST_F(RunJournalTest, LeftoverTemporaryFileIsSettledAtStart) {
  WriteFileBytes(dir / "VELMO.TMP", "half a month");
  terminal.pushKey(tk::key::AltX);
  EXPECT_EQ(Run(), kExitNormal);
  EXPECT_FALSE(PathExists(dir / "VELMO.TMP"));
  // Recovery comes before the password file is read or written.
  const std::vector<std::string>& log = logged.log();
  auto first_password = std::find_if(log.begin(), log.end(), [](const std::string& line) {
    return line.find("VELMO.BIN") != std::string::npos;
  });
  auto temporary = std::find_if(log.begin(), log.end(), [](const std::string& line) {
    return line.find("VELMO.TMP") != std::string::npos;
  });
  EXPECT_LT(temporary - log.begin(), first_password - log.begin());
}

TEST_F(RunJournalTest, AutoReorgCompactsTheStoreBeforeTheSettingsAreWritten) {
  // A day saved twice leaves its first block behind as dead space.
  store::StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = dir.path();
  context.today = store::DayNumberOf(16, 12, 2026);
  ASSERT_NO_FATAL_FAILURE(SaveTwoVersionsOfOneDay(context));
  ASSERT_EQ(ReadFileBytes(dir / "12_2026.TXT").size(), 21u);

  WriteFileBytes(dir / "VELMO.INI", "[VELMO]\r\nAutoReorg=YES\r\n");
  terminal.pushKey(tk::key::AltX);
  EXPECT_EQ(Run(), kExitNormal);
  EXPECT_EQ(ReadFileBytes(dir / "12_2026.TXT"), "Zweiter");
  EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"),
            "[VELMO]\r\nUseCompression=NO\r\nAutoReorg=YES\r\nAutoSave=NO\r\nDruckzeilen=66\r\n");
  store::EntryRecord loaded;
  loaded.date = {3, 12, 2026};
  ASSERT_TRUE(store::LoadEntry(context, loaded).ok());
  EXPECT_EQ(loaded.text, "Zweiter");

  const std::vector<std::string>& log = logged.log();
  size_t last_rewrite = 0;
  size_t last_settings = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].rfind("rename", 0) == 0 && log[i].find("12_2026.TMP") != std::string::npos) {
      last_rewrite = i;
    }
    if (log[i].find("VELMO.INI") != std::string::npos) last_settings = i;
  }
  EXPECT_GT(last_rewrite, 0u);
  EXPECT_LT(last_rewrite, last_settings);
}

// An end asked for by a signal or a lost terminal must not be held up: the
// compaction waits for the next normal end, the settings are written.
TEST_F(RunJournalTest, AnInterruptedEndLeavesTheAutomaticReorganisationForLater) {
  store::StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = dir.path();
  context.today = store::DayNumberOf(16, 12, 2026);
  ASSERT_NO_FATAL_FAILURE(SaveTwoVersionsOfOneDay(context));
  const std::string month = ReadFileBytes(dir / "12_2026.TXT");
  WriteFileBytes(dir / "VELMO.INI", "[VELMO]\r\nAutoReorg=YES\r\n");
  terminal.pushInterrupt();
  EXPECT_EQ(Run(), kExitNormal);
  EXPECT_EQ(ReadFileBytes(dir / "12_2026.TXT"), month);
  EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"),
            "[VELMO]\r\nUseCompression=NO\r\nAutoReorg=YES\r\nAutoSave=NO\r\nDruckzeilen=66\r\n");
}

TEST_F(RunJournalTest, PasswordChangedInARunIsTheGatesPasswordOnTheNext) {
  SetPassword("");
  store::StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = dir.path();
  context.today = store::DayNumberOf(16, 12, 2026);
  store::EntryRecord entry;
  entry.date = {3, 12, 2026};
  entry.text = "Vor dem Passwort";
  ASSERT_TRUE(store::SaveEntry(context, entry).ok());

  // "Tagebuch", "Passwort ändern", both fields, "Ok", the confirmation.
  terminal.pushKey(tk::key::AltB);
  terminal.typeText("p");
  terminal.typeText("Rose");
  terminal.pushKey(tk::key::Enter);
  terminal.typeText("Rose");
  terminal.pushKey(tk::key::Enter);
  terminal.pushKey(tk::key::Enter);
  std::string file_after_change;
  KeepFileWhenShown("Confirm", "VELMO.BIN", &file_after_change);
  terminal.pushKey(tk::key::Enter);
  terminal.pushKey(tk::key::AltX);
  EXPECT_EQ(Run(), kExitNormal);

  // The change wrote the file; the end of the run had nothing to add, so
  // the file is the one the change wrote (every write draws a new table).
  ASSERT_FALSE(file_after_change.empty());
  EXPECT_EQ(ReadFileBytes(dir / "VELMO.BIN"), file_after_change);
  store::Result<std::string> password =
      store::ReadPasswordFile(velmo::testing::TestFiles(), dir.path());
  ASSERT_TRUE(password.ok());
  EXPECT_EQ(*password, "Rose");
  EXPECT_EQ(errors.str(), "");

  // The next start asks for it and reads the entry with it.
  run.open_terminal = [this](std::string*) -> std::unique_ptr<tk::Terminal> {
    return std::make_unique<LentTerminal>(terminal);
  };
  TypePassword("rose");
  terminal.pushKey(tk::key::AltX);
  EXPECT_EQ(Run(), kExitNormal);
  context.password = "Rose";
  store::EntryRecord loaded;
  loaded.date = entry.date;
  ASSERT_TRUE(store::LoadEntry(context, loaded).ok());
  EXPECT_TRUE(loaded.enciphered);
  EXPECT_EQ(loaded.text, "Vor dem Passwort");
}

// A change that cannot get past its months (every month's temporary file
// fails to open) waits for the next start, which finishes it with the
// passwords of VELMO.PWC and the gate's password from VELMO.BIN. The end of
// the run must leave VELMO.BIN as the change left it, although the running
// program went on without a key.
TEST_F(RunJournalTest, PasswordFileIsNotRewrittenAtTheEndWhileAChangeWaits) {
  SetPassword("Rose");
  store::StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = dir.path();
  context.password = "Rose";
  context.today = store::DayNumberOf(16, 12, 2026);
  store::EntryRecord entry;
  entry.date = {3, 12, 2026};
  entry.text = "Vor der Änderung";
  ASSERT_TRUE(store::SaveEntry(context, entry).ok());

  FailingOpenFileSystem failing(".TMP");
  environment.UseFiles(failing);
  std::string file_at_error;
  KeepFileWhenShown("Error", "VELMO.BIN", &file_at_error);
  TypePassword("Rose");
  terminal.pushKey(tk::key::AltB);
  terminal.typeText("p");
  terminal.typeText("Tulpe");
  terminal.pushKey(tk::key::Enter);
  terminal.typeText("Tulpe");
  terminal.pushKey(tk::key::Enter);
  terminal.pushKey(tk::key::Enter);
  terminal.pushKey(tk::key::Enter);  // the error box
  terminal.pushKey(tk::key::AltX);
  EXPECT_EQ(Run(), kExitNormal) << errors.str();

  ASSERT_FALSE(file_at_error.empty());
  ASSERT_TRUE(PathExists(dir / "VELMO.PWC"));
  EXPECT_EQ(ReadFileBytes(dir / "VELMO.BIN"), file_at_error);

  // The next start, on a disk that works again, asks for the new password
  // and finishes the change with it.
  environment.UseFiles(velmo::testing::TestFiles());
  run.open_terminal = [this](std::string*) -> std::unique_ptr<tk::Terminal> {
    return std::make_unique<LentTerminal>(terminal);
  };
  TypePassword("Tulpe");
  terminal.pushKey(tk::key::AltX);
  EXPECT_EQ(Run(), kExitNormal) << errors.str();
  EXPECT_FALSE(PathExists(dir / "VELMO.PWC"));
  context.password = "Tulpe";
  store::EntryRecord loaded;
  loaded.date = entry.date;
  ASSERT_TRUE(store::LoadEntry(context, loaded).ok());
  EXPECT_EQ(loaded.text, entry.text);
}

// A change that a crash cut off right after its progress record: the gate
// asks for the password VELMO.BIN still holds, then the change is finished
// under its notice box before today's window opens.
TEST_F(RunJournalScreensTest, InterruptedPasswordChangeIsFinishedAfterTheGateBeforeAnyWindow) {
  SetPassword("Rose");
  store::StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = dir.path();
  context.today = store::DayNumberOf(16, 12, 2026);
  context.password = "Rose";
  const store::Date days[] = {{3, 12, 2026}, {1, 6, 2026}, {15, 1, 2025}};
  for (const store::Date& date : days) {
    store::EntryRecord entry;
    entry.date = date;
    entry.text = "Eintrag vom " + std::to_string(date.day) + "." + std::to_string(date.month);
    ASSERT_TRUE(store::SaveEntry(context, entry).ok());
  }
  store::PasswordChangeRecord progress;
  progress.old_password = "Rose";
  progress.new_password = "Tulpe";
  WriteFileBytes(dir / "VELMO.PWC", store::EncodePasswordChangeRecord(progress, 7));

  auto open = run.open_terminal;
  run.open_terminal = [&](std::string* error) {
    auto lent = open(error);
    terminal.record_flushes = true;  // the notice is drawn without a wait
    return lent;
  };
  TypePassword("rose");
  terminal.pushKey(tk::key::AltX);
  EXPECT_EQ(Run(), kExitNormal);

  auto first = [this](const std::string& utf8) {
    for (size_t i = 0; i < terminal.screens.size(); ++i) {
      if (terminal.screens[i].contains(utf8)) return static_cast<int>(i);
    }
    return -1;
  };
  const int prompt = first("Passwort-Eingabe");
  const int notice = first("Die Passwortänderung wird abgeschlossen.");
  const int window = first("16.12.2026");
  ASSERT_GE(prompt, 0);
  ASSERT_GT(notice, prompt);
  ASSERT_GT(window, notice) << terminal.screens[notice].text();
  EXPECT_TRUE(terminal.screens[notice].contains("Bitte einen Moment warten."));
  // The whole line, inside the box's frame.
  EXPECT_TRUE(terminal.screens[notice].contains("│ Die Passwortänderung wird abgeschlossen. │"))
      << terminal.screens[notice].text();
  EXPECT_EQ(first("Error"), -1);

  EXPECT_FALSE(PathExists(dir / "VELMO.PWC"));
  store::Result<std::string> password =
      store::ReadPasswordFile(velmo::testing::TestFiles(), dir.path());
  ASSERT_TRUE(password.ok());
  EXPECT_EQ(*password, "Tulpe");
  context.password = "Tulpe";
  for (const store::Date& date : days) {
    store::EntryRecord loaded;
    loaded.date = date;
    ASSERT_TRUE(store::LoadEntry(context, loaded).ok());
    EXPECT_TRUE(loaded.enciphered);
    EXPECT_EQ(loaded.text,
              "Eintrag vom " + std::to_string(date.day) + "." + std::to_string(date.month));
  }
}

TEST_F(RunJournalTest, WithoutATerminalNoFileIsCreatedOrChanged) {
  struct Case {
    const char* name;
    bool leftover;  // an interrupted pass the recovery would settle
  };
  for (const Case& c : {Case{"empty folder", false}, Case{"interrupted pass", true}}) {
    SCOPED_TRACE(c.name);
    if (c.leftover) WriteFileBytes(dir / "VELMO.TMP", "half a month");
    std::map<std::string, std::string> before = FolderContents(dir.path());
    logged.Reset();
    errors.str("");
    environment.console_is_terminal = false;
    EXPECT_EQ(Run(), kExitNoTerminal);
    EXPECT_EQ(FolderContents(dir.path()), before);
    EXPECT_FALSE(PathExists(dir / store::kLockFileName));
    EXPECT_TRUE(logged.log().empty());
    EXPECT_EQ(terminals_opened, 0);
    EXPECT_EQ(errors.str(), "velmo: VELMO braucht ein Terminal für Ein- und Ausgabe.\n");
    EXPECT_EQ(console_out.str(), "");
  }
}

// A terminal is there, but its type cannot show the desktop (TERM=dumb,
// an unknown or no type): the message names the type instead of claiming
// there is no terminal, and nothing is touched either.
TEST_F(RunJournalTest, TerminalThatCannotShowTheDesktopIsRefusedByItsType) {
  struct Case {
    const char* type;
    const char* message;
  };
  for (const Case& c : {
           Case{"dumb",
                "velmo: Das Terminal „dumb“ (TERM) kann VELMOs Bildschirm nicht darstellen.\n"},
           Case{"no-such-terminal", "velmo: Das Terminal „no-such-terminal“ (TERM) kann VELMOs "
                                    "Bildschirm nicht darstellen.\n"},
           Case{"", "velmo: Ohne TERM kann das Terminal VELMOs Bildschirm nicht darstellen.\n"},
           // A control character from the environment is not sent to the terminal.
           Case{"vt\x1b[2J", "velmo: Das Terminal „vt?[2J“ (TERM) kann VELMOs Bildschirm nicht "
                             "darstellen.\n"},
       }) {
    SCOPED_TRACE(c.type);
    std::map<std::string, std::string> before = FolderContents(dir.path());
    logged.Reset();
    errors.str("");
    run.terminal_type = c.type;
    run.terminal_can_show_desktop = [] { return false; };
    EXPECT_EQ(Run(), kExitNoTerminal);
    EXPECT_EQ(errors.str(), c.message);
    EXPECT_EQ(FolderContents(dir.path()), before);
    EXPECT_TRUE(logged.log().empty());
    EXPECT_EQ(terminals_opened, 0);
  }
}

TEST_F(RunJournalTest, TerminalThatCannotBeOpenedEndsWithTheNoTerminalCode) {
  run.open_terminal = [](std::string* error) -> std::unique_ptr<tk::Terminal> {
    *error = "unknown terminal type (TERM)";
    return nullptr;
  };
  EXPECT_EQ(Run(), kExitNoTerminal);
  EXPECT_EQ(errors.str(), "velmo: unknown terminal type (TERM)\n");
}

TEST_F(RunJournalTest, SecondProgramOnTheFolderIsRefusedAndTouchesNothing) {
  WriteFileBytes(dir / "VELMO.TMP", "half a month");  // the first one's pass
  WriteFileBytes(dir / "VELMO.INI", kDefaultSettingsFile);
  {
    // An open file of its own conflicts as another process's would.
    store::Result<store::JournalLock> first = store::JournalLock::Acquire(velmo::testing::TestFiles(), dir.path());
    ASSERT_TRUE(first.ok());
    std::map<std::string, std::string> before = FolderContents(dir.path());
    terminal.pushKey(tk::key::AltX);
    EXPECT_EQ(Run(), kExitInUse);
    EXPECT_EQ(console_out.str(), "VELMO läuft bereits in diesem Ordner.\n");
    EXPECT_EQ(FolderContents(dir.path()), before);
    // Only the lock file was opened, to be refused.
    for (const std::string& operation : logged.log()) {
      EXPECT_NE(operation.find(dir / store::kLockFileName), std::string::npos) << operation;
    }
    EXPECT_EQ(terminals_opened, 0);
  }
  // Once the first has ended, the folder is free again.
  EXPECT_EQ(Run(), kExitNormal);
  EXPECT_EQ(terminals_opened, 1);
  EXPECT_FALSE(PathExists(dir / "VELMO.TMP"));
}

TEST_F(RunJournalTest, FolderStaysLockedWhileTheProgramRuns) {
  int refusals = 0;
  int probes = 0;
  auto open = run.open_terminal;
  run.open_terminal = [&](std::string* error) {
    auto lent = open(error);
    terminal.on_wait = [&] {
      ++probes;
      store::Result<store::JournalLock> other = store::JournalLock::Acquire(velmo::testing::TestFiles(), dir.path());
      if (!other.ok() && other.status().error() == EWOULDBLOCK) ++refusals;
    };
    return lent;
  };
  terminal.pushIdle();
  terminal.pushKey(tk::key::AltX);
  EXPECT_EQ(Run(), kExitNormal);
  EXPECT_GT(probes, 0);
  EXPECT_EQ(refusals, probes);
  EXPECT_TRUE(store::JournalLock::Acquire(velmo::testing::TestFiles(), dir.path()).ok());
}

TEST_F(RunJournalTest, RecoveryAndAutoReorgRunUnderThePassLock) {
  store::StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = dir.path();
  context.today = store::DayNumberOf(16, 12, 2026);
  // Leaves dead space for the reorganisation.
  ASSERT_NO_FATAL_FAILURE(SaveTwoVersionsOfOneDay(context));
  WriteFileBytes(dir / "VELMO.TMP", "half a month");
  WriteFileBytes(dir / "VELMO.INI", "[VELMO]\r\nAutoReorg=YES\r\n");

  PassWatchingFileSystem watching(dir.path());
  environment.UseFiles(watching);
  bool pass_while_running = true;
  auto open = run.open_terminal;
  run.open_terminal = [&](std::string* error) {
    auto lent = open(error);
    terminal.on_wait = [&] { pass_while_running = PassRunning(dir.path()); };
    return lent;
  };
  terminal.pushKey(tk::key::AltX);
  EXPECT_EQ(Run(), kExitNormal);
  EXPECT_FALSE(PathExists(dir / "VELMO.TMP"));
  EXPECT_EQ(ReadFileBytes(dir / "12_2026.TXT"), "Zweiter");
  // The recovery removed the leftover, the reorganisation wrote and renamed
  // its own: every time inside the pass, and never while the user works.
  EXPECT_GE(watching.inside_pass, 3);
  EXPECT_EQ(watching.outside_pass, 0);
  EXPECT_FALSE(pass_while_running);
  EXPECT_FALSE(PassRunning(dir.path()));
}

// How a run on a day that must not be saved over ends.
struct Ending {
  const char* name;
  std::vector<tk::KeyCode> keys;  // after the error box is closed
  bool interrupt;
};

const Ending kEndings[] = {
    {"window closed, then Alt-X", {tk::key::AltFunctionKey(3), tk::key::AltX}, false},
    {"F2 of the unchanged window, then Alt-X", {tk::key::F2, tk::key::AltX}, false},
    {"Ctrl-F2, then Alt-X", {tk::key::CtrlFunctionKey(2), tk::key::AltX}, false},
    {"quit on a signal", {}, true},
};

class UnsavableDayTest : public RunJournalScreensTest {
 protected:
  void SetUp() override {
    context.journal_dir = dir.path();
    context.today = store::DayNumberOf(16, 12, 2026);
    // Every way of saving that needs no question is on.
    WriteFileBytes(dir / "VELMO.INI", "[VELMO]\r\nAutoSave=YES\r\nAutoReorg=NO\r\n");
  }

  // Runs with `today` open at the start, closes its error box and ends as
  // `ending` says; the day's files must come out byte for byte as they were.
  void RunAndExpectUntouched(const Ending& ending, const store::Date& today,
                             const std::string& month_file) {
    SCOPED_TRACE(ending.name);
    const std::string index_name = store::IndexFileName(dir.path(), today.year);
    const std::string index = ReadFileBytes(index_name);
    const std::string month = ReadFileBytes(dir / month_file);
    environment.now = store::LocalTime{today.year, today.month, today.day, 9, 5, 0};
    terminal.pushKey(tk::key::Enter);  // closes the error box
    for (tk::KeyCode key : ending.keys) terminal.pushKey(key);
    if (ending.interrupt) terminal.pushInterrupt();
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_EQ(ReadFileBytes(index_name), index);
    EXPECT_EQ(ReadFileBytes(dir / month_file), month);
    DropScript();
  }

  store::StoreContext context = [] {
    store::StoreContext on_disk;
    on_disk.files = &velmo::testing::TestFiles();
    return on_disk;
  }();
};

TEST_F(UnsavableDayTest, DamagedDayOpensEmptyWithItsErrorAndStaysAsStored) {
  const store::Date first{1, 12, 2026};
  store::EntryRecord entry;
  entry.date = first;
  entry.text = std::string(300, 'a') + "ENDE DES ERSTEN";
  ASSERT_TRUE(store::SaveEntry(context, entry).ok());
  // Cut short outside the program, then a later day saved behind it.
  ResizeFile(dir / "12_2026.TXT", 100);
  entry.date = {17, 12, 2026};
  // Long enough that 1.12's block no longer reaches past the end.
  entry.text = "Der siebzehnte" + std::string(400, 'z');
  ASSERT_TRUE(store::SaveEntry(context, entry).ok());
  ASSERT_GT(ReadFileBytes(dir / "12_2026.TXT").size(), 315u);

  for (const Ending& ending : kEndings) {
    RunAndExpectUntouched(ending, first, "12_2026.TXT");
    const testing::Screen* error =
        terminal.FirstShowing("Der Eintrag vom 01.12.2026 ist beschädigt");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->contains("12_2026.TXT")) << error->text();
    // Not a byte of the later day, nor of the day's own cut text.
    EXPECT_EQ(terminal.FirstShowing("siebzehnte"), nullptr);
    EXPECT_EQ(terminal.FirstShowing("aaaaaaaaaa"), nullptr);
  }
  // The later day is untouched by all this.
  store::EntryRecord later;
  later.date = {17, 12, 2026};
  ASSERT_TRUE(store::LoadEntry(context, later).ok());
  EXPECT_EQ(later.text, "Der siebzehnte" + std::string(400, 'z'));
}

TEST_F(UnsavableDayTest, EncipheredDayWithoutThePasswordFileIsLockedAndStaysAsStored) {
  SetPassword("Rose");
  const store::Date today{16, 12, 2026};
  store::StoreContext enciphering = context;
  enciphering.password = "Rose";
  store::EntryRecord entry;
  entry.date = today;
  // Lone CR and LF, which the editor would normalise if it ever saved them.
  entry.text = "Geheim\rnur\nfür mich";
  entry.mood = 3;
  ASSERT_TRUE(store::SaveEntry(enciphering, entry).ok());
  RemoveFile(dir / "VELMO.BIN");

  for (const Ending& ending : kEndings) {
    RunAndExpectUntouched(ending, today, "12_2026.TXT");
    const testing::Screen* error =
        terminal.FirstShowing("Der Eintrag vom 16.12.2026 ist verschlüsselt,");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->contains("aber es ist kein Passwort gesetzt.")) << error->text();
    EXPECT_TRUE(error->contains("Bitte die VELMO.BIN, die zu diesem Tagebuch")) << error->text();
    EXPECT_TRUE(error->contains("gehört, zurücklegen und VELMO neu starten.")) << error->text();
  }
  // The start made a password file again, with no password: the entry
  // stays locked until the right one is put back.
  store::Result<std::string> password =
      store::ReadPasswordFile(velmo::testing::TestFiles(), dir.path());
  ASSERT_TRUE(password.ok());
  EXPECT_EQ(*password, "");
  SetPassword("Rose");
  store::EntryRecord loaded;
  loaded.date = today;
  ASSERT_TRUE(store::LoadEntry(enciphering, loaded).ok());
  EXPECT_EQ(loaded.text, "Geheim\rnur\nfür mich");
  EXPECT_EQ(loaded.mood, 3);
}

// A terminal that is lost (its reads and writes fail) once a given text is
// on the screen: from then on every wait reports the interrupt, as the
// real terminal does. It counts the waits after the loss, so that a program
// that keeps asking a dead terminal is seen.
struct TerminalLoss {
  bool lost = false;
  int waits_after_loss = 0;
};

class LosingTerminal : public LentTerminal {
 public:
  static constexpr int kGivingUp = 1000;

  LosingTerminal(RecordingTerminal& screen, std::string lose_at, TerminalLoss& loss)
      : LentTerminal(screen), screen_(screen), lose_at_(std::move(lose_at)), loss_(loss) {}

  tk::TerminalInput waitInput(int timeout_ms) override {
    if (!loss_.lost && screen_.scriptEmpty() && TakeScreen(screen_).contains(lose_at_)) {
      loss_.lost = true;
    }
    if (!loss_.lost) return LentTerminal::waitInput(timeout_ms);
    tk::TerminalInput input;
    input.kind = tk::InputKind::Interrupt;
    // A program that never ends is unwound by the end of input instead.
    if (++loss_.waits_after_loss > kGivingUp) input.kind = tk::InputKind::EndOfInput;
    return input;
  }

 private:
  RecordingTerminal& screen_;
  std::string lose_at_;
  TerminalLoss& loss_;
};

TEST_F(RunJournalTest, ALostTerminalEndsTheProgramInOrderWhateverIsShown) {
  struct Case {
    const char* name;
    const char* password;           // the gate is shown when set
    const char* failing_file;       // opens of this file fail
    std::vector<tk::KeyCode> keys;  // after "Notiz" is typed into today
    const char* lose_at;
    int exit_code;
    bool saved;
  } cases[] = {
      {"the desktop", nullptr, nullptr, {}, "Notiz", kExitNormal, true},
      {"the save question", nullptr, nullptr, {tk::key::AltFunctionKey(3)},
       "Confirm", kExitNormal, true},
      {"an error box", nullptr, "12_2026.TXT", {tk::key::F2}, "konnte nicht gespeichert",
       kExitNormal, false},
      {"a dialog", nullptr, nullptr, {tk::key::F8}, "Tagebuch-Einstellungen", kExitNormal, true},
      {"the gate", "geheim", nullptr, {}, "Passwort-Eingabe", kExitRefused, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory folder;
    if (c.password) {
      ASSERT_TRUE(
          store::WritePasswordFile(velmo::testing::TestFiles(), folder.path(), c.password).ok());
    }
    FailingOpenFileSystem files(c.failing_file ? c.failing_file : "no such file");
    RecordingTerminal screen;
    TerminalLoss loss;
    TestEnvironment lost_environment{files};
    lost_environment.program_folder = folder.path();
    JournalRun lost_run = run;
    lost_run.environment = &lost_environment;
    lost_run.open_terminal = [&](std::string*) -> std::unique_ptr<tk::Terminal> {
      return std::make_unique<LosingTerminal>(screen, c.lose_at, loss);
    };
    if (!c.password) screen.typeText("Notiz");
    for (tk::KeyCode key : c.keys) screen.pushKey(key);

    EXPECT_EQ(RunJournal(lost_run), c.exit_code);
    EXPECT_TRUE(loss.lost);
    // The interrupt is taken once; nothing waits on the dead terminal again.
    EXPECT_LE(loss.waits_after_loss, 1);
    if (!c.password) {
      store::JournalState journal;
      journal.journal_dir = folder.path();
      journal.files = &velmo::testing::TestFiles();
      store::EntryRecord entry;
      entry.date = store::Date{16, 12, 2026};
      ASSERT_TRUE(store::LoadEntry(journal.Context(), entry).ok());
      EXPECT_EQ(entry.text, c.saved ? "Notiz" : "");
    }
    // An orderly end writes the settings file; the gate's end writes nothing.
    EXPECT_EQ(PathExists(folder / "VELMO.INI"), c.exit_code == kExitNormal);
    // The folder is free for the next start.
    EXPECT_TRUE(store::JournalLock::Acquire(velmo::testing::TestFiles(), folder.path()).ok());
  }
}

TEST_F(RunJournalTest, InterruptEndsInOrderAndKeepsTheSettings) {
  WriteFileBytes(dir / "VELMO.INI", kDefaultSettingsFile);
  terminal.pushInterrupt();
  EXPECT_EQ(Run(), kExitNormal);
  EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"), kDefaultSettingsFile);
}

}  // namespace
}  // namespace velmo
