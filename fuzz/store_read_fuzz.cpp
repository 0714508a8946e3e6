// Treats the input as a damaged store: a year index and a month text file in
// an in-memory file system, then loads every day of the month through the store
// and decodes the text file as a block in every form. Nothing may read or
// write outside a buffer, whatever the bytes say.
//
// Input: byte 0 = options (bit 0: load with a password), bytes 1..2 = length
// L of the index part (little-endian), then L bytes of index records from
// 1 March 1994 on (record 59), then the content of 03_1994.TXT. Records 0..58
// are fresh ones, so a short index part is a short index file.
#include <cstdint>
#include <string>

#include "store/calendar.h"
#include "store/journal_store.h"
#include "support/memory_file_system.h"
#include "store/password_file.h"
#include "store/store_format.h"
#include "store/text_lines.h"

namespace {

using namespace velmo::store;

constexpr int kYear = 1994;
constexpr int kFirstMarchRecord = 59;

constexpr char kJournalDirectory[] = "/journal/";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t options = data[0];
  size_t index_length = static_cast<size_t>(data[1] | (data[2] << 8));
  data += 3;
  size -= 3;
  if (index_length > size) index_length = size;

  std::string index;
  for (int i = 0; i < kFirstMarchRecord; ++i) {
    EncodedIndexRecord fresh = EncodeIndexRecord(FreshIndexRecord(kYear, i));
    index.append(fresh.begin(), fresh.end());
  }
  index.append(reinterpret_cast<const char*>(data), index_length);
  if (index.size() > kIndexFileSize) index.resize(kIndexFileSize);
  const std::string text(reinterpret_cast<const char*>(data + index_length), size - index_length);

  // A fresh in-memory disk per input: nothing of one run reaches the next.
  MemoryFileSystem files;
  files.MakeDirectory(kJournalDirectory);
  files.SetFile(IndexFileName(kJournalDirectory, kYear), index);
  files.SetFile(TextFileName(kJournalDirectory, 3, kYear), text);

  StoreContext context;
  context.journal_dir = kJournalDirectory;
  context.files = &files;
  context.password = (options & 1) ? "Kennwort" : "";
  for (int day = 1; day <= 31; ++day) {
    EntryRecord entry;
    entry.date = Date{day, 3, kYear};
    Status status = LoadEntry(context, entry);
    if (status.ok() && entry.text.size() > kMaxEntryText) __builtin_trap();
  }
  for (bool enciphered : {false, true}) {
    for (bool compressed : {false, true}) {
      std::string decoded = DecodeStoredBlock(data + index_length, size - index_length, enciphered,
                                              compressed, context.password);
      if (decoded.size() > kMaxEntryText) __builtin_trap();
    }
  }
  // The same bytes as a password file line.
  std::vector<std::string> lines = SplitTextLines(text);
  if (!lines.empty()) DecodePasswordLine(lines.front());
  return 0;
}
