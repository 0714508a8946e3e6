// The sealed journal's cryptography against the library itself, and what a
// changed file does: a block changed, moved or re-flagged, a key file
// changed or cut, a wrong password.
#include "store/sealing.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cerrno>
#include <cstring>

#include "lists/term_search.h"
#include "store/cipher_pass.h"
#include "store/month_rewrite.h"
#include "store/password_change.h"
#include "store/reorganise.h"
#include "store/seal_test_support.h"
#include "store/password_file.h"
#include "store/power_loss_support.h"
#include "store/store_check.h"
#include "store/text_crc.h"
#include "store/year_files.h"

namespace velmo::store {
namespace {

using namespace testing;

constexpr char kPassword[] = "Geheimnis-Rose7";

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    hex += kDigits[static_cast<uint8_t>(c) >> 4];
    hex += kDigits[static_cast<uint8_t>(c) & 15];
  }
  return hex;
}

template <size_t N>
std::array<uint8_t, N> Counting(uint8_t first) {
  std::array<uint8_t, N> bytes;
  for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

void FillCounting(DataKey& key) {
  const auto bytes = Counting<kDataKeySize>(0);
  std::memcpy(key.bytes(), bytes.data(), bytes.size());
}

// Fixed answers of the library's Argon2id and XChaCha20-Poly1305 for fixed
// inputs: the derivation of "Rose" (exactly as typed: a sealed journal folds
// no case) at the smallest limits with salt 00..0f, and the seal of a text
// of 15.3.1994 under key 00..1f with nonce 40..57.
TEST(SealingKnownAnswers, KeyDerivationAndBlockSealMatchTheLibrary) {
  ASSERT_TRUE(SodiumReady());
  const auto salt = Counting<kSaltSize>(0);
  const auto nonce = Counting<kSealNonceSize>(0x40);
  DataKey key;
  FillCounting(key);

  // The key file's seal is the library's AEAD under the library's Argon2id
  // output, with the 66 header bytes as associated data.
  Result<std::string> file =
      EncodeKeyFileWith(key, "Rose", FastKeyDerivationLimits(), salt, nonce);
  ASSERT_TRUE(file.ok());
  ASSERT_EQ(file->size(), kKeyFileSize);
  uint8_t derived[32];
  ASSERT_EQ(crypto_pwhash(derived, sizeof derived, "Rose", 4, salt.data(),
                          crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN,
                          crypto_pwhash_ALG_ARGON2ID13),
            0);
  EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(derived), 32)),
            "9ffacc621cacb09963a84758a47e90ebb4c6e28d2fc12f20808ebd9952f7aa7d");
  // The journal id and the data key, sealed as one.
  uint8_t opened[kJournalIdSize + kDataKeySize];
  unsigned long long opened_length = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file->data());
  ASSERT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(opened, &opened_length, nullptr,
                                                       bytes + 66, 64, bytes, 66, nonce.data(),
                                                       derived),
            0);
  EXPECT_EQ(std::memcmp(opened, key.journal_id(), kJournalIdSize), 0);
  EXPECT_EQ(std::memcmp(opened + kJournalIdSize, key.bytes(), kDataKeySize), 0);
  EXPECT_EQ(file->substr(0, 10), std::string("VLMKEY\r\n\x02\x02", 10));
  EXPECT_EQ(KeyFileLimits(*file)->memory, crypto_pwhash_MEMLIMIT_MIN);

  const std::string sealed =
      SealBlockWithNonce(key, "Heute war ein Tag.", Date{15, 3, 1994}, kSealedFlag, nonce);
  EXPECT_EQ(Hex(sealed.substr(0, kSealNonceSize)), Hex(std::string(nonce.begin(), nonce.end())));
  EXPECT_EQ(Hex(sealed.substr(kSealNonceSize)),
            "9c5c7004b5c00e77fdd4e2d7c1bc31f3f594c868e55311954d5ea4aa12fb24fce8f8");
  std::vector<uint8_t> text(kMaxEntryText);
  IndexRecord record;
  record.enciphered = kSealedFlag;
  record.length = static_cast<uint16_t>(sealed.size());
  record.offset = 0;
  AuthenticateRecord(key, Date{15, 3, 1994}, record, sealed);
  std::optional<size_t> got =
      OpenSealedTextInto(key, reinterpret_cast<const uint8_t*>(sealed.data()), sealed.size(),
                         Date{15, 3, 1994}, record, text.data());
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.data()), *got), "Heute war ein Tag.");
}

TEST(SealingKnownAnswers, NewKeysAndNoncesAreFreshEachTime) {
  SealKey first = NewDataKey();
  SealKey second = NewDataKey();
  ASSERT_TRUE(first && second);
  EXPECT_NE(std::memcmp(first->bytes(), second->bytes(), kDataKeySize), 0);
  uint8_t flag = 0;
  EXPECT_NE(SealText(*first, "Gleicher Text", Date{1, 1, 2000}, false, flag),
            SealText(*first, "Gleicher Text", Date{1, 1, 2000}, false, flag));
  Result<std::string> a = EncodeKeyFile(*first, kPassword, FastKeyDerivationLimits());
  Result<std::string> b = EncodeKeyFile(*first, kPassword, FastKeyDerivationLimits());
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(a->substr(26, 16), b->substr(26, 16)) << "the salt must be new";
}

// The key file opens with its password exactly as typed and with nothing
// else (not in another case); every changed or cut file is refused, one
// with raised limits before anything is derived, each with one German
// sentence naming the file.
TEST(KeyFile, WrongPasswordChangedOrCutFileIsRefused) {
  SealKey key = NewDataKey();
  Result<std::string> file = EncodeKeyFile(*key, kPassword, FastKeyDerivationLimits());
  ASSERT_TRUE(file.ok());
  Result<SealKey> opened = OpenKeyFile(*file, kPassword);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(std::memcmp((*opened)->bytes(), key->bytes(), kDataKeySize), 0);
  EXPECT_EQ(std::memcmp((*opened)->journal_id(), key->journal_id(), kJournalIdSize), 0);

  EXPECT_EQ(OpenKeyFile(*file, "GEHEIMNIS-rose7").status().error(), EACCES);
  EXPECT_EQ(OpenKeyFile(*file, "Geheimnis-Rose8").status().error(), EACCES);
  EXPECT_EQ(OpenKeyFile(*file, "").status().error(), EACCES);
  struct Change {
    const char* what;
    size_t at;
    int error;
  };
  for (const Change& change : {Change{"tag", 0, EBADMSG}, Change{"version", 8, EBADMSG},
                               Change{"derivation", 9, EBADMSG},
                               Change{"operations limit", 10, EACCES},
                               Change{"memory limit", 19, EACCES}, Change{"salt", 30, EACCES},
                               Change{"nonce", 50, EACCES}, Change{"sealed key", 70, EACCES},
                               Change{"journal id", 70, EACCES},
                               Change{"sealed key", 100, EACCES},
                               Change{"tag of the seal", 129, EACCES}}) {
    std::string changed = *file;
    changed[change.at] = static_cast<char>(changed[change.at] ^ 0x02);
    Status status = OpenKeyFile(changed, kPassword).status();
    EXPECT_EQ(status.error(), change.error) << change.what;
    if (change.error == EBADMSG) {
      EXPECT_EQ(status.Message().find("Die Schlüsseldatei VELMO.KEY ist beschädigt"), 0u)
          << status.Message();
    }
  }
  // Limits beyond the library's sensitive ones: refused before the
  // derivation (which at 4 GiB could not even get its memory here).
  for (const auto& [operations, memory] :
       {std::pair<uint64_t, uint64_t>{crypto_pwhash_OPSLIMIT_SENSITIVE + 1,
                                      crypto_pwhash_MEMLIMIT_MIN},
        std::pair<uint64_t, uint64_t>{crypto_pwhash_OPSLIMIT_MIN, uint64_t{4} << 30},
        std::pair<uint64_t, uint64_t>{64, uint64_t{1} << 62}}) {
    std::string raised = *file;
    for (int i = 0; i < 8; ++i) {
      raised[10 + i] = static_cast<char>(operations >> (8 * i));
      raised[18 + i] = static_cast<char>(memory >> (8 * i));
    }
    Status status = OpenKeyFile(raised, kPassword).status();
    EXPECT_EQ(status.error(), E2BIG) << operations << " " << memory;
    EXPECT_NE(status.Message().find("VELMO.KEY verlangt eine zu aufwendige Schlüsselableitung"),
              std::string::npos)
        << status.Message();
  }
  for (size_t length : {size_t{0}, size_t{65}, kKeyFileSize - 1}) {
    EXPECT_EQ(OpenKeyFile(file->substr(0, length), kPassword).status().error(), EBADMSG) << length;
  }
  EXPECT_EQ(OpenKeyFile(*file + "x", kPassword).status().error(), EBADMSG);
  // A key file of the earlier layout (no journal id) is named as such.
  std::string earlier = file->substr(0, 114);
  earlier[8] = 1;
  EXPECT_NE(OpenKeyFile(earlier, kPassword).status().Message().find("früheren Fassung"),
            std::string::npos);
}

// A sealed store in a temporary folder: two months of 1994, packed and
// plain blocks, the data key at hand.
struct SealedStore {
  JournalDirectory directory;
  ExpectedEntries expected;
  StoreContext context;

  SealedStore() {
    expected = BuildMixedStore(directory.path(), kPassword, /*small=*/true);
    context = ContextIn(directory.path());
    context.password = kPassword;
    Status sealed = SealJournal(context, kPassword, FastKeyDerivationLimits());
    EXPECT_TRUE(sealed.ok()) << sealed.Describe();
  }
  std::vector<IndexRecord> Records() {
    return *ReadYearIndex(velmo::testing::TestFiles(), IndexFileName(directory.path(), 1994));
  }
  void WriteRecord(int number, const IndexRecord& record) {
    Result<FileHandle> index =
        velmo::testing::TestFiles().Open(IndexFileName(directory.path(), 1994), OpenMode::kReadWrite);
    ASSERT_TRUE(index.ok());
    ScopedFile file(velmo::testing::TestFiles(), *index);
    ASSERT_TRUE(WriteIndexRecord(velmo::testing::TestFiles(), file.handle(), number, record).ok());
  }
  Status Load(Date date, StoreContext with) {
    EntryRecord entry;
    entry.date = date;
    return LoadEntry(with, entry);
  }
};

// Each change makes the day damaged, and only that day (a swap both); the
// files stay as they were: a load writes nothing.
TEST(SealedBlocks, ChangedMovedOrReflaggedBlockIsDamaged) {
  const Date first{1, 12, 1994}, second{15, 12, 1994}, other{1, 2, 1994};
  const int a = DayIndexInYear(first), b = DayIndexInYear(second);
  enum class Tamper { kBitFlipped, kSwappedWithAnotherDay, kSealedFlagFlipped, kMarkedPacked };
  for (Tamper tamper : {Tamper::kBitFlipped, Tamper::kSwappedWithAnotherDay,
                        Tamper::kSealedFlagFlipped, Tamper::kMarkedPacked}) {
    SCOPED_TRACE(static_cast<int>(tamper));
    SealedStore store;
    std::vector<IndexRecord> records = store.Records();
    ASSERT_TRUE(IsSealedRecord(records[a]) && IsSealedRecord(records[b]));
    const std::string month_file = TextFileName(store.directory.path(), 12, 1994);
    switch (tamper) {
      case Tamper::kBitFlipped: {
        std::string bytes = ReadFileBytes(month_file);
        bytes[records[a].offset + 30] ^= 0x04;
        ASSERT_TRUE(ReplaceFileContents(velmo::testing::TestFiles(), month_file, bytes).ok());
        break;
      }
      case Tamper::kSwappedWithAnotherDay: {
        IndexRecord to_a = records[a], to_b = records[b];
        std::swap(to_a.offset, to_b.offset);
        std::swap(to_a.length, to_b.length);
        std::swap(to_a.enciphered, to_b.enciphered);
        store.WriteRecord(a, to_a);
        store.WriteRecord(b, to_b);
        break;
      }
      case Tamper::kSealedFlagFlipped: {
        IndexRecord changed = records[a];
        changed.enciphered = changed.enciphered == kSealedFlag ? kSealedPackedFlag : kSealedFlag;
        store.WriteRecord(a, changed);
        break;
      }
      case Tamper::kMarkedPacked: {
        IndexRecord changed = records[a];
        changed.compressed = 1;
        store.WriteRecord(a, changed);
        break;
      }
    }
    const auto before = SnapshotFiles(store.directory.path());
    EXPECT_TRUE(IsDamagedBlock(store.Load(first, store.context)));
    EXPECT_EQ(IsDamagedBlock(store.Load(second, store.context)),
              tamper == Tamper::kSwappedWithAnotherDay);
    EXPECT_TRUE(store.Load(other, store.context).ok());
    EXPECT_EQ(SnapshotFiles(store.directory.path()), before);

    // The check names the day; the search passes over it.
    Result<CheckedYear> checked =
        CheckYear(velmo::testing::TestFiles(), store.directory.path(), "VLM_1994.IDX", 1994, "", true,
                  store.context.seal_key.get());
    ASSERT_TRUE(checked.ok());
    for (const CheckedDay& day : checked->days) {
      const bool broken = std::count(day.faults.begin(), day.faults.end(), DayFault::kSealBroken);
      const bool tampered = day.number == a || (day.number == b && tamper ==
                                                Tamper::kSwappedWithAnotherDay);
      EXPECT_EQ(broken, tampered) << day.date.day << "." << day.date.month;
    }
  }
}

// Without the data key (VELMO.KEY lost, or a program that knows none)
// every sealed day is locked, also when a password has been set since: a
// sealed block is never read, nor rewritten, by the password's cipher.
// What an earlier program does to the store (the key file unknown to it,
// VELMO.BIN written by its password change) moves blocks under records it
// cannot authenticate: with the key back, such a day is damaged, never
// another text; a day whose record it left alone reads as before.
TEST(SealedBlocks, WithoutTheDataKeyEverySealedDayIsLockedAndKeptByEveryPass) {
  SealedStore store;
  const std::string dir = store.directory.path();
  const std::vector<IndexRecord> records = store.Records();
  const std::string month_file = ReadFileBytes(TextFileName(dir, 2, 1994));
  const std::string key_file = ReadFileBytes(dir + kKeyFileName);
  // The earlier program's view: no key file, no seal's mark.
  ASSERT_TRUE(velmo::testing::TestFiles().Remove(dir + kKeyFileName).ok());
  ASSERT_TRUE(WritePasswordFile(velmo::testing::TestFiles(), dir, "").ok());
  for (const std::string password : {"", "Neues"}) {
    StoreContext without = ContextIn(dir);
    without.password = password;
    for (const auto& [key, saved] : store.expected) {
      const auto& [year, month, day] = key;
      if (saved.text.empty()) continue;
      EXPECT_TRUE(IsLockedEntry(store.Load(Date{day, month, year}, without)))
          << day << "." << month << " with \"" << password << "\"";
    }
    Result<lists::DayLineCollection> found =
        lists::FindTermInYear(without, "Heute", "VLM_1994.IDX");
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->size(), 0u);
  }
  // The passes of a journal that is not sealed: a password set and changed,
  // the cipher pass, a reorganisation to the other packing without the key.
  StoreContext without = ContextIn(dir);
  ASSERT_TRUE(ChangePassword(without, "Neues").ok());
  ASSERT_TRUE(ChangePassword(without, "Anders").ok());
  ASSERT_TRUE(CipherPass(without, "Anders", CipherTarget::kPlain).ok());
  without.use_compression = true;
  ASSERT_TRUE(Reorganise(without).ok());
  without.use_compression = false;
  ASSERT_TRUE(Reorganise(without).ok());
  const std::vector<IndexRecord> after = store.Records();
  const std::string month_after = ReadFileBytes(TextFileName(dir, 2, 1994));
  for (size_t number = 0; number < records.size(); ++number) {
    if (records[number].length == 0) continue;
    EXPECT_EQ(after[number].enciphered, records[number].enciphered) << number;
    EXPECT_EQ(after[number].compressed, records[number].compressed) << number;
    if (DateOfIndexRecord(1994, static_cast<int>(number))->month != 2) continue;
    EXPECT_EQ(month_after.substr(after[number].offset, after[number].length),
              month_file.substr(records[number].offset, records[number].length));
  }
  // An earlier program's reorganisation packs a sealed block around its
  // seal, and writes its record without the bytes behind the fields.
  ASSERT_TRUE(RewriteStoreMonths(without, [](IndexRecord& record, std::string_view block,
                                             const Date&) {
                std::string text = DecodeStoredBlock(
                    reinterpret_cast<const uint8_t*>(block.data()), block.size(), false,
                    record.compressed != 0, {});
                record.compressed = 1;
                record.layout = 0;
                record.check = {};
                return EncodeStoredBlock(text, false, true, {});
              }).ok());
  ASSERT_TRUE(ReplaceFileContents(velmo::testing::TestFiles(), dir + kKeyFileName, key_file).ok());
  StoreContext with = ContextIn(dir);
  with.seal_key = KeyOnDisk(velmo::testing::TestFiles(), dir, kPassword);
  ASSERT_TRUE(with.seal_key);
  for (const auto& [key, saved] : store.expected) {
    const auto& [year, month, day] = key;
    if (saved.text.empty()) continue;
    EntryRecord entry;
    entry.date = Date{day, month, year};
    EXPECT_TRUE(IsDamagedBlock(LoadEntry(with, entry))) << day << "." << month;
  }
}

// What someone who can write the folder may change in a sealed journal,
// each forgery on its own fresh store: every one ends as a damaged day
// (the load says so and writes nothing, the check names the day) and
// leaves every other day as it was.
TEST(SealedForgeries, EveryChangedRecordOrBlockIsADamagedDay) {
  const Date text_day{1, 12, 1994}, other_text_day{15, 12, 1994}, mood_day{15, 2, 1994};
  const Date untouched_day{20, 12, 1994};
  struct Forgery {
    const char* what;
    Date target;
    // Changes the target's record (the month file's bytes given, to append to).
    std::function<void(IndexRecord& record, std::string& month, const SealedStore& store)> forge;
  };
  const std::vector<Forgery> forgeries = {
      {"plain block appended, record says not enciphered", text_day,
       [](IndexRecord& record, std::string& month, const SealedStore&) {
         const std::string forged = "Gefälschter Text im Klartext.";
         record.enciphered = 0;
         record.compressed = 0;
         record.offset = static_cast<uint32_t>(month.size());
         record.length = static_cast<uint16_t>(forged.size());
         month += forged;
       }},
      {"block under the password's cipher, flag 1", text_day,
       [](IndexRecord& record, std::string& month, const SealedStore&) {
         const std::string forged = EncodeStoredBlock("Gefälscht mit Passwort.", true, false, "Evil1");
         record.enciphered = 1;
         record.offset = static_cast<uint32_t>(month.size());
         record.length = static_cast<uint16_t>(forged.size());
         month += forged;
       }},
      {"sealed flag flipped", text_day,
       [](IndexRecord& record, std::string&, const SealedStore&) {
         record.enciphered = record.enciphered == kSealedFlag ? kSealedPackedFlag : kSealedFlag;
       }},
      {"marked packed around the seal", text_day,
       [](IndexRecord& record, std::string&, const SealedStore&) { record.compressed = 1; }},
      {"mood changed", text_day,
       [](IndexRecord& record, std::string&, const SealedStore&) { record.mood = 10; }},
      {"last-edit date changed", text_day,
       [](IndexRecord& record, std::string&, const SealedStore&) { record.last_edit -= 1; }},
      {"mood of a day without text changed", mood_day,
       [](IndexRecord& record, std::string&, const SealedStore&) { record.mood = -9; }},
      {"record emptied (no text), MAC kept", text_day,
       [](IndexRecord& record, std::string&, const SealedStore&) { record.length = 0; }},
      {"record of another day moved here", other_text_day,
       [text_day](IndexRecord& record, std::string&, const SealedStore& store) {
         const IndexRecord from =
             const_cast<SealedStore&>(store).Records()[DayIndexInYear(text_day)];
         const uint16_t day = record.day;
         record = from;
         record.day = day;
       }},
      {"record written by an earlier program (no MAC)", text_day,
       [](IndexRecord& record, std::string&, const SealedStore&) {
         record.layout = 0;
         record.check = {};
       }},
      {"mood given to a day never saved", untouched_day,
       [](IndexRecord& record, std::string&, const SealedStore&) { record.mood = 3; }},
  };
  for (const Forgery& forgery : forgeries) {
    SCOPED_TRACE(forgery.what);
    SealedStore store;
    const std::string dir = store.directory.path();
    const int number = DayIndexInYear(forgery.target);
    const std::string month_name = TextFileName(dir, forgery.target.month, 1994);
    std::string month = ReadFileBytes(month_name);
    IndexRecord record = store.Records()[number];
    forgery.forge(record, month, store);
    ASSERT_TRUE(ReplaceFileContents(velmo::testing::TestFiles(), month_name, month).ok());
    store.WriteRecord(number, record);

    const auto before = SnapshotFiles(dir);
    EntryRecord entry;
    entry.date = forgery.target;
    EXPECT_TRUE(IsDamagedBlock(LoadEntry(store.context, entry)));
    EXPECT_EQ(entry.text, "");
    for (const auto& [key, saved] : store.expected) {
      const auto& [year, month_of, day] = key;
      const Date date{day, month_of, year};
      if (date == forgery.target) continue;
      EntryRecord other;
      other.date = date;
      ASSERT_TRUE(LoadEntry(store.context, other).ok()) << day << "." << month_of;
      EXPECT_EQ(other.text, saved.text);
      EXPECT_EQ(other.mood, saved.mood);
    }
    EXPECT_EQ(SnapshotFiles(dir), before);

    Result<CheckedYear> checked = CheckYear(velmo::testing::TestFiles(), dir, "VLM_1994.IDX", 1994,
                                            "", true, store.context.seal_key.get());
    ASSERT_TRUE(checked.ok());
    int named = 0;
    for (const CheckedDay& day : checked->days) {
      const bool broken = std::count(day.faults.begin(), day.faults.end(), DayFault::kSealBroken);
      EXPECT_EQ(broken, day.number == number) << day.date.day << "." << day.date.month;
      named += broken ? 1 : 0;
      if (day.number == number) {
        EXPECT_EQ(day.text, "");
      }
    }
    EXPECT_EQ(named, 1);
    Result<lists::DayLineCollection> found =
        lists::FindTermInYear(store.context, "Gefälscht", "VLM_1994.IDX");
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->size(), 0u);
  }
}

// The files around the entries: a planted, altered or damaged progress
// record, a planted password change, a missing, foreign or damaged key
// file. Each is refused with one German sentence, or settled by what the
// journal's own state shows, and the owner's password keeps working.
TEST(SealedForgeries, ProgressRecordsAndKeyFilesFromOutsideChangeNothing) {
  FileSystem& files = velmo::testing::TestFiles();
  auto without_progress = [](std::map<std::string, std::string> state) {
    state.erase(kSealProgressFileName);
    return state;
  };
  auto finish = [&](const std::string& dir, std::string* notice) {
    StoreContext next = ContextIn(dir);
    Status finished = FinishPasswordChange(next);
    if (!finished.ok()) return finished;
    Result<SealKey> key = UnlockKeyFile(files, dir, kPassword);
    if (!key.ok()) return key.status();
    next.seal_key = *key;
    return FinishSealPass(next, kPassword, notice);
  };

  // Planted progress records of every kind: an "unseal" of the earlier
  // layout with the password Evil1 and its CRC, one of this layout with a
  // MAC made up, garbage, an empty file. None is followed: the journal is
  // sealed whole, so the record is removed, nothing else changes, and the
  // owner's password still opens every day.
  SealKey stranger = NewDataKey();
  std::string earlier_unseal = "VLMSLP01\x02";
  {
    const std::string line = EncodePasswordLine("Evil1", 5);
    earlier_unseal.push_back(static_cast<char>(line.size()));
    earlier_unseal += line;
    const uint32_t crc = TextCrc(earlier_unseal);
    for (int i = 0; i < 4; ++i) earlier_unseal.push_back(static_cast<char>(crc >> (8 * i)));
  }
  const std::string made_up = std::string("VLMSLP02\x02", 9) + std::string(16, '\x5a');
  for (const std::string& planted :
       {earlier_unseal, made_up, EncodeSealProgress({SealDirection::kUnseal}, *stranger),
        std::string("VLMSLP01garbage"), std::string()}) {
    SCOPED_TRACE(Hex(planted.substr(0, 12)));
    SealedStore store;
    const std::string dir = store.directory.path();
    const auto before = SnapshotFiles(dir);
    ASSERT_TRUE(ReplaceFileContents(files, dir + kSealProgressFileName, planted).ok());
    std::string notice;
    Status finished = finish(dir, &notice);
    ASSERT_TRUE(finished.ok()) << finished.Describe();
    EXPECT_NE(notice.find("VELMO.SLP war beschädigt oder nicht echt und wurde entfernt"),
              std::string::npos)
        << notice;
    EXPECT_EQ(SnapshotFiles(dir), without_progress(before));
    ExpectEntriesWithKeysOnDisk(files, dir, store.expected, kPassword);
    EXPECT_EQ(PasswordOnDisk(files, dir), "");
  }

  // A damaged progress record in the middle of a pass (VELMO.BIN holds the
  // password the enciphered blocks are under, no seal's mark): finished as
  // a seal with the owner's key, and said so.
  {
    SealedStore store;
    const std::string dir = store.directory.path();
    ASSERT_TRUE(WritePasswordFile(files, dir, kPassword).ok());
    ASSERT_TRUE(ReplaceFileContents(files, dir + kSealProgressFileName, "VLMSLP01garbage").ok());
    std::string notice;
    Status finished = finish(dir, &notice);
    ASSERT_TRUE(finished.ok()) << finished.Describe();
    EXPECT_NE(notice.find("als Versiegelung abgeschlossen"), std::string::npos) << notice;
    EXPECT_FALSE(FileExists(files, dir + kSealProgressFileName));
    EXPECT_TRUE(*HasSealMark(files, dir));
    ExpectEntriesWithKeysOnDisk(files, dir, store.expected, kPassword);
  }

  // A password change planted in a sealed journal is refused: its password
  // is never taken.
  {
    SealedStore store;
    const std::string dir = store.directory.path();
    PasswordChangeRecord change;
    change.old_password = "";
    change.new_password = "Evil1";
    ASSERT_TRUE(ReplaceFileContents(files, dir + kPasswordChangeFileName,
                                    EncodePasswordChangeRecord(change, 3))
                    .ok());
    const auto before = SnapshotFiles(dir);
    Status refused = finish(dir, nullptr);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.Message().find("gehört nicht zu einem versiegelten Tagebuch"),
              std::string::npos)
        << refused.Message();
    EXPECT_EQ(SnapshotFiles(dir), before);
  }

  // The key file missing: the journal is still sealed (VELMO.BIN's mark),
  // no save goes to disk in the clear, and the refusal names VELMO.KEY.
  {
    SealedStore store;
    const std::string dir = store.directory.path();
    ASSERT_TRUE(files.Remove(dir + kKeyFileName).ok());
    EXPECT_TRUE(*JournalIsSealed(files, dir));
    const auto before = SnapshotFiles(dir);
    for (const StoreContext& context : {ContextIn(dir), store.context}) {
      StoreContext without = context;
      without.seal_key.reset();
      EntryRecord entry;
      entry.date = Date{2, 2, 1994};
      entry.text = "Neu und nie im Klartext.";
      Status refused = SaveEntry(without, entry);
      EXPECT_FALSE(refused.ok());
      EXPECT_NE(refused.Message().find("VELMO.KEY fehlt"), std::string::npos)
          << refused.Message();
    }
    EXPECT_EQ(SnapshotFiles(dir), before);
    // A progress record found then is not touched either.
    ASSERT_TRUE(ReplaceFileContents(files, dir + kSealProgressFileName, "VLMSLP01garbage").ok());
    const auto with_progress = SnapshotFiles(dir);
    StoreContext next = ContextIn(dir);
    EXPECT_NE(FinishSealPass(next, kPassword).Message().find("VELMO.KEY fehlt"),
              std::string::npos);
    EXPECT_EQ(SnapshotFiles(dir), with_progress);
  }

  // Another journal's key file under the same password, and a damaged one:
  // one sentence each, naming the file.
  {
    SealedStore store;
    SealedStore other;
    const std::string dir = store.directory.path();
    ASSERT_TRUE(ReplaceFileContents(files, dir + kKeyFileName,
                                    ReadFileBytes(other.directory.path() + kKeyFileName))
                    .ok());
    Status foreign = UnlockKeyFile(files, dir, kPassword).status();
    EXPECT_EQ(foreign.Message(), "Die Schlüsseldatei " + dir + kKeyFileName +
                                     " gehört zu einem anderen Tagebuch: das Passwort öffnet "
                                     "sie, aber kein Tag dieses Tagebuchs ist mit ihrem "
                                     "Schlüssel beglaubigt.");
    ASSERT_TRUE(ReplaceFileContents(files, dir + kKeyFileName, "VLMKEY\r\n garbage").ok());
    Status damaged = UnlockKeyFile(files, dir, kPassword).status();
    EXPECT_EQ(damaged.Message().find("Die Schlüsseldatei " + dir + kKeyFileName + " ist beschädigt"),
              0u)
        << damaged.Message();
  }
}

// With the key: saves seal, the search finds, the check is clean, and a
// reorganisation to the other packing re-seals and still opens.
TEST(SealedBlocks, SaveSearchCheckAndReorganiseWorkSealed) {
  SealedStore store;
  StoreContext& context = store.context;
  ASSERT_TRUE(context.seal_key);
  EXPECT_EQ(context.password, "");
  Save(context, store.expected, Date{2, 12, 1994}, "Ein ganz besonderer Suchbegriff.", 5);
  const int number = DayIndexInYear(Date{2, 12, 1994});
  EXPECT_EQ(store.Records()[number].enciphered, kSealedFlag);
  Result<lists::DayLineCollection> found =
      lists::FindTermInYear(context, "BESONDERER", "VLM_1994.IDX");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->size(), 1u);

  // The longest text is sealed packed even when packing is off, so that
  // its block stays within 8191 bytes.
  context.use_compression = false;
  Save(context, store.expected, Date{3, 12, 1994}, SampleText(3, kMaxEntryText), 1);
  const IndexRecord longest = store.Records()[DayIndexInYear(Date{3, 12, 1994})];
  EXPECT_EQ(longest.enciphered, kSealedPackedFlag);
  EXPECT_LE(longest.length, kMaxEntryText);

  for (bool compress : {true, false}) {
    context.use_compression = compress;
    ASSERT_TRUE(Reorganise(context).ok());
    int packed = 0;
    for (const IndexRecord& record : store.Records()) {
      if (record.length == 0) continue;
      EXPECT_EQ(record.compressed, 0);
      packed += record.enciphered == kSealedPackedFlag ? 1 : 0;
    }
    EXPECT_EQ(packed > 1, compress);
    ExpectEntriesWithKeysOnDisk(velmo::testing::TestFiles(), store.directory.path(), store.expected,
                                kPassword);
  }
  Result<CheckedYear> checked =
      CheckYear(velmo::testing::TestFiles(), store.directory.path(), "VLM_1994.IDX", 1994, "", true,
                context.seal_key.get());
  ASSERT_TRUE(checked.ok());
  for (const CheckedDay& day : checked->days) {
    EXPECT_TRUE(day.faults.empty()) << day.date.day << "." << day.date.month;
    const auto saved = store.expected.find({1994, day.date.month, day.date.day});
    if (saved != store.expected.end()) {
      EXPECT_EQ(day.text, saved->second.text);
    }
  }
}

}  // namespace
}  // namespace velmo::store
