// Where an output that the user names goes (an export's --output, a print
// file): never over a file of the journal, never over anything but a
// regular file the user may write, and never half. The one rule of what may
// be written as an output, for every command that writes one. The bytes are
// written under a temporary name beside the target, made durable, and
// renamed over it; on every way out short of that the temporary file is
// removed, and no message names it. A link elsewhere to the same file
// (a hard link) keeps its old content, since the name is replaced, not the
// file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/file_system.h"
#include "store/status.h"

namespace velmo::store {

// The reason of a system error in German ("Kein Platz auf dem Gerät").
std::string ErrorReason(int error);

// How close to the journal an output may go.
enum class OutputPlace {
  // Nowhere in the journal folder or below it (an export: nothing of it
  // belongs there).
  kOutsideJournalFolder,
  // Anywhere but over a file of the journal (a print, whose file name is
  // taken in the current folder, which often is the journal folder).
  kBesideJournalFiles,
};

class OutputFile {
 public:
  // Checks the target (symbolic links and ".." of its folder resolved) and
  // creates the temporary file. On a refusal or failure `refusal` holds a
  // German message naming the target and why, and `refused_by_rule` tells
  // a target that may not be written from one the system failed to reach.
  static OutputFile Open(FileSystem& files, const std::string& target,
                         const std::string& journal_dir, OutputPlace place);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the temporary file unless Commit succeeded

  bool ok() const { return refusal_.empty(); }
  const std::string& refusal() const { return refusal_; }
  // The reason alone ("das ist ein symbolischer Link", "Keine Berechtigung").
  const std::string& reason() const { return reason_; }
  bool refused_by_rule() const { return refused_by_rule_; }

  // Appends the bytes. Errors name the target.
  Status Append(std::string_view bytes);
  // Makes the content durable and puts it under the target's name.
  Status Commit();

 private:
  OutputFile(FileSystem& files, std::string target) : files_(&files), target_(target) {}
  void Abandon();
  Status AsTarget(const Status& status) const;

  FileSystem* files_;
  std::string target_;
  std::string temporary_;
  std::string folder_;
  FileHandle handle_;
  uint64_t size_ = 0;
  std::string refusal_;
  std::string reason_;
  bool refused_by_rule_ = false;
};

}  // namespace velmo::store
