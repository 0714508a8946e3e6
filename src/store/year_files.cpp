/*
 * Reads and writes single index records at record number times record size, reads or creates a
 * whole year index, and lists the index names that match a pattern; each file-system failure comes
 * back as the call's status.
 */
#include "store/year_files.h"

namespace velmo::store {

Result<std::optional<IndexRecord>> ReadIndexRecord(FileSystem& files, FileHandle index,
                                                   int number) {
  EncodedIndexRecord bytes;
  // The record number is widened to 64 bits before the multiplication, so the whole offset is
  // computed in uint64_t.
  Result<size_t> got = files.ReadAt(index, static_cast<uint64_t>(number) * kIndexRecordSize,
                                    bytes.data(), bytes.size());
  if (!got.ok()) return got.status();
  if (*got < bytes.size()) return std::optional<IndexRecord>();
  return std::optional<IndexRecord>(DecodeIndexRecord(bytes.data()));
}

Status WriteIndexRecord(FileSystem& files, FileHandle index, int number,
                        const IndexRecord& record) {
  EncodedIndexRecord bytes = EncodeIndexRecord(record);
  return files.WriteAt(index, static_cast<uint64_t>(number) * kIndexRecordSize, bytes.data(),
                       bytes.size());
}

Result<std::vector<IndexRecord>> ReadYearIndex(FileSystem& files, const std::string& index_name) {
  Result<FileHandle> opened = files.Open(index_name, OpenMode::kRead);
  if (!opened.ok()) return opened.status();
  ScopedFile file(files, *opened);
  std::vector<uint8_t> bytes(kIndexFileSize);
  Result<size_t> got = files.ReadAt(file.handle(), 0, bytes.data(), bytes.size());
  if (!got.ok()) return got.status();
  // Closing explicitly lets a failing close come back as this call's status.
  Status closed = file.Close();
  if (!closed.ok()) return closed;
  // Each record starts as a never-saved one with offset kNoOffset, so the vector always holds
  // kRecordsPerYear entries, however short the file is.
  std::vector<IndexRecord> records(kRecordsPerYear, IndexRecord{0, 0, 0, 0, 0, kNoOffset, 0});
  // Only whole records are decoded: a file two and a half records long gives a count of 2, and
  // records 2 onward keep the default.
  size_t complete = *got / kIndexRecordSize;
  for (size_t i = 0; i < complete; ++i)
    records[i] = DecodeIndexRecord(&bytes[i * kIndexRecordSize]);
  return records;
}

Status CreateIndexFile(FileSystem& files, const std::string& index_name, int year) {
  std::string content;
  content.reserve(kIndexFileSize);
  for (int i = 0; i < kRecordsPerYear; ++i) {
    // Each record is built from the year and its place, and all the bytes are gathered before a
    // single ReplaceFileContents call.
    EncodedIndexRecord bytes = EncodeIndexRecord(FreshIndexRecord(year, i));
    content.append(bytes.begin(), bytes.end());
  }
  return ReplaceFileContents(files, index_name, content);
}

Result<std::vector<std::string>> FindYearIndexFiles(FileSystem& files,
                                                    const std::string& journal_dir,
                                                    std::string_view pattern) {
  Result<std::vector<std::string>> names = files.ListDirectory(journal_dir);
  if (!names.ok()) return names.status();
  // Non-matching names are removed in place, and the order ListDirectory gave is kept.
  std::erase_if(
      *names, [&](const std::string& name) { return !MatchesPatternIgnoringCase(name, pattern); });
  return names;
}

Result<bool> FileExistsChecked(FileSystem& files, const std::string& name) {
  Result<EntryKind> kind = files.Stat(name);
  if (!kind.ok()) return kind.status();
  // Any kind other than a plain file reads as false.
  return *kind == EntryKind::kFile;
}

}  // namespace velmo::store
