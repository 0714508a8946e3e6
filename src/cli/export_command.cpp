#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "cli/command_prologue.h"
#include "cli/commands.h"
#include "cli/export_formats.h"
#include "cli/exit_codes.h"
#include "store/password_file.h"
#include "store/program_files.h"
#include "store/store_check.h"
#include "store/year_files.h"

namespace velmo::cli {
namespace {

std::string_view WhyLeftOut(store::DayFault fault) {
  switch (fault) {
    case store::DayFault::kTextFileMissing:
      return "die Monatsdatei fehlt";
    case store::DayFault::kPastEnd:
      return "der Text reicht über das Ende der Monatsdatei hinaus";
    case store::DayFault::kRunsIntoLater:
      return "der Text läuft in den Text eines später gespeicherten Tages";
    case store::DayFault::kLocked:
      return "der Eintrag ist verschlüsselt, aber es ist kein Passwort gesetzt";
    default:
      return "der Eintrag ist beschädigt";
  }
}

// Closes the descriptor on every way out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

}  // namespace

store::Status WriteOutputFile(const std::string& name, const std::string& content) {
  const std::string folder = FolderOf(name);
  std::string temporary = folder + "/.velmo-export-XXXXXX";
  Descriptor file;
  // mkstemp creates the file with mode 0600 and a name nobody else holds.
  file.fd = ::mkstemp(temporary.data());
  // The user named the file; the temporary name would only puzzle.
  if (file.fd < 0) return store::Status::Error("create", name, errno);
  auto fail = [&](const char* operation, int error) {
    ::unlink(temporary.c_str());
    return store::Status::Error(operation, name, error);
  };
  const char* data = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t written = ::write(file.fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return fail("write", errno);
    data += written;
    left -= static_cast<size_t>(written);
  }
  // Complete and durable before the name shows it.
  if (::fsync(file.fd) != 0) return fail("sync", errno);
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) return fail("close", errno);
  if (::rename(temporary.c_str(), name.c_str()) != 0) return fail("rename", errno);
  Descriptor directory;
  directory.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory.fd >= 0) ::fsync(directory.fd);
  return store::Status::Ok();
}

int RunExport(const CommandLine& line, const CommandEnvironment& environment) {
  store::FileSystem& files = *environment.files;
  const std::string& dir = environment.journal_dir;
  ReadingStart start = StartReading(environment, /*refuse_unfinished=*/true);
  if (start.exit_code >= 0) return start.exit_code;

  store::Result<std::string> stored = ReadStoredPassword(environment);
  if (!stored.ok()) return FileFailed(environment, stored.status());
  const std::string password = std::move(*stored);
  if (!password.empty()) {
    std::optional<std::string> typed =
        environment.read_password ? environment.read_password() : std::nullopt;
    if (!typed || !TypedPasswordMatches(*typed, password)) {
      *environment.err << "Das Passwort ist falsch.\n" << std::flush;
      return kExitRefused;
    }
  }

  const store::DayNumber first = line.from ? store::DayNumberOf(*line.from) : 0;
  const store::DayNumber last = line.to ? store::DayNumberOf(*line.to) : INT32_MAX;
  std::vector<ExportDay> days;
  bool left_out = false;
  for (const std::string& index_name : start.index_names) {
    std::optional<int> year = store::YearOfIndexName(index_name);
    if (!year) continue;
    if (store::DayNumberOf(31, 12, *year) < first || store::DayNumberOf(1, 1, *year) > last) {
      continue;
    }
    store::Result<store::CheckedYear> checked =
        store::CheckYear(files, dir, index_name, *year, password, /*decode_texts=*/true);
    if (!checked.ok()) return FileFailed(environment, checked.status());
    for (const store::CheckedDay& day : checked->days) {
      const store::DayNumber number = store::DayNumberOf(day.date);
      if (number < first || number > last || day.record.length == 0) continue;
      auto unreadable = std::find_if(day.faults.begin(), day.faults.end(),
                                     store::MakesDayUnreadable);
      if (unreadable != day.faults.end()) {
        *environment.err << "velmo: " << DayText(day.date) << " ausgelassen: "
                         << WhyLeftOut(*unreadable) << " ("
                         << store::TextFileName("", day.date.month, day.date.year) << ")\n";
        left_out = true;
        continue;
      }
      if (day.text.empty()) continue;
      ExportDay exported;
      exported.date = day.date;
      exported.mood = day.record.mood;
      exported.last_edit = store::DateOfDayNumber(day.record.last_edit);
      exported.text = ExportedText(day.text);
      days.push_back(std::move(exported));
    }
  }
  start.wait.reset();

  std::string content;
  switch (line.format) {
    case ExportFormat::kJson: content = ExportJson(days); break;
    case ExportFormat::kMarkdown: content = ExportMarkdown(days); break;
    case ExportFormat::kText: content = ExportText(days); break;
  }
  if (line.output.empty()) {
    if (int error = 0; !WriteOutput(environment, content, /*flush=*/true, error)) {
      return OutputFailed(environment, error);
    }
  } else if (store::Status written = WriteOutputFile(line.output, content); !written.ok()) {
    return FileFailed(environment, written);
  }
  environment.err->flush();
  return left_out ? kExitDaysLeftOut : kExitDone;
}

}  // namespace velmo::cli
