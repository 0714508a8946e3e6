#include <string>

#include "cli/command_line.h"
#include "cli/command_prologue.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"

namespace velmo::cli {

int RunHelp(const CommandLine& line, const CommandEnvironment& environment) {
  const std::string text = line.command == Command::kVersion
                               ? VersionLine() + "\n"
                               : std::string(CommandHelp(line.help_for));
  // Like every other output: a help that cannot be written (a full disk, a
  // closed pipe) is no success.
  if (int error = 0; !WriteOutput(environment, text, /*flush=*/true, error)) {
    return OutputFailed(environment, error);
  }
  return kExitDone;
}

}  // namespace velmo::cli
