#include "cli/command_prologue.h"

#include "cli/exit_codes.h"
#include "store/index_files.h"
#include "store/password_file.h"
#include "store/year_files.h"

namespace velmo::cli {

store::Result<std::string> ReadStoredPassword(const CommandEnvironment& environment) {
  store::FileSystem& files = *environment.files;
  const std::string& dir = environment.journal_dir;
  store::Result<bool> has_password_file =
      store::FileExistsChecked(files, dir + store::kPasswordFileName);
  if (!has_password_file.ok()) return has_password_file.status();
  if (!*has_password_file) return std::string();
  return store::ReadPasswordFile(files, dir);
}

int FileFailed(const CommandEnvironment& environment, const store::Status& status) {
  *environment.err << "velmo: " << status.Message() << "\n" << std::flush;
  return kExitFileFailed;
}

ReadingStart StartReading(const CommandEnvironment& environment, bool refuse_unfinished) {
  ReadingStart start;
  store::Result<store::PassReadLock> wait =
      store::PassReadLock::WaitForNoPass(*environment.files, environment.journal_dir);
  if (!wait.ok()) {
    start.exit_code = FileFailed(environment, wait.status());
    return start;
  }
  start.wait.emplace(std::move(*wait));

  store::Result<std::vector<std::string>> unfinished =
      UnfinishedPassFiles(*environment.files, environment.journal_dir);
  if (!unfinished.ok()) {
    start.exit_code = FileFailed(environment, unfinished.status());
    return start;
  }
  start.unfinished = std::move(*unfinished);
  if (refuse_unfinished && !start.unfinished.empty()) {
    *environment.err << "velmo: Ein Durchgang über das Tagebuch wurde nicht abgeschlossen ("
                     << start.unfinished.front()
                     << "). VELMO muss einmal gestartet werden, um ihn abzuschließen.\n"
                     << std::flush;
    start.exit_code = kExitFileFailed;
    return start;
  }

  store::Result<std::vector<std::string>> names =
      store::FindIndexFiles(*environment.files, environment.journal_dir, "VLM_*.IDX");
  if (!names.ok()) {
    start.exit_code = FileFailed(environment, names.status());
    return start;
  }
  start.index_names = std::move(*names);
  return start;
}

}  // namespace velmo::cli
