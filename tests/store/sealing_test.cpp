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
#include "store/store_check.h"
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
// inputs: the derivation of "Rose" (which the gate's rule folds to "ROSE")
// at the smallest limits with salt 00..0f, and the seal of a text of
// 15.3.1994 under key 00..1f with nonce 40..57.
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
  ASSERT_EQ(crypto_pwhash(derived, sizeof derived, "ROSE", 4, salt.data(),
                          crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN,
                          crypto_pwhash_ALG_ARGON2ID13),
            0);
  EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(derived), 32)),
            "be329facc567da79c4807d77c7283940c76ef1b950784063b60164044b717be1");
  uint8_t opened[kDataKeySize];
  unsigned long long opened_length = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file->data());
  ASSERT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(opened, &opened_length, nullptr,
                                                       bytes + 66, 48, bytes, 66, nonce.data(),
                                                       derived),
            0);
  EXPECT_EQ(std::memcmp(opened, key.bytes(), kDataKeySize), 0);
  EXPECT_EQ(file->substr(0, 10), std::string("VLMKEY\r\n\x01\x02", 10));
  EXPECT_EQ(KeyFileLimits(*file)->memory, crypto_pwhash_MEMLIMIT_MIN);

  const std::string sealed =
      SealBlockWithNonce(key, "Heute war ein Tag.", Date{15, 3, 1994}, kSealedFlag, nonce);
  EXPECT_EQ(Hex(sealed.substr(0, kSealNonceSize)), Hex(std::string(nonce.begin(), nonce.end())));
  EXPECT_EQ(Hex(sealed.substr(kSealNonceSize)),
            "9c5c7004b5c00e77fdd4e2d7c1bc31f3f594c868e55311954d5ea4aa12fb24fce8f8");
  std::vector<uint8_t> text(kMaxEntryText);
  IndexRecord record;
  record.enciphered = kSealedFlag;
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

// The key file opens with its password in any case of a-z, ä, ö, ü (the
// gate's rule) and with nothing else; every changed or cut file is refused.
TEST(KeyFile, WrongPasswordChangedOrCutFileIsRefused) {
  SealKey key = NewDataKey();
  Result<std::string> file = EncodeKeyFile(*key, kPassword, FastKeyDerivationLimits());
  ASSERT_TRUE(file.ok());
  Result<SealKey> opened = OpenKeyFile(*file, "GEHEIMNIS-rose7");
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(std::memcmp((*opened)->bytes(), key->bytes(), kDataKeySize), 0);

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
                               Change{"tag of the seal", 113, EACCES}}) {
    std::string changed = *file;
    changed[change.at] = static_cast<char>(changed[change.at] ^ 0x02);
    EXPECT_EQ(OpenKeyFile(changed, kPassword).status().error(), change.error) << change.what;
  }
  std::string limits_absurd = *file;
  limits_absurd[25] = 0x7f;  // a memory limit beyond 4 GiB
  EXPECT_EQ(OpenKeyFile(limits_absurd, kPassword).status().error(), EBADMSG);
  for (size_t length : {size_t{0}, size_t{65}, kKeyFileSize - 1}) {
    EXPECT_EQ(OpenKeyFile(file->substr(0, length), kPassword).status().error(), EBADMSG) << length;
  }
  EXPECT_EQ(OpenKeyFile(*file + "x", kPassword).status().error(), EBADMSG);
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
TEST(SealedBlocks, WithoutTheDataKeyEverySealedDayIsLockedAndKeptByEveryPass) {
  SealedStore store;
  std::vector<std::string> sealed_blocks;
  const std::vector<IndexRecord> records = store.Records();
  const std::string month_file = ReadFileBytes(TextFileName(store.directory.path(), 2, 1994));
  for (const std::string password : {"", "Neues"}) {
    StoreContext without = ContextIn(store.directory.path());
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
  StoreContext without = ContextIn(store.directory.path());
  ASSERT_TRUE(ChangePassword(without, "Neues").ok());
  ASSERT_TRUE(ChangePassword(without, "Anders").ok());
  ASSERT_TRUE(CipherPass(without, "Anders", CipherTarget::kPlain).ok());
  without.use_compression = true;
  ASSERT_TRUE(Reorganise(without).ok());
  without.use_compression = false;
  ASSERT_TRUE(Reorganise(without).ok());
  const std::vector<IndexRecord> after = store.Records();
  const std::string month_after = ReadFileBytes(TextFileName(store.directory.path(), 2, 1994));
  for (size_t number = 0; number < records.size(); ++number) {
    if (records[number].length == 0) continue;
    EXPECT_EQ(after[number].enciphered, records[number].enciphered) << number;
    EXPECT_EQ(after[number].compressed, records[number].compressed) << number;
    if (DateOfIndexRecord(1994, static_cast<int>(number))->month != 2) continue;
    EXPECT_EQ(month_after.substr(after[number].offset, after[number].length),
              month_file.substr(records[number].offset, records[number].length));
  }
  // An earlier program's reorganisation unpacks each block by its
  // compressed flag and packs it by the setting, readable or not: a sealed
  // block comes out packed around its seal, or back as it was.
  for (bool compress : {true, false}) {
    ASSERT_TRUE(RewriteStoreMonths(without, [compress](IndexRecord& record,
                                                       std::string_view block, const Date&) {
                  std::string text = DecodeStoredBlock(
                      reinterpret_cast<const uint8_t*>(block.data()), block.size(), false,
                      record.compressed != 0, {});
                  record.compressed = compress ? 1 : 0;
                  return EncodeStoredBlock(text, false, compress, {});
                }).ok());
    // With the data key found again, every entry reads as before.
    ExpectEntriesWithKeysOnDisk(velmo::testing::TestFiles(), store.directory.path(), store.expected,
                                kPassword);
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
