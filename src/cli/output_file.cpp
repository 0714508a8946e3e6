#include "cli/output_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace velmo::cli {
namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsInside(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

}  // namespace

std::string ErrorReason(int error) {
  switch (error) {
    case ENOSPC: return "Kein Platz auf dem Gerät";
    case EDQUOT: return "Der zugewiesene Plattenplatz ist aufgebraucht";
    case EACCES: return "Keine Berechtigung";
    case EPERM: return "Die Operation ist nicht erlaubt";
    case EROFS: return "Das Dateisystem ist nur lesbar";
    case ENOENT: return "Datei oder Verzeichnis nicht gefunden";
    case ENOTDIR: return "Kein Verzeichnis";
    case EISDIR: return "Ist ein Verzeichnis";
    case EIO: return "Eingabe-/Ausgabefehler";
    case EFBIG: return "Die Datei ist zu groß";
    case ENAMETOOLONG: return "Der Dateiname ist zu lang";
    case ELOOP: return "Zu viele Ebenen aus symbolischen Links";
    case EXDEV: return "Ungültiger Link über Gerätegrenzen hinweg";
    case EBUSY: return "Gerät oder Ressource belegt";
    case EEXIST: return "Die Datei existiert bereits";
    default: return std::strerror(error);
  }
}

std::string FailureText(const store::Status& status) {
  if (!status.sentence().empty()) return status.sentence();
  return status.file_name() + ": " + ErrorReason(status.error());
}

OutputFile OutputFile::Open(store::FileSystem& files, const std::string& target,
                            const std::string& journal_dir) {
  OutputFile output(files, target);
  auto refuse = [&](const std::string& reason) {
    output.refusal_ = "Die Ausgabe nach " + target + " wird verweigert: " + reason + ".";
    return std::move(output);
  };
  output.folder_ = store::DirectoryOf(target);
  const std::string base = BaseName(target);
  if (base.empty() || base == "." || base == "..") {
    store::Result<store::EntryKind> kind = files.Stat(target);
    return refuse(kind.ok() && *kind == store::EntryKind::kDirectory ? "das ist ein Ordner"
                                                                      : "das ist kein Dateiname");
  }

  // The folder as the kernel finds it, links and ".." resolved: a target in
  // the journal folder (or below it) could replace one of its files.
  store::Result<std::string> folder = files.ResolvePath(output.folder_);
  if (!folder.ok()) return refuse(ErrorReason(folder.status().error()));
  store::Result<std::string> journal = files.ResolvePath(journal_dir);
  if (journal.ok() && IsInside(*folder, *journal)) {
    return refuse("die Datei läge im Ordner des Tagebuchs");
  }

  store::Result<store::NodeInfo> node = files.Inspect(target);
  if (!node.ok()) return refuse(ErrorReason(node.status().error()));
  switch (node->kind) {
    case store::NodeKind::kSymlink: return refuse("das ist ein symbolischer Link");
    case store::NodeKind::kDirectory: return refuse("das ist ein Ordner");
    case store::NodeKind::kOther: return refuse("das ist keine gewöhnliche Datei");
    case store::NodeKind::kFile:
      if (!node->writable) return refuse("die Datei ist schreibgeschützt");
      break;
    case store::NodeKind::kMissing: break;
  }

  // A name of our own beside the target: created new, so that nothing
  // another program keeps there is ever truncated. One that a power cut
  // left behind from an earlier export to this target goes first.
  const std::string prefix = output.folder_ + "/." + base + ".velmo-";
  store::Result<std::vector<std::string>> names = files.ListDirectory(output.folder_);
  if (!names.ok()) return refuse(ErrorReason(names.status().error()));
  const std::string own = "." + base + ".velmo-";
  for (const std::string& name : *names) {
    if (name.size() > own.size() && name.compare(0, own.size(), own) == 0 &&
        name.find_first_not_of("0123456789", own.size()) == std::string::npos) {
      (void)files.Remove(output.folder_ + "/" + name);
    }
  }
  for (int attempt = 0;; ++attempt) {
    output.temporary_ = prefix + std::to_string(attempt);
    store::Result<store::FileHandle> opened =
        files.Open(output.temporary_, store::OpenMode::kCreateNew);
    if (opened.ok()) {
      output.handle_ = *opened;
      return output;
    }
    if (opened.status().error() != EEXIST || attempt == 99) {
      output.temporary_.clear();
      return refuse(ErrorReason(opened.status().error()));
    }
  }
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : files_(other.files_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      folder_(std::move(other.folder_)),
      handle_(other.handle_),
      size_(other.size_),
      refusal_(std::move(other.refusal_)) {
  other.temporary_.clear();
  other.handle_ = store::FileHandle{};
}

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Abandon() {
  // Unchecked: only a failure gets here, and it reports its own error.
  if (handle_.valid()) (void)files_->Close(handle_);
  handle_ = store::FileHandle{};
  if (!temporary_.empty()) (void)files_->Remove(temporary_);
  temporary_.clear();
}

store::Status OutputFile::AsTarget(const store::Status& status) const {
  if (status.ok()) return status;
  return store::Status::Error(status.operation(), target_, status.error());
}

store::Status OutputFile::Append(std::string_view bytes) {
  if (bytes.empty()) return store::Status::Ok();
  store::Status written = files_->WriteAt(
      handle_, size_, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (!written.ok()) return AsTarget(written);
  size_ += bytes.size();
  return store::Status::Ok();
}

store::Status OutputFile::Commit() {
  // Complete and durable before the name shows it.
  if (store::Status synced = files_->Sync(handle_); !synced.ok()) return AsTarget(synced);
  const store::FileHandle handle = handle_;
  handle_ = store::FileHandle{};
  if (store::Status closed = files_->Close(handle); !closed.ok()) return AsTarget(closed);
  if (store::Status renamed = files_->Rename(temporary_, target_); !renamed.ok()) {
    return AsTarget(renamed);
  }
  temporary_.clear();
  return AsTarget(files_->SyncDirectory(folder_));
}

}  // namespace velmo::cli
