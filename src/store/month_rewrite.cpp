#include "store/month_rewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "store/calendar.h"
#include "store/index_files.h"
#include "store/journal_store.h"
#include "store/password_change_record.h"
#include "store/redo_record.h"
#include "store/store_recovery.h"
#include "store/year_files.h"

namespace velmo::store {

namespace {

// What one month becomes.
struct MonthPlan {
  std::string new_text;
  std::vector<RedoRecordChange> changes;  // in record order
};

// The record decodes every byte of its place, so what the rewrite leaves
// alone (the bytes behind the fields) is written back as it was.
EncodedIndexRecord WithFields(const IndexRecord& record) { return EncodeIndexRecord(record); }

// The month a record is filed under. Its place in the year index says it; the
// day field agrees up to February 2100 and then runs a day early, because
// the day count has a 29 February 2100 that the index does not. Only an
// index whose name holds no year falls back on the day field.
int MonthOfRecord(std::optional<int> year, size_t number, const IndexRecord& record) {
  if (year) return DateOfIndexRecord(*year, static_cast<int>(number)).value_or(Date{}).month;
  return DateOfDayNumber(record.day).month;
}

// The bytes of a damaged block that are its own: from its start up to the
// end of the file or to the start of another block of its month inside it,
// whichever comes first. What lies behind belongs to that later block or was
// never written.
std::string_view OwnBytesOfDamagedBlock(const std::vector<IndexRecord>& year_records, int year,
                                        size_t number, std::string_view text) {
  const IndexRecord& record = year_records[number];
  if (record.offset >= text.size()) return {};
  uint64_t end = std::min<uint64_t>(uint64_t{record.offset} + record.length, text.size());
  const int month = DateOfIndexRecord(year, static_cast<int>(number)).value_or(Date{}).month;
  const size_t first = static_cast<size_t>(DayIndexInYear(Date{1, month, year}));
  const size_t last =
      std::min(year_records.size(), first + static_cast<size_t>(MonthLength(month, year)));
  for (size_t other = first; other < last; ++other) {
    const IndexRecord& later = year_records[other];
    if (other == number || later.length == 0) continue;
    if (later.offset > record.offset && later.offset < end) end = later.offset;
  }
  return text.substr(record.offset, static_cast<size_t>(end - record.offset));
}

MonthPlan PlanMonth(const std::vector<uint8_t>& index, std::optional<int> year, int month,
                    std::string_view text, const BlockRewrite& rewrite,
                    const DataKey* seal_key) {
  MonthPlan plan;
  plan.new_text.reserve(text.size());
  const size_t records = std::min<size_t>(index.size() / kIndexRecordSize, kRecordsPerYear);
  std::vector<IndexRecord> year_records(kRecordsPerYear);
  for (size_t number = 0; number < records; ++number) {
    year_records[number] = DecodeIndexRecord(&index[number * kIndexRecordSize]);
  }

  // `authentic`: the record is to carry a MAC for its new place (a sealed
  // journal).
  auto place = [&](size_t number, IndexRecord record, std::string_view new_block,
                   const Date& date, bool authentic) {
    const uint8_t* old_bytes = &index[number * kIndexRecordSize];
    record.offset = static_cast<uint32_t>(plan.new_text.size());
    plan.new_text += new_block;
    if (authentic) AuthenticateRecord(*seal_key, date, record, new_block);
    EncodedIndexRecord new_bytes = WithFields(record);
    if (!std::equal(new_bytes.begin(), new_bytes.end(), old_bytes)) {
      RedoRecordChange change;
      change.number = static_cast<uint16_t>(number);
      std::copy(old_bytes, old_bytes + kIndexRecordSize, change.before.begin());
      change.after = new_bytes;
      plan.changes.push_back(change);
    }
  };

  // A block that loading reads as damaged (see BlockIsWhole) is carried over
  // as it is: never rewritten, its record unchanged but for its place. Its
  // own bytes go behind the whole blocks, so that it still claims more than
  // it holds and loads as damaged again. Nothing loads from an index whose
  // name holds no year, so its blocks are all taken as whole.
  struct Damaged {
    size_t number;
    std::string_view own;
  };
  std::vector<Damaged> damaged;
  for (size_t number = 0; number < records; ++number) {
    IndexRecord record = year_records[number];
    if (record.length == 0 || MonthOfRecord(year, number, record) != month) continue;
    if (year && !BlockIsWhole(year_records, *year, static_cast<int>(number), text.size())) {
      damaged.push_back({number, OwnBytesOfDamagedBlock(year_records, *year, number, text)});
      continue;
    }

    // The block as LoadEntry reads it: at most a transfer buffer (with a
    // seal's nonce and tag), and only what the file holds.
    std::string_view block;
    if (record.offset < text.size()) {
      size_t available = text.size() - record.offset;
      const size_t most = IsSealedRecord(record) ? kMaxSealedBlock : kTransferBufferSize;
      block = text.substr(record.offset, std::min({available, size_t{record.length}, most}));
    }
    const Date date = year ? DateOfIndexRecord(*year, static_cast<int>(number)).value_or(Date{})
                           : DateOfDayNumber(record.day);
    // With a data key held, a sealed block stays authentic at its new place
    // only when it was so at its old one, or when the pass sealed it anew
    // itself (from a text it read, or from a block that opened). A block
    // that is no longer sealed carries no MAC.
    const bool was_authentic =
        seal_key != nullptr && RecordIsAuthentic(*seal_key, date, record,
                                                 reinterpret_cast<const uint8_t*>(block.data()),
                                                 block.size());
    const bool was_sealed = IsSealedRecord(record);
    std::string new_block = rewrite(record, block, date);
    record.length = static_cast<uint16_t>(new_block.size());
    const bool sealed_anew = IsSealedRecord(record) && new_block != block;
    const bool authentic =
        seal_key != nullptr && IsSealedRecord(record) && (was_authentic || sealed_anew);
    if (was_sealed && !IsSealedRecord(record)) {
      record.layout = 0;
      record.device = 0;
      record.save_time = 0;
      record.check = {};
    }
    place(number, record, new_block, date, authentic);
  }
  // Each damaged block holds fewer bytes than its record claims, so the
  // next one starts inside it, and the last runs past the end of the file.
  // Those that hold no byte at all come last: they all start at the end.
  std::stable_partition(damaged.begin(), damaged.end(),
                        [](const Damaged& block) { return !block.own.empty(); });
  for (const Damaged& block : damaged) {
    place(block.number, year_records[block.number], block.own, Date{}, false);
  }
  std::sort(plan.changes.begin(), plan.changes.end(),
            [](const RedoRecordChange& a, const RedoRecordChange& b) {
              return a.number < b.number;
            });
  return plan;
}

std::string TextFileNameOf(int month, const std::string& year_text) {
  char month_text[12];
  std::snprintf(month_text, sizeof month_text, "%02d", month);
  return std::string(month_text) + "_" + year_text + ".TXT";
}

// One round: the year's months. Sets `committed` once a redo record of the
// round may exist under its name, so that the pass knows to make its removal
// durable.
Status RewriteYear(const StoreContext& context, const std::string& index_file_name,
                   const BlockRewrite& rewrite, const MonthRewriteOptions& options,
                   bool& committed) {
  FileSystem& files = *context.files;
  const std::string& journal_dir = context.journal_dir;
  const std::string index_name = journal_dir + index_file_name;
  const std::string year_text = YearTextOfIndexName(index_file_name);

  // Read once, whole, when the first month needs it. Every record belongs
  // to one month, so the months of a round never change the same record.
  std::optional<std::vector<uint8_t>> index;
  RedoRecord round;
  round.password_change = options.password_change;
  for (int month = 1; month <= 12; ++month) {
    const std::string text_file_name = TextFileNameOf(month, year_text);
    const std::string text_name = journal_dir + text_file_name;
    Result<bool> text_exists = FileExistsChecked(files, text_name);
    if (!text_exists.ok()) return text_exists.status();
    if (!*text_exists) continue;

    if (!index) {
      Result<std::string> bytes = ReadWholeFile(files, index_name);
      if (!bytes.ok()) return bytes.status();
      index.emplace(bytes->begin(), bytes->end());
      index->resize(std::min(index->size(), kIndexFileSize));
    }
    Result<std::string> text = ReadWholeFile(files, text_name);
    if (!text.ok()) return text.status();
    if (text->size() > kNoOffset) return Status::Error("read", text_name, EFBIG);

    if (options.begin_month) options.begin_month(index_file_name, month);
    MonthPlan plan = PlanMonth(*index, YearOfIndexName(index_file_name), month, *text, rewrite,
                               context.seal_key.get());
    if (plan.new_text.size() > kNoOffset) return Status::Error("write", text_name, EFBIG);
    if (plan.changes.empty() && plan.new_text == *text) continue;

    Status written =
        WriteSyncedFile(files, journal_dir + TemporaryNameOf(text_file_name), plan.new_text);
    if (!written.ok()) return written;
    RedoMonth& entry = round.months.emplace_back();
    entry.text_file_name = text_file_name;
    entry.index_file_name = index_file_name;
    entry.text_size_before = static_cast<uint32_t>(text->size());
    entry.text_size_after = static_cast<uint32_t>(plan.new_text.size());
    entry.changes = std::move(plan.changes);
  }
  if (round.months.empty()) return Status::Ok();
  committed = true;
  return CommitRound(files, journal_dir, index_file_name, round);
}

}  // namespace

Status WriteSyncedFile(FileSystem& files, const std::string& name, std::string_view content) {
  Result<FileHandle> opened = files.Open(name, OpenMode::kCreateTruncate);
  if (!opened.ok()) return opened.status();
  ScopedFile file(files, *opened);
  if (!content.empty()) {
    Status written = files.WriteAt(file.handle(), 0,
                                   reinterpret_cast<const uint8_t*>(content.data()), content.size());
    if (!written.ok()) return written;
  }
  if (Status synced = files.Sync(file.handle()); !synced.ok()) return synced;
  return file.Close();
}

namespace {

// Writes the changed records, sorted by number; neighbouring ones go out in
// one write.
Status WriteChangedRecords(FileSystem& files, const std::string& index_name,
                           const std::vector<RedoRecordChange>& changes) {
  if (changes.empty()) return Status::Ok();
  Result<FileHandle> opened = files.Open(index_name, OpenMode::kReadWrite);
  if (!opened.ok()) return opened.status();
  ScopedFile index(files, *opened);
  std::vector<uint8_t> run;
  for (size_t first = 0; first < changes.size();) {
    size_t last = first;
    run.assign(changes[first].after.begin(), changes[first].after.end());
    while (last + 1 < changes.size() && changes[last + 1].number == changes[last].number + 1) {
      ++last;
      run.insert(run.end(), changes[last].after.begin(), changes[last].after.end());
    }
    Status written = files.WriteAt(
        index.handle(), uint64_t{changes[first].number} * kIndexRecordSize, run.data(), run.size());
    if (!written.ok()) return written;
    first = last + 1;
  }
  if (Status synced = files.Sync(index.handle()); !synced.ok()) return synced;
  return index.Close();
}

}  // namespace

Status CommitRound(FileSystem& files, const std::string& journal_dir,
                   const std::string& index_file_name, const RedoRecord& round) {
  const std::string redo = journal_dir + kRedoRecordFileName;
  const std::string directory = DirectoryOf(redo);
  // The temporary files' names must be durable before a redo record exists:
  // an intact redo record without a month's temporary file means "renamed",
  // and a file system may keep the later name while losing the earlier ones.
  // The same sync makes the removal of the previous round's redo record
  // durable.
  if (Status status = files.SyncDirectory(directory); !status.ok()) return status;
  if (Status status = WriteSyncedFile(files, redo, EncodeRedoRecord(round)); !status.ok()) {
    return status;
  }
  if (Status status = files.SyncDirectory(directory); !status.ok()) return status;

  std::vector<RedoRecordChange> changes;
  for (const RedoMonth& month : round.months) {
    Status renamed = files.Rename(journal_dir + TemporaryNameOf(month.text_file_name),
                                  journal_dir + month.text_file_name);
    if (!renamed.ok()) return renamed;
    changes.insert(changes.end(), month.changes.begin(), month.changes.end());
  }
  // The renames must be durable before the redo record's removal can be: a
  // file system may keep that later change while losing the renames.
  if (Status status = files.SyncDirectory(directory); !status.ok()) return status;

  std::sort(changes.begin(), changes.end(),
            [](const RedoRecordChange& a, const RedoRecordChange& b) { return a.number < b.number; });
  Status status = WriteChangedRecords(files, journal_dir + index_file_name, changes);
  if (!status.ok()) return status;
  if (round.password_change) {
    status = MarkPasswordChangeMonthDone(files, journal_dir, index_file_name,
                                         MonthOfTextFileName(round.months.back().text_file_name));
    if (!status.ok()) return status;
  }
  return files.Remove(redo);
}

Status RewriteStoreMonths(const StoreContext& context, const BlockRewrite& rewrite,
                          const MonthRewriteOptions& options) {
  FileSystem& files = *context.files;
  // A redo record left by an earlier pass must be settled before this pass
  // writes its own in the same place.
  if (Status recovered = RecoverStore(files, context.journal_dir); !recovered.ok()) {
    return recovered;
  }
  Result<std::vector<std::string>> index_files =
      FindIndexFiles(files, context.journal_dir, "VLM_*.IDX");
  if (!index_files.ok()) return index_files.status();
  const std::string directory = DirectoryOf(context.journal_dir + kRedoRecordFileName);
  bool committed = false;
  for (const std::string& index_file_name : *index_files) {
    // Only the index that loading and saving use drives a rewrite. Another
    // name that merely matches the pattern (vlm_1994.idx, VLM_1994_alt.IDX:
    // a copy, on a file system that tells case apart) would have the month
    // files of its year rewritten by records nobody loads, and the real
    // index would then point into bytes that are gone.
    if (index_file_name != "VLM_" + YearTextOfIndexName(index_file_name) + ".IDX") continue;
    Status status = RewriteYear(context, index_file_name, rewrite, options, committed);
    if (!status.ok()) {
      // Deliberately unchecked: best effort; what it cannot settle now, the
      // next start will, and the pass's error is the one to report. The
      // program goes on saving after a failed pass, so the removal of an
      // earlier round's redo record must become durable here as well.
      (void)RecoverStore(files, context.journal_dir, RecoveryPreference::kUndoWhilePossible);
      if (committed) (void)files.SyncDirectory(directory);
      return status;
    }
  }
  // The last round's redo record is gone for good only once its removal is
  // durable; a save after the pass must never meet it again.
  return committed ? files.SyncDirectory(directory) : Status::Ok();
}

}  // namespace velmo::store
