// Where an export's bytes go when --output names a file: never into the
// journal folder, never over anything but a regular file the user may
// write, and never half. The bytes are written under a temporary name
// beside the target, made durable, and renamed over it; on every way out
// short of that the temporary file is removed, and no message names it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/file_system.h"
#include "store/status.h"

namespace velmo::cli {

// The reason of a system error in German ("Kein Platz auf dem Gerät").
std::string ErrorReason(int error);

// "<file>: <reason>" in German.
std::string FailureText(const store::Status& status);

class OutputFile {
 public:
  // Checks the target and creates the temporary file. On a refusal or
  // failure `refusal` holds a German message naming the target and why.
  static OutputFile Open(store::FileSystem& files, const std::string& target,
                         const std::string& journal_dir);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the temporary file unless Commit succeeded

  bool ok() const { return refusal_.empty(); }
  const std::string& refusal() const { return refusal_; }

  // Appends the bytes. Errors name the target.
  store::Status Append(std::string_view bytes);
  // Makes the content durable and puts it under the target's name.
  store::Status Commit();

 private:
  OutputFile(store::FileSystem& files, std::string target) : files_(&files), target_(target) {}
  void Abandon();
  store::Status AsTarget(const store::Status& status) const;

  store::FileSystem* files_;
  std::string target_;
  std::string temporary_;
  std::string folder_;
  store::FileHandle handle_;
  uint64_t size_ = 0;
  std::string refusal_;
};

}  // namespace velmo::cli
