#include <cerrno>
#include <cstdio>
#include <optional>

#include "cli/command_prologue.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/journal_import.h"
#include "cli/output_file.h"
#include "store/journal_lock.h"
#include "store/password_change.h"
#include "store/seal_pass.h"
#include "store/store_recovery.h"
#include "store/settings.h"
#include "store/year_files.h"

namespace velmo::cli {
namespace {

// "Import: 1200 von 10957 Tagen" on one line of a terminal, first after a
// second and then at most ten times a second; wiped at the end.
class ProgressLine {
 public:
  ProgressLine(const CommandEnvironment& environment) : environment_(environment) {
    if (environment.err_is_terminal && environment.seconds) start_ = environment.seconds();
  }
  ~ProgressLine() {
    if (shown_) *environment_.err << "\r" << std::string(width_, ' ') << "\r" << std::flush;
  }
  void Show(int done, int total) {
    if (!start_) return;
    const double now = environment_.seconds();
    if (now - *start_ < 1.0 || now - last_ < 0.1) return;
    last_ = now;
    const std::string text =
        "Import: " + std::to_string(done) + " von " + std::to_string(total) + " Tagen";
    width_ = std::max(width_, text.size());
    *environment_.err << "\r" << text << std::flush;
    shown_ = true;
  }

 private:
  const CommandEnvironment& environment_;
  std::optional<double> start_;
  double last_ = 0;
  size_t width_ = 0;
  bool shown_ = false;
};

}  // namespace

int RunImport(const CommandLine& line, const CommandEnvironment& environment) {
  store::FileSystem& files = *environment.files;
  const std::string& dir = environment.journal_dir;

  // The source alone first: what does not fit stops the import before the
  // journal is even looked at.
  std::string error;
  std::unique_ptr<ImportSource> source =
      OpenImportSource(files, line.source, line.import_format, error,
                       {environment.in, environment.open_stream, environment.temporary_folder});
  if (!source) {
    *environment.err << "velmo: " << error << "\n" << std::flush;
    return kExitFileFailed;
  }
  const ImportOptions options{line.lossy, line.replace, line.dry_run};
  const ImportCheck check = CheckImport(*source, options, *environment.err);
  // What the source leaves out (files of a folder that are no days, front
  // matter not taken) is named, a dry run included.
  for (const std::string& left_out : source->left_out()) {
    *environment.err << "velmo: " << left_out << "\n";
  }
  environment.err->flush();
  switch (check.end) {
    case ImportEnd::kNothingFits: return kExitRefused;
    case ImportEnd::kSourceFault:
    case ImportEnd::kStoreFailed: return kExitFileFailed;
    case ImportEnd::kDone: break;
  }

  // A new journal's folder is made now that the source is known good: only
  // the folder itself, readable by its owner only, in a folder that exists.
  if (!line.dry_run) {
    std::string folder = dir;
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    store::Result<store::EntryKind> kind = files.Stat(folder);
    if (!kind.ok()) return FileFailed(environment, kind.status());
    if (*kind == store::EntryKind::kMissing) {
      store::Status made = files.CreateDirectory(folder);
      if (!made.ok() && made.error() != EEXIST) {
        const std::string reason =
            made.error() == ENOENT
                ? "den Ordner " + store::DirectoryOf(folder) + " gibt es nicht"
                : ErrorReason(made.error());
        *environment.err << "velmo: Der Ordner " << folder << " kann nicht angelegt werden: "
                         << reason << ".\n"
                         << std::flush;
        return kExitFileFailed;
      }
      if (store::Status synced = files.SyncDirectory(store::DirectoryOf(folder)); !synced.ok()) {
        return FileFailed(environment, synced);
      }
    }
  }

  // The folder is ours for the rest: the interactive program cannot start
  // meanwhile, and none runs now. A dry run writes nothing, not even the
  // lock file.
  std::optional<store::JournalLock> lock;
  if (!line.dry_run) {
    store::Result<store::JournalLock> acquired = store::JournalLock::Acquire(*environment.files, dir);
    if (!acquired.ok()) {
      if (acquired.status().error() == EWOULDBLOCK) {
        *environment.err << "velmo: VELMO läuft in diesem Ordner; der Import ist erst möglich, "
                            "wenn es beendet ist.\n"
                         << std::flush;
        return kExitInUse;
      }
      return FileFailed(environment, acquired.status());
    }
    lock.emplace(std::move(*acquired));
    // A round of an earlier import (or reorganisation) that a kill or a
    // power cut left is settled here, as the program's start would settle
    // it: the folder is ours. A password change or a seal pass is left for
    // the program, which asks for the password they need.
    if (!store::PasswordChangeInProgress(files, dir) && !store::SealPassInProgress(files, dir)) {
      if (store::Status settled = store::RecoverStore(files, dir); !settled.ok()) {
        return FileFailed(environment, settled);
      }
    }
  }
  // An import may start a journal in a folder that holds none yet.
  ReadingStart start = StartReading(environment, /*refuse_unfinished=*/true,
                                    /*require_journal=*/false);
  if (start.exit_code >= 0) return start.exit_code;

  // A sealed journal's password opens its data key: every day is saved
  // sealed, none in the clear.
  ReadingKeys keys = UnlockJournal(environment, /*ask_for_password=*/true);
  if (keys.exit_code >= 0) return keys.exit_code;
  // Whether texts are saved packed; without a settings file the program's
  // defaults, and none is made.
  store::Settings settings;
  store::Result<bool> has_settings = store::FileExistsChecked(files, dir + store::kSettingsFileName);
  if (!has_settings.ok()) return FileFailed(environment, has_settings.status());
  if (*has_settings) {
    if (store::Status loaded = store::LoadSettings(files, dir, settings); !loaded.ok()) {
      return FileFailed(environment, loaded);
    }
  }

  ImportRun run;
  run.context.journal_dir = dir;
  run.context.files = &files;
  run.context.password = keys.password;
  run.context.seal_key = keys.seal_key;
  run.context.use_compression = settings.use_compression();
  run.context.today = store::DayNumberOf(environment.today());
  run.options = options;
  run.err = environment.err;
  ImportResult result;
  {
    ProgressLine progress(environment);
    run.progress = [&](int done, int total) { progress.Show(done, total); };
    result = SaveImport(*source, run, check.total);
  }
  if (result.end != ImportEnd::kDone) return kExitFileFailed;
  *environment.out << ImportSummary(result.counts, line.dry_run) << "\n" << std::flush;
  return kExitDone;
}

}  // namespace velmo::cli
