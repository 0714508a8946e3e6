/*
 * Turns a password change's progress record into bytes and back, and reads, writes and advances it
 * on disk. Encoding writes the magic, three length-counted pieces (the two shuffled password lines
 * and the last done index file name), the done month byte and a CRC. Decoding checks magic and CRC
 * before reading the pieces with PieceReader and checking that they agree.
 * MarkPasswordChangeMonthDone reads the record, and rewrites it only when the month lies beyond
 * the one recorded.
 */
#include "store/password_change_record.h"

#include <cerrno>
#include <random>
#include <tuple>

#include "store/password_file.h"
#include "store/program_files.h"
#include "store/sealing.h"
#include "store/text_crc.h"
#include "store/year_files.h"

namespace velmo::store {

namespace {

constexpr std::string_view kMagic = "VLMPWC01";

// A piece's length is one byte, so a piece holds at most 255 bytes; a 31-character password line
// plus its 224-byte table fills exactly that.
void PutPiece(std::string& out, std::string_view piece) {
  out.push_back(static_cast<char>(static_cast<uint8_t>(piece.size())));
  out.append(piece);
}

// Reads length-counted pieces front to back; running past the end breaks
// the whole record.
class PieceReader {
 public:
  explicit PieceReader(std::string_view bytes) : bytes_(bytes) {}
  bool broken() const { return broken_; }
  bool at_end() const { return position_ == bytes_.size(); }
  // Once broken, every later read yields 0, so all fields can be read first and broken() tested
  // once at the end.
  int Byte() {
    if (broken_ || position_ >= bytes_.size()) {
      broken_ = true;
      return 0;
    }
    return static_cast<uint8_t>(bytes_[position_++]);
  }
  std::string_view Piece() {
    size_t length = static_cast<size_t>(Byte());
    // position_ never passes the size, so the subtraction cannot wrap; a length byte pointing past
    // the end breaks the record instead of yielding a short piece.
    if (broken_ || bytes_.size() - position_ < length) {
      broken_ = true;
      return {};
    }
    std::string_view piece = bytes_.substr(position_, length);
    position_ += length;
    return piece;
  }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
  bool broken_ = false;
};


}  // namespace

std::string PasswordChangeRecordName(const std::string& journal_dir) {
  return journal_dir + kPasswordChangeFileName;
}

Status WritePasswordChangeRecord(FileSystem& files, const std::string& journal_dir,
                                 const PasswordChangeRecord& record) {
  // A fresh seed for each write shuffles both password lines anew every time the record is
  // rewritten.
  std::random_device source;
  return ReplaceFileContents(files, PasswordChangeRecordName(journal_dir),
                             EncodePasswordChangeRecord(record, source()));
}

Result<std::optional<PasswordChangeRecord>> ReadPasswordChangeRecord(FileSystem& files,
                                                                     const std::string& journal_dir) {
  const std::string name = PasswordChangeRecordName(journal_dir);
  Result<bool> exists = FileExistsChecked(files, name);
  if (!exists.ok()) return exists.status();
  if (!*exists) return std::optional<PasswordChangeRecord>();
  // A sealed journal changes its password in VELMO.KEY alone, and sealing
  // finishes a waiting change first: a change record there was put in from
  // outside, and the password it names is never taken.
  Result<bool> sealed = JournalIsSealed(files, journal_dir);
  if (!sealed.ok()) return sealed.status();
  // The sealed check comes before the bytes are read, so the passwords named there are never
  // decoded; the refusal is EPERM and the file stays.
  if (*sealed) {
    return Status::Refusal("read", name, EPERM,
                           "Die Datei " + name +
                               " (eine Passwortänderung) gehört nicht zu einem versiegelten "
                               "Tagebuch und wird nicht ausgeführt; am Tagebuch wurde nichts "
                               "geändert. Bitte die Datei löschen.");
  }
  Result<std::string> bytes = ReadWholeFile(files, name);
  if (!bytes.ok()) return bytes.status();
  std::optional<PasswordChangeRecord> record = DecodePasswordChangeRecord(*bytes);
  // Damage is EBADMSG, not an empty optional, so it is never taken for "no change waits".
  if (!record) return Status::Error("read", name, EBADMSG);
  return record;
}

std::string EncodePasswordChangeRecord(const PasswordChangeRecord& record, unsigned seed) {
  std::string out(kMagic);
  PutPiece(out, EncodePasswordLine(record.old_password, seed));
  // The second line's seed is derived from the first, so the two tables differ; decoding reads
  // each table from its own line and needs neither seed.
  PutPiece(out, EncodePasswordLine(record.new_password, seed * 2654435761u + 1));
  PutPiece(out, record.done_index_file_name);
  out.push_back(static_cast<char>(static_cast<uint8_t>(record.done_month)));
  uint32_t crc = TextCrc(out);
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<char>(static_cast<uint8_t>(crc >> (8 * i))));
  }
  return out;
}

std::optional<PasswordChangeRecord> DecodePasswordChangeRecord(std::string_view bytes) {
  if (bytes.size() < kMagic.size() + 4 || bytes.substr(0, kMagic.size()) != kMagic) {
    return std::nullopt;
  }
  // body is all but the four CRC bytes, stored least significant first; the size check above
  // ensures body still holds the magic.
  std::string_view body = bytes.substr(0, bytes.size() - 4);
  uint32_t crc = 0;
  for (int i = 0; i < 4; ++i) {
    crc |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[body.size() + i])) << (8 * i);
  }
  if (crc != TextCrc(body)) return std::nullopt;

  PieceReader reader(body.substr(kMagic.size()));
  std::string_view old_line = reader.Piece();
  std::string_view new_line = reader.Piece();
  std::string_view done_name = reader.Piece();
  int done_month = reader.Byte();
  // Bytes left after the month byte are refused just as missing ones are.
  if (reader.broken() || !reader.at_end()) return std::nullopt;
  // A line shorter than the table cannot come from EncodePasswordLine; exactly 224 bytes is the
  // empty password and is accepted.
  if (old_line.size() < kSubstitutionTableSize || new_line.size() < kSubstitutionTableSize) {
    return std::nullopt;
  }
  // Name and month must agree: ("", 0) and ("B", 3) pass, while ("B", 0), ("", 3) and ("B", 13) do
  // not.
  if (done_month > 12 || done_name.empty() != (done_month == 0) ||
      done_name.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  PasswordChangeRecord record;
  record.old_password = DecodePasswordLine(old_line);
  record.new_password = DecodePasswordLine(new_line);
  record.done_index_file_name = std::string(done_name);
  record.done_month = done_month;
  return record;
}

bool MonthIsDone(const PasswordChangeRecord& record, const std::string& index_file_name,
                 int month) {
  if (record.done_month == 0) return false;
  // Lexicographic, name first, then month: with the record at ("B", 3), ("A", 12) and ("B", 3) are
  // done, and ("B", 4) and ("C", 1) are not.
  return std::tie(index_file_name, month) <=
         std::tie(record.done_index_file_name, record.done_month);
}

bool PasswordChangeInProgress(FileSystem& files, const std::string& journal_dir) {
  return FileExists(files, PasswordChangeRecordName(journal_dir));
}

Status MarkPasswordChangeMonthDone(FileSystem& files, const std::string& journal_dir,
                                   const std::string& index_file_name, int month) {
  Result<std::optional<PasswordChangeRecord>> progress = ReadPasswordChangeRecord(files, journal_dir);
  if (!progress.ok()) return progress.status();
  // Without a progress record no change is running, so there is nothing to advance.
  if (!progress->has_value()) return Status::Ok();
  PasswordChangeRecord record = **progress;
  // The record only moves forward, and a month it already covers is not written again, so a second
  // call for the same month writes nothing.
  if (MonthIsDone(record, index_file_name, month)) return Status::Ok();
  record.done_index_file_name = index_file_name;
  record.done_month = month;
  return WritePasswordChangeRecord(files, journal_dir, record);
}

}  // namespace velmo::store
