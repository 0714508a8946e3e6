/*
 * Encodes and decodes redo records, which list for each month a text file, its index file, the
 * text size before and after, and index record changes with their bytes before and after. VLMREDO2
 * carries a password-change flag and a month count; VLMREDO1 holds exactly one month and neither
 * field. Decoding checks the trailing CRC, then reads with FieldReader, refusing unplain names,
 * text names without .TXT, repeated text files, out-of-range record numbers and any missing or
 * leftover byte.
 */
#include "store/redo_record.h"

#include <algorithm>
#include <utility>

#include "store/text_crc.h"

namespace velmo::store {

namespace {

constexpr std::string_view kRedoMagic = "VLMREDO2";
constexpr std::string_view kMonthByMonthMagic = "VLMREDO1";
constexpr std::string_view kTextSuffix = ".TXT";
constexpr std::string_view kTemporarySuffix = ".TMP";

void PutByte(std::string& out, uint8_t value) { out.push_back(static_cast<char>(value)); }

void Put16(std::string& out, uint16_t value) {
  PutByte(out, static_cast<uint8_t>(value));
  PutByte(out, static_cast<uint8_t>(value >> 8));
}

void Put32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) PutByte(out, static_cast<uint8_t>(value >> (8 * i)));
}

// Reads fields front to back; any read past the end marks the whole record
// as broken instead of reading outside the bytes.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

  bool broken() const { return broken_; }
  size_t position() const { return position_; }

  // Little-endian: Unsigned(2) over the bytes 0x34 0x12 gives 0x1234.
  uint32_t Unsigned(int size) {
    if (!Have(static_cast<size_t>(size))) return 0;
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
      value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[position_ + i])) << (8 * i);
    }
    position_ += static_cast<size_t>(size);
    return value;
  }
  std::string_view Bytes(size_t size) {
    if (!Have(size)) return {};
    std::string_view piece = bytes_.substr(position_, size);
    position_ += size;
    return piece;
  }

 private:
  bool Have(size_t size) {
    // Once broken, every later read fails too and yields 0 or an empty view.
    if (broken_ || bytes_.size() - position_ < size) {
      broken_ = true;
      return false;
    }
    return true;
  }

  std::string_view bytes_;
  size_t position_ = 0;
  bool broken_ = false;
};

void PutName(std::string& out, const std::string& name) {
  size_t length = std::min<size_t>(name.size(), 255);
  PutByte(out, static_cast<uint8_t>(length));
  out.append(name, 0, length);
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string EncodeRedoRecord(const RedoRecord& record) {
  // A month-by-month record has no flag and no month count, so only its first month is written;
  // the loop breaks after it.
  std::string out(record.month_by_month ? kMonthByMonthMagic : kRedoMagic);
  if (!record.month_by_month) {
    PutByte(out, record.password_change ? 1 : 0);
    Put16(out, static_cast<uint16_t>(record.months.size()));
  }
  for (const RedoMonth& month : record.months) {
    PutName(out, month.text_file_name);
    PutName(out, month.index_file_name);
    Put32(out, month.text_size_before);
    Put32(out, month.text_size_after);
    Put16(out, static_cast<uint16_t>(month.changes.size()));
    for (const RedoRecordChange& change : month.changes) {
      Put16(out, change.number);
      // Each change is its number, then kIndexRecordSize bytes before and after, with no length
      // bytes; decoding relies on that fixed size.
      out.append(change.before.begin(), change.before.end());
      out.append(change.after.begin(), change.after.end());
    }
    if (record.month_by_month) break;
  }
  Put32(out, TextCrc(out));
  return out;
}

std::optional<RedoRecord> DecodeRedoRecord(std::string_view bytes) {
  if (bytes.size() < kRedoMagic.size() + 4) return std::nullopt;
  const std::string_view magic = bytes.substr(0, kRedoMagic.size());
  if (magic != kRedoMagic && magic != kMonthByMonthMagic) return std::nullopt;
  std::string_view body = bytes.substr(0, bytes.size() - 4);
  FieldReader crc_reader(bytes.substr(body.size()));
  // The CRC is checked over the whole body before any field is trusted.
  if (crc_reader.Unsigned(4) != TextCrc(body)) return std::nullopt;

  FieldReader reader(body);
  reader.Bytes(kRedoMagic.size());
  RedoRecord record;
  record.month_by_month = magic == kMonthByMonthMagic;
  // One month for the VLMREDO1 layout; only 0 and 1 are valid flag bytes in the other.
  uint32_t month_count = 1;
  if (!record.month_by_month) {
    uint32_t password_change = reader.Unsigned(1);
    if (password_change > 1) return std::nullopt;
    record.password_change = password_change == 1;
    month_count = reader.Unsigned(2);
  }
  for (uint32_t m = 0; m < month_count && !reader.broken(); ++m) {
    RedoMonth month;
    month.text_file_name = std::string(reader.Bytes(reader.Unsigned(1)));
    month.index_file_name = std::string(reader.Bytes(reader.Unsigned(1)));
    month.text_size_before = reader.Unsigned(4);
    month.text_size_after = reader.Unsigned(4);
    uint32_t count = reader.Unsigned(2);
    for (uint32_t i = 0; i < count && !reader.broken(); ++i) {
      RedoRecordChange change;
      change.number = static_cast<uint16_t>(reader.Unsigned(2));
      std::string_view before = reader.Bytes(kIndexRecordSize);
      std::string_view after = reader.Bytes(kIndexRecordSize);
      // Stops before copying when either record ran past the end; the check after the loop then
      // refuses the whole record.
      if (reader.broken()) break;
      std::copy(before.begin(), before.end(), change.before.begin());
      std::copy(after.begin(), after.end(), change.after.begin());
      if (change.number >= kRecordsPerYear) return std::nullopt;
      month.changes.push_back(change);
    }
    // The names are joined to the journal folder: a name that could lead
    // out of it is not one this program wrote. A text file name without its
    // suffix would make the temporary file the text file itself.
    if (!IsPlainName(month.text_file_name) || !IsPlainName(month.index_file_name) ||
        !EndsWith(month.text_file_name, kTextSuffix)) {
      return std::nullopt;
    }
    // Two months naming one text file would derive the same temporary name, so repeated text names
    // are refused.
    for (const RedoMonth& earlier : record.months) {
      if (earlier.text_file_name == month.text_file_name) return std::nullopt;
    }
    record.months.push_back(std::move(month));
  }
  // Bytes left after the last month are refused just as missing ones are.
  if (reader.broken() || reader.position() != body.size()) return std::nullopt;
  return record;
}

std::string TemporaryNameOf(const RedoRecord& record, const RedoMonth& month) {
  // A month-by-month record always uses the one fixed temporary name; otherwise the name comes
  // from the text file, e.g. "03_ABCD.TXT" gives "03_ABCD.TMP".
  return record.month_by_month ? std::string(kTemporaryFileName)
                               : TemporaryNameOf(month.text_file_name);
}

std::string TemporaryNameOf(std::string_view text_file_name) {
  std::string name(text_file_name);
  // A name without ".TXT" just gets ".TMP" appended.
  if (EndsWith(name, kTextSuffix)) name.resize(name.size() - kTextSuffix.size());
  return name + std::string(kTemporarySuffix);
}

int MonthOfTextFileName(std::string_view text_file_name) {
  const std::string_view name = text_file_name;
  // The month is the two leading digits: "07..." gives 7, while "13...", "1A..." and "00..." all
  // give 0.
  if (name.size() < 2 || name[0] < '0' || name[0] > '9' || name[1] < '0' || name[1] > '9') {
    return 0;
  }
  int month = (name[0] - '0') * 10 + (name[1] - '0');
  return month <= 12 ? month : 0;
}

bool IsTemporaryFileName(std::string_view name) {
  if (name == kTemporaryFileName) return true;
  // "MM_" + the four characters of the year + ".TMP"
  return name.size() == 11 && name[0] >= '0' && name[0] <= '9' && name[1] >= '0' &&
         name[1] <= '9' && name[2] == '_' && EndsWith(name, kTemporarySuffix);
}

}  // namespace velmo::store
