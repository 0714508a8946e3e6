// What the tests of a sealed journal share: sealing a test store quickly
// (the key derivation at its smallest cost), loading it with its keys, and
// looking through its files for any text of it.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "store/entry_cipher.h"
#include "store/journal_store.h"
#include "store/password_file.h"
#include "codepage/national_upper_case.h"
#include "store/pass_test_support.h"
#include "store/seal_pass.h"
#include "store/sealing.h"
#include "store/year_files.h"

namespace velmo::store::testing {

// The key file opened with `password` when there is one.
inline SealKey KeyOnDisk(FileSystem& files, const std::string& directory,
                         const std::string& password) {
  Result<bool> exists = KeyFileExists(files, directory);
  if (!exists.ok() || !*exists) return nullptr;
  Result<SealKey> key = UnlockKeyFile(files, directory, password);
  EXPECT_TRUE(key.ok()) << key.status().Describe();
  return key.ok() ? *key : nullptr;
}

// Every expected entry loads, with the keys the files hold (VELMO.BIN and
// VELMO.KEY opened with `seal_password`), as its text and mood.
inline void ExpectEntriesWithKeysOnDisk(FileSystem& files, const std::string& directory,
                                        const ExpectedEntries& expected,
                                        const std::string& seal_password) {
  StoreContext context = ContextIn(directory);
  context.files = &files;
  Result<bool> has_password = FileExistsChecked(files, directory + kPasswordFileName);
  if (has_password.ok() && *has_password) context.password = *ReadPasswordFile(files, directory);
  context.seal_key = KeyOnDisk(files, directory, seal_password);
  for (const auto& [key, saved] : expected) {
    const auto& [year, month, day] = key;
    EntryRecord entry;
    entry.date = Date{day, month, year};
    Status status = LoadEntry(context, entry);
    ASSERT_TRUE(status.ok()) << day << "." << month << "." << year << ": " << status.Describe();
    EXPECT_EQ(entry.text, saved.text) << day << "." << month << "." << year;
    EXPECT_EQ(entry.mood, saved.mood) << day << "." << month << "." << year;
  }
}

// The byte strings that would show a text: its first 24 bytes in the
// clear and under the password's cipher, each also packed.
inline std::vector<std::string> TextTraces(const std::string& text,
                                           const std::vector<std::string>& passwords) {
  std::vector<std::string> traces;
  const std::string head = text.substr(0, 24);
  if (head.size() < 16) return traces;
  for (const std::string& password : passwords) {
    for (bool compress : {false, true}) {
      std::string stored = EncodeStoredBlock(text, !password.empty(), compress, password);
      traces.push_back(stored.substr(0, 24));
    }
  }
  return traces;
}

// No file holds a trace of any expected text, nor the password (as typed or
// folded as the gate folds it).
inline void ExpectNothingReadable(const std::map<std::string, std::string>& files,
                                  const ExpectedEntries& expected, const std::string& password) {
  std::vector<std::string> needles = {password, NationalUpperCase(password)};
  for (const auto& [key, saved] : expected) {
    for (std::string& trace : TextTraces(saved.text, {"", password})) needles.push_back(trace);
  }
  for (const auto& [name, bytes] : files) {
    for (const std::string& needle : needles) {
      EXPECT_EQ(bytes.find(needle), std::string::npos)
          << name << " holds \"" << needle.substr(0, 24) << "\"";
    }
  }
}

// The previous version's key file: tag, version 1, Argon2id, the limits,
// salt, nonce, and the data key alone sealed under the key derived from the
// password folded to upper case, bytes 0..65 its associated data.
inline std::string PreviousKeyFile(const DataKey& key, const std::string& password,
                            const KeyDerivationLimits& limits) {
  std::string file(114, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(file.data());
  std::memcpy(bytes, "VLMKEY\r\n", 8);
  bytes[8] = 1;
  bytes[9] = 2;
  for (int i = 0; i < 8; ++i) {
    bytes[10 + i] = static_cast<uint8_t>(limits.operations >> (8 * i));
    bytes[18 + i] = static_cast<uint8_t>(limits.memory >> (8 * i));
  }
  randombytes_buf(bytes + 26, kSaltSize);
  randombytes_buf(bytes + 42, kSealNonceSize);
  const std::string folded = PasswordFolded(password);
  uint8_t derived[kDataKeySize];
  EXPECT_EQ(crypto_pwhash(derived, sizeof derived, folded.data(), folded.size(), bytes + 26,
                          limits.operations, static_cast<size_t>(limits.memory),
                          crypto_pwhash_ALG_ARGON2ID13),
            0);
  unsigned long long sealed_length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(bytes + 66, &sealed_length, key.bytes(),
                                             kDataKeySize, bytes, 66, nullptr, bytes + 42,
                                             derived);
  return file;
}

// Turns a journal sealed by this version into what the previous version
// left: its key file of version 1 with the same data key, and every record
// with bytes 13..31 zero (layout 0, no MAC). The blocks are the same.
inline void MakePreviousVersion(FileSystem& files, const std::string& directory,
                                const std::string& password) {
  Result<SealKey> key = UnlockKeyFile(files, directory, password);
  ASSERT_TRUE(key.ok()) << key.status().Describe();
  ASSERT_TRUE(ReplaceFileContents(files, directory + kKeyFileName,
                                  PreviousKeyFile(**key, password, FastKeyDerivationLimits()))
                  .ok());
  Result<std::vector<std::string>> names = FindYearIndexFiles(files, directory, "VLM_????.IDX");
  ASSERT_TRUE(names.ok());
  for (const std::string& name : *names) {
    std::string bytes = *ReadWholeFile(files, directory + name);
    for (size_t at = 0; at + kIndexRecordSize <= bytes.size(); at += kIndexRecordSize) {
      std::memset(bytes.data() + at + index_field::kLayout, 0,
                  kIndexRecordSize - index_field::kLayout);
    }
    ASSERT_TRUE(ReplaceFileContents(files, directory + name, bytes).ok());
  }
}

}  // namespace velmo::store::testing
