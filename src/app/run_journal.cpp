#include "app/run_journal.h"

#include <cerrno>
#include <istream>
#include <optional>
#include <ostream>
#include <utility>

#include "app/clock_view.h"
#include "app/journal_app.h"
#include "app/notice_box.h"
#include "app/password_dialogs.h"
#include "app/store_passes.h"
#include "store/journal_lock.h"
#include "store/journal_state.h"
#include "store/password_change.h"
#include "store/password_file.h"
#include "store/program_files.h"
#include "store/seal_pass.h"
#include "store/sealing.h"
#include "store/settings.h"
#include "toolkit/widgets/message_box.h"
#include "codepage/codepage.h"
#include "shared/journal_commands.h"
#include "shared/store_error_box.h"

namespace velmo {
namespace {

constexpr char kManualName[] = "VELMO.DOC";
constexpr int kClockColumn = 73;

// The password file exists but could not be read: the user decides on the
// console whether to go on with what could be read. False for the answer N.
std::istream& ConsoleIn(const JournalRun& run) { return run.environment->ConsoleIn(); }
std::ostream& ConsoleOut(const JournalRun& run) { return run.environment->ConsoleOut(); }
std::ostream& ErrorOut(const JournalRun& run) { return run.environment->ErrorOut(); }

bool ContinueAfterPasswordReadFailure(const JournalRun& run) {
  std::ostream& out = ConsoleOut(run);
  out << "\nACHTUNG !  Fehler beim Lesen des Passwortes...\n"
      << "Trotzdem weitermachen ? " << std::flush;
  std::string answer;
  if (!std::getline(ConsoleIn(run), answer)) answer.clear();
  if (!answer.empty() && answer[0] == 'N') {
    out << "\n" << std::flush;
    return false;
  }
  return true;
}

// Only the settings file may end the program: the screen is already given
// back when this is called.
int SettingsFileFailed(const JournalRun& run, const store::Status& status) {
  ErrorOut(run) << "velmo: " << status.Message() << "\n" << std::flush;
  return kExitFatal;
}

// Shows the prompt and compares; true when the user may go on.
bool PasswordGate(JournalApp& app, const std::string& password) {
  tk::DataRecord typed{std::string()};
  app.executeDialog(PasswordPromptDialog(), &typed);
  if (store::PasswordMatches(typed.text(0), password)) return true;
  tk::MessageBox(app, tk::Cp850FromUtf8("Das Passwort ist falsch. VELMO wird abgebrochen !"),
                 tk::message_box::Error | tk::message_box::OKButton);
  return false;
}

// The gate of a sealed journal: the same prompt, and the password must open
// the key file. True when the user may go on, with the data key in
// `journal`. A key file that is not of its form, or cannot be read, ends the
// program as a wrong password does, after saying why: without the data key
// nothing may be saved.
bool SealedGate(JournalApp& app, store::JournalState& journal, std::string& typed_password) {
  tk::DataRecord typed{std::string()};
  app.executeDialog(PasswordPromptDialog(true), &typed);
  typed_password = typed.text(0);
  WipeTypedText(typed, 0);
  int upgraded_days = -1;
  store::Result<store::SealKey> key =
      store::UnlockKeyFile(*journal.files, journal.journal_dir, typed_password, &upgraded_days);
  if (key.ok()) {
    journal.seal_key = *key;
    if (upgraded_days >= 0) {
      tk::MessageBox(app, tk::Cp850FromUtf8(store::UpgradeNotice(upgraded_days)),
                     tk::message_box::Information | tk::message_box::OKButton);
    }
    return true;
  }
  store::WipeString(typed_password);
  if (key.status().error() == EACCES && key.status().sentence().empty()) {
    tk::MessageBox(app, tk::Cp850FromUtf8("Das Passwort ist falsch. VELMO wird abgebrochen !"),
                   tk::message_box::Error | tk::message_box::OKButton);
  } else {
    ShowStoreError(app, tk::Cp850FromUtf8("Der Schlüssel des Tagebuchs ist nicht lesbar."),
                   key.status());
  }
  return false;
}

// A seal or unseal that an earlier run (velmo seal, velmo unseal) left
// unfinished is finished with the keys the gate has opened. Should that
// fail, every entry still opens with the keys held, and saves seal while
// the journal has a data key.
void FinishInterruptedSealPass(JournalApp& app, store::JournalState& journal,
                               std::string_view typed_password) {
  if (!store::SealPassInProgress(*journal.files, journal.journal_dir)) return;
  store::StoreContext context = journal.Context();
  store::Status finished;
  std::string settled;
  {
    ShownNotice notice(app, tk::Cp850FromUtf8("Bitte einen Moment warten."), "",
                       tk::Cp850FromUtf8("Die Versiegelung wird abgeschlossen."),
                       kNoticeBoxWidth + 9);
    store::Result<store::PassLock> pass = store::PassLock::Begin(*journal.files, journal.journal_dir);
    finished = store::FinishSealPass(context, typed_password, &settled);
  }
  journal.password = context.password;
  journal.seal_key = context.seal_key;
  if (!settled.empty()) {
    tk::MessageBox(app, tk::Cp850FromUtf8(settled),
                   tk::message_box::Information | tk::message_box::OKButton);
  }
  if (finished.ok()) return;
  ShowStoreError(app, tk::Cp850FromUtf8("Die Versiegelung konnte nicht abgeschlossen werden."),
                 finished);
}

// A password change that an earlier run left unfinished is finished before
// any window can load or save with a key; VELMO.BIN, whose password the gate
// has just asked for, then holds the new one.
void FinishInterruptedPasswordChange(JournalApp& app, store::JournalState& journal) {
  if (!store::PasswordChangeInProgress(*journal.files, journal.journal_dir)) return;
  store::StoreContext context = journal.Context();
  store::Status finished;
  {
    // Wider than the other notices, so that the line is seen whole.
    ShownNotice notice(app, tk::Cp850FromUtf8("Bitte einen Moment warten."), "",
                       tk::Cp850FromUtf8("Die Passwortänderung wird abgeschlossen."),
                       kNoticeBoxWidth + 9);
    finished = FinishPasswordChangeUnderPassLock(context);
  }
  if (finished.ok()) {
    journal.password = context.password;
    return;
  }
  // Until a later start finishes it, no single key reads every month: saves
  // go plain (the finishing enciphers them) and enciphered entries stay
  // locked.
  journal.password.clear();
  ShowStoreError(app,
                 tk::Cp850FromUtf8("Die Passwortänderung konnte nicht abgeschlossen werden."),
                 finished);
}

bool PasswordFileHolds(store::FileSystem& files, const store::JournalState& journal) {
  store::Result<std::string> in_file = store::ReadPasswordFile(files, journal.journal_dir);
  return in_file.ok() && *in_file == journal.password;
}

// The folder lock was refused: another program holds the folder, or the
// lock file failed.
int FolderLockRefused(const JournalRun& run, const store::Status& status) {
  if (status.error() == EWOULDBLOCK) {
    ConsoleOut(run) << "VELMO läuft bereits in diesem Ordner.\n" << std::flush;
    return kExitInUse;
  }
  ErrorOut(run) << "velmo: " << status.Message() << "\n" << std::flush;
  return kExitFatal;
}

// Reads the journal as the start finds it, before the screen is taken:
// settles an interrupted pass (`recovered` says how that went), reads the
// password and the settings (`settings_rewritten` says how their rewrite
// went). An exit code when the start must end here.
std::optional<int> OpenJournal(const JournalRun& run, const std::string& journal_dir,
                               store::JournalState& journal, store::Status& recovered,
                               store::Status& settings_rewritten) {
  store::FileSystem& files = run.environment->files();
  journal.journal_dir = journal_dir;
  journal.files = &files;
  journal.password_changed = false;

  // A month rewrite or password-file replacement that a crash interrupted
  // is settled before anything reads the store.
  recovered = RecoverUnderPassLock(journal.journal_dir, files);

  if (store::FileExists(files, journal.journal_dir + store::kPasswordFileName)) {
    store::Result<std::string> password = store::ReadPasswordFile(files, journal.journal_dir);
    if (password.ok()) {
      journal.password = *password;
    } else if (!ContinueAfterPasswordReadFailure(run)) {
      return kExitRefused;
    }
  } else {
    // Writing it reports nothing: without the file the journal simply has
    // no password, which the next start finds again.
    (void)store::WritePasswordFile(files, journal.journal_dir, journal.password);
  }

  journal.today = store::TodayIn(*run.environment);
  journal.settings = store::Settings();
  // A settings file that cannot be read ends the start; one that cannot be
  // rewritten does not: the journal opens, and the error is shown once.
  settings_rewritten = store::Status::Ok();
  if (store::FileExists(files, journal.journal_dir + store::kSettingsFileName)) {
    store::Status loaded =
        store::LoadSettings(files, journal.journal_dir, journal.settings, settings_rewritten);
    if (!loaded.ok()) return SettingsFileFailed(run, loaded);
  }
  return std::nullopt;
}

// The manual and the help file: looked for beside the program, in the
// program's folder `program_dir`.
ManualAndHelp FindManualAndHelp(const JournalRun& run, const std::string& program_dir) {
  store::Environment& environment = *run.environment;
  ManualAndHelp manual_and_help;
  manual_and_help.manual_path =
      store::FindProgramFile(environment.files(), kManualName, environment.CurrentFolder(),
                             program_dir, run.search_path);
  manual_and_help.help_dir = program_dir;
  return manual_and_help;
}

// The session on the screen: the password gate (the key file's for a
// sealed journal), the finishing of an interrupted password change or seal pass, today's window, the event loop and the
// automatic reorganisation at the end; first the boxes of a failed recovery
// and of a settings file that could not be rewritten. False when the gate
// refused the password; nothing more may be written then.
bool RunOnScreen(tk::Terminal& terminal, store::Environment& environment,
                 store::JournalState& journal, ManualAndHelp manual_and_help,
                 const store::Status& recovered, const store::Status& settings_rewritten) {
  const bool has_manual = store::FileExists(*journal.files, manual_and_help.manual_path);
  auto app = std::make_unique<JournalApp>(
      terminal, journal, [&environment] { return environment.FreeMemory(); },
      std::move(manual_and_help));
  if (!has_manual) app->disableCommand(cmReadManual);
  app->insertClock(new ClockView(kClockColumn, 0, [&environment] {
    store::LocalTime now = environment.Now();
    return ClockTime{now.hour, now.minute};
  }));
  app->redraw();
  if (!recovered.ok()) {
    ShowStoreError(*app, tk::Cp850FromUtf8("Das Tagebuch konnte nicht wiederhergestellt werden."),
                   recovered);
  }
  if (!settings_rewritten.ok()) {
    ShowStoreError(*app, tk::Cp850FromUtf8("Die Einstellungsdatei konnte nicht geschrieben werden."),
                   settings_rewritten);
  }

  // A sealed journal's VELMO.BIN holds the empty password (or, while a
  // seal or unseal waits, the password the key file also opens with): its
  // key file is what the gate asks for.
  // Sealed by its key file or by the mark in VELMO.BIN: a sealed journal
  // whose key file is missing is not opened (nothing could be read, and
  // nothing may be saved in the clear).
  // (A mark that cannot be read is as before: the password file's own
  // failure has been asked about.)
  store::Result<bool> sealed = store::KeyFileExists(*journal.files, journal.journal_dir);
  if (sealed.ok() && !*sealed) {
    store::Result<bool> marked = store::HasSealMark(*journal.files, journal.journal_dir);
    if (marked.ok() && *marked) {
      ShowStoreError(*app, tk::Cp850FromUtf8("VELMO wird abgebrochen."),
                     store::KeyFileMissing(journal.journal_dir));
      return false;
    }
  }
  std::string typed_password;
  const bool refused = (!sealed.ok() || *sealed)
                           ? !SealedGate(*app, journal, typed_password)
                           : !journal.password.empty() && !PasswordGate(*app, journal.password);
  if (refused) return false;
  FinishInterruptedPasswordChange(*app, journal);
  FinishInterruptedSealPass(*app, journal, typed_password);
  store::WipeString(typed_password);

  if (app->dayWindows().OpenDay(journal.today)) app->dayWindows().EnableSaveCommands(true);
  app->run();

  // The quit has validated every entry window, so every entry is saved.
  // An end that a signal or the lost terminal asked for leaves the
  // reorganisation to the next normal end: it must not be held up.
  if (journal.settings.auto_reorg() && !app->endRequested()) {
    store::Status reorganised = ReorganiseUnderPassLock(journal.Context());
    if (!reorganised.ok()) {
      ShowStoreError(*app, tk::Cp850FromUtf8("Die Reorganisation ist fehlgeschlagen."),
                     reorganised);
    }
  }
  return true;
}

// After the screen is given back: the settings file, and the password file
// when it does not hold the password the entries are enciphered with.
int WriteAtEnd(const JournalRun& run, const store::JournalState& journal) {
  store::FileSystem& files = run.environment->files();
  store::Status stored = store::StoreSettings(files, journal.journal_dir, journal.settings);
  if (!stored.ok()) return SettingsFileFailed(run, stored);

  // The password change writes the file as soon as the store matches it;
  // it is rewritten here only when it does not hold the password the
  // entries are enciphered with (a write or read-back failed during the
  // change), so a file that is right is not replaced for nothing. A change
  // that waits for the next start keeps the file it has: the next start
  // finishes the change with it.
  if (journal.password_changed &&
      !store::PasswordChangeInProgress(files, journal.journal_dir) &&
      !PasswordFileHolds(files, journal)) {
    store::Status written = store::WritePasswordFile(files, journal.journal_dir, journal.password);
    if (!written.ok()) {
      // The entries are enciphered with this password: the user must know
      // that the file does not hold it.
      ErrorOut(run) << "velmo: " << written.Message() << "\n" << std::flush;
      return kExitFatal;
    }
  }
  return kExitNormal;
}

}  // namespace

std::string TerminalTypeRefused(std::string_view terminal_type) {
  if (terminal_type.empty()) {
    return "Ohne TERM kann das Terminal VELMOs Bildschirm nicht darstellen.";
  }
  // The value comes from the environment: a control character in it must
  // not reach the terminal as one.
  std::string shown;
  for (char c : terminal_type) {
    const unsigned char byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  return "Das Terminal „" + shown + "“ (TERM) kann VELMOs Bildschirm nicht darstellen.";
}

int RunJournal(const JournalRun& run) {
  store::Environment& environment = *run.environment;
  // A cheap look for a terminal, made before any file is touched, so that a
  // start without one, or on one that cannot show the desktop, changes
  // nothing.
  if (!environment.ConsoleIsTerminal()) {
    ErrorOut(run) << "velmo: VELMO braucht ein Terminal für Ein- und Ausgabe.\n" << std::flush;
    return kExitNoTerminal;
  }
  if (run.terminal_can_show_desktop && !run.terminal_can_show_desktop()) {
    ErrorOut(run) << "velmo: " << TerminalTypeRefused(run.terminal_type) << "\n" << std::flush;
    return kExitNoTerminal;
  }
  const std::string program_dir = environment.ProgramFolder();
  const std::string& journal_dir = run.journal_dir.empty() ? program_dir : run.journal_dir;
  // Before any other file is touched: a second program must not even
  // recover a pass that the first one is running. Held until the end.
  store::Result<store::JournalLock> folder_lock =
      store::JournalLock::Acquire(environment.files(), journal_dir);
  if (!folder_lock.ok()) return FolderLockRefused(run, folder_lock.status());

  store::JournalState journal;
  store::Status recovered;
  store::Status settings_rewritten;
  if (std::optional<int> ended =
          OpenJournal(run, journal_dir, journal, recovered, settings_rewritten)) {
    return *ended;
  }
  ManualAndHelp manual_and_help = FindManualAndHelp(run, program_dir);

  std::string terminal_error;
  std::unique_ptr<tk::Terminal> terminal = run.open_terminal(&terminal_error);
  if (!terminal) {
    ErrorOut(run) << "velmo: " << terminal_error << "\n" << std::flush;
    return kExitNoTerminal;
  }
  const bool admitted = RunOnScreen(*terminal, environment, journal, std::move(manual_and_help),
                                    recovered, settings_rewritten);
  terminal.reset();
  // A refused password writes nothing more: the settings file stays as
  // loading left it and the password file is not touched.
  if (!admitted) return kExitRefused;
  return WriteAtEnd(run, journal);
}

}  // namespace velmo
