/*
 * Checks one year of a journal on disk, opening its files only for reading. CheckYear walks the
 * year index month by month and records, for each day, the faults found: a record at a wrong
 * place, a missing text file, a block cut off or running into another, a broken container, a
 * locked entry or a failed seal. When texts are decoded, each month file is read once and each
 * block is decoded once. In that pass the text and its judgement are found together, either
 * through the seal or through unpacking and the password cipher.
 */
#include "store/store_check.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "store/entry_cipher.h"
#include "store/index_files.h"
#include "store/journal_store.h"
#include "store/lz_codec.h"
#include "store/year_files.h"

namespace velmo::store {

// These faults leave no text to show. Others, such as a wrong position, a broken container or a
// too-long text, still yield whatever text decoded.
bool MakesDayUnreadable(DayFault fault) {
  switch (fault) {
    case DayFault::kTextFileMissing:
    case DayFault::kPastEnd:
    case DayFault::kRunsIntoLater:
    case DayFault::kLocked:
    case DayFault::kSealBroken:
      return true;
    default:
      return false;
  }
}

// When BlockIsWhole rejects the block, its end decides the state: beyond the month file's size is
// kPastEnd, and inside it is kRunsIntoLater. For example, offset 4000 and length 200 in a
// 4100-byte file end at 4200, which is past the end. The sum is widened to 64 bits so it cannot
// wrap.
BlockState JudgeBlock(const std::vector<IndexRecord>& year_records, int year, int number,
                      uint64_t month_file_size) {
  if (BlockIsWhole(year_records, year, number, month_file_size)) return BlockState::kWhole;
  const IndexRecord& record = year_records[static_cast<size_t>(number)];
  return uint64_t{record.offset} + record.length > month_file_size ? BlockState::kPastEnd
                                                                   : BlockState::kRunsIntoLater;
}

namespace {

// Decodes a stored block (not sealed) once into `text` (room for
// kMaxEntryText bytes) and judges it by what the decoding proves; the text
// is still enciphered. Returns the text's length, as far as it decoded.
size_t DecodeAndJudge(const uint8_t* block, size_t length, bool compressed, uint8_t* text,
                      BlockDecoding& judged) {
  // An unpacked block is the text itself. A longer one is flagged kTooLong but is still copied as
  // far as kMaxEntryText allows.
  if (!compressed) {
    judged = length > kMaxEntryText ? BlockDecoding::kTooLong : BlockDecoding::kDecodes;
    const size_t got = std::min(length, kMaxEntryText);
    std::memcpy(text, block, got);
    return got;
  }
  // The journal reads no more of a block than its transfer buffer holds
  // (room for the stored form of an 8191-byte text): a longer container is
  // broken, whatever its first bytes decode to.
  const Unpacked unpacked = DecompressChecked(
      block, static_cast<uint16_t>(std::min(length, kTransferBufferSize)), text, kMaxEntryText);
  // Broken takes precedence over too long. A damaged result, an empty one or an oversized
  // container is kBroken, and its partial length is still returned.
  if (length > kTransferBufferSize || unpacked.state == Unpacking::kDamaged ||
      unpacked.length == 0) {
    judged = BlockDecoding::kBroken;
  } else if (unpacked.state == Unpacking::kTooLong) {
    judged = BlockDecoding::kTooLong;
  } else {
    judged = BlockDecoding::kDecodes;
  }
  return unpacked.length;
}

}  // namespace

BlockDecoding JudgeStoredBlock(const uint8_t* block, size_t length, bool compressed) {
  std::array<uint8_t, kMaxEntryText> text;
  BlockDecoding judged = BlockDecoding::kDecodes;
  DecodeAndJudge(block, length, compressed, text.data(), judged);
  return judged;
}

// Accepts only a 12-character name whose year part is exactly four digits. The digit check keeps
// std::stoi from throwing.
std::optional<int> YearOfIndexName(const std::string& index_name) {
  const std::string year_text = YearTextOfIndexName(index_name);
  if (year_text.size() != 4 || index_name.size() != 12) return std::nullopt;
  for (char c : year_text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return std::stoi(year_text);
}

// With decode_texts, each month file that holds a block is read whole so its blocks can be
// decoded; otherwise files are only measured. A non-null seal_key makes every record be judged
// through the seal.
Result<CheckedYear> CheckYear(FileSystem& files, const std::string& journal_dir,
                              const std::string& index_name, int year, const std::string& key,
                              bool decode_texts, const DataKey* seal_key) {
  CheckedYear checked;
  checked.year = year;
  std::vector<uint8_t> scratch(decode_texts ? kMaxEntryText : 0);
  checked.index_name = index_name;
  const std::string index_path = journal_dir + index_name;

  // The handle is closed before either result is checked, so a failing Size still releases it.
  Result<FileHandle> opened = files.Open(index_path, OpenMode::kRead);
  if (!opened.ok()) return opened.status();
  Result<uint64_t> index_size = files.Size(*opened);
  Status closed = files.Close(*opened);
  if (!index_size.ok()) return index_size.status();
  if (!closed.ok()) return closed;
  checked.index_short = *index_size < kIndexFileSize;

  Result<std::vector<IndexRecord>> records = ReadYearIndex(files, index_path);
  if (!records.ok()) return records.status();
  // Integer division drops a partial trailing record, and the cap ignores bytes beyond a full
  // index.
  const int whole_records = static_cast<int>(std::min<uint64_t>(*index_size, kIndexFileSize) /
                                             kIndexRecordSize);

  for (int month = 1; month <= 12; ++month) {
    const std::string text_name = TextFileName(journal_dir, month, year);
    Result<bool> exists = FileExistsChecked(files, text_name);
    if (!exists.ok()) return exists.status();
    checked.text_exists[month] = *exists;

    // The records of the month's days, in day order.
    const int first = DayIndexInYear(Date{1, month, year});
    const int count = MonthLength(month, year);
    std::vector<IndexRecord> month_records((*records).begin() + first,
                                           (*records).begin() + first + count);
    bool any_block = std::any_of(month_records.begin(), month_records.end(),
                                 [](const IndexRecord& r) { return r.length > 0; });

    std::string text_file;
    if (*exists) {
      // Reading the whole file pays off only when a block will be decoded; the bounds checks need
      // just its size.
      if (decode_texts && any_block) {
        Result<std::string> bytes = ReadWholeFile(files, text_name);
        if (!bytes.ok()) return bytes.status();
        text_file = std::move(*bytes);
        checked.text_sizes[month] = text_file.size();
      } else {
        Result<FileHandle> text = files.Open(text_name, OpenMode::kRead);
        if (!text.ok()) return text.status();
        Result<uint64_t> size = files.Size(*text);
        Status text_closed = files.Close(*text);
        if (!size.ok()) return size.status();
        if (!text_closed.ok()) return text_closed;
        checked.text_sizes[month] = *size;
      }
    }

    for (int i = 0; i < count; ++i) {
      const int number = first + i;
      const IndexRecord& record = month_records[static_cast<size_t>(i)];
      CheckedDay day;
      day.date = Date{i + 1, month, year};
      day.number = number;
      day.record = record;
      // Records past the end of a short index were never written: nothing
      // sits at a wrong place there.
      if (number < whole_records && record.day != FreshIndexRecord(year, number).day) {
        day.faults.push_back(DayFault::kWrongPosition);
      }
      // Only a record with a block is checked against the month file. A missing file or a cut-off
      // block skips decoding, so such a day gets no text.
      if (record.length > 0) {
        if (!*exists) {
          day.faults.push_back(DayFault::kTextFileMissing);
        } else if (BlockState state =
                       JudgeBlock(*records, year, number, checked.text_sizes[month]);
                   state != BlockState::kWhole) {
          day.faults.push_back(state == BlockState::kPastEnd ? DayFault::kPastEnd
                                                             : DayFault::kRunsIntoLater);
        } else {
          // Only whole blocks add to the month's live_bytes.
          checked.live_bytes[month] += record.length;
          if (decode_texts) {
            const auto* block = reinterpret_cast<const uint8_t*>(text_file.data()) + record.offset;
            // A sealed journal reads every day through its seal: a plain or
            // enciphered record there is damaged, and so is one whose MAC
            // fails.
            if (IsSealedRecord(record) || seal_key != nullptr) {
              if (seal_key == nullptr) {
                day.faults.push_back(DayFault::kLocked);
              } else {
                // The text is first sized to the full buffer, then cut to the opened length, or to
                // empty when the seal fails.
                day.text.assign(kMaxEntryText, '\0');
                std::optional<size_t> opened = OpenSealedTextInto(
                    *seal_key, block, record.length, day.date, record,
                    reinterpret_cast<uint8_t*>(day.text.data()));
                day.text.resize(opened ? *opened : 0);
                if (!opened) day.faults.push_back(DayFault::kSealBroken);
              }
            } else {
              // Decoded once: the judgement and the text come from the
              // same pass.
              BlockDecoding judged = BlockDecoding::kDecodes;
              const size_t got = DecodeAndJudge(block, record.length, record.compressed != 0,
                                                scratch.data(), judged);
              // Container faults do not stop the text: what decoded is still deciphered and kept
              // below, unless the entry is locked.
              if (judged == BlockDecoding::kBroken) {
                day.faults.push_back(DayFault::kContainerBroken);
              } else if (judged == BlockDecoding::kTooLong) {
                day.faults.push_back(DayFault::kTextTooLong);
              }
              if (EntryIsLocked(record, key)) {
                day.faults.push_back(DayFault::kLocked);
              } else {
                if (record.enciphered != 0) EntryCipher(scratch.data(), got, key);
                day.text.assign(reinterpret_cast<const char*>(scratch.data()), got);
              }
            }
          } else if (EntryIsLocked(record, key, seal_key)) {
            day.faults.push_back(DayFault::kLocked);
          }
        }
      }
      // A day without text in a sealed journal: its mood and dates count
      // only when its record is authentic (or was never saved).
      if (record.length == 0 && seal_key != nullptr && number < whole_records &&
          !RecordIsUntouched(record, year, number) &&
          !RecordIsAuthentic(*seal_key, day.date, record, nullptr, 0)) {
        day.faults.push_back(DayFault::kSealBroken);
      }
      // Days with neither a block nor a fault are left out of checked.days.
      if (record.length > 0 || !day.faults.empty()) checked.days.push_back(std::move(day));
    }
  }
  return checked;
}

}  // namespace velmo::store
