// The exit codes of the command-line commands; the interactive program uses
// the same numbers for what it shares with them (main checks that they
// agree).
#pragma once

namespace velmo::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;          // wrong password; problems found (check);
                                                // days that do not fit (import)
// search found no day, as grep says it
inline constexpr int kExitNothingFound = 1;
inline constexpr int kExitFileFailed = 2;       // the folder or an output file cannot be used
inline constexpr int kExitInUse = 3;            // the interactive program holds the folder
inline constexpr int kExitDaysLeftOut = 5;      // export left unreadable days out
inline constexpr int kExitWrongCommandLine = 64;

}  // namespace velmo::cli
