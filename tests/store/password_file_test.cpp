/*
 * Tests for reading and writing VELMO.BIN, whose first line holds a coded password, a 224-byte
 * substitution table and CR LF. They check the file's layout and mode, that EncodePasswordLine and
 * DecodePasswordLine round-trip for each seed tried, and that passwords the line cannot hold are
 * refused. They also check that short or damaged files are read leniently, that a failed write
 * leaves either the old or the new password whole, and which letters PasswordMatches treats as
 * equal regardless of case.
 */
#include "store/password_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "codepage/codepage.h"
#include "support/fault_injecting_file_system.h"
#include "temp_directory.h"
#include "support/test_environment.h"

namespace velmo::store {
namespace {

using testing::RemoveFile;
using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

// True when the bytes are the values 32..255, each once.
bool IsSubstitutionTable(const std::string& bytes) {
  // Sorting as unsigned bytes lines up a permutation of 32..255 so that sorted[j - 32] is j; the
  // size check rejects a longer string whose first 224 sorted bytes happen to match.
  std::string sorted = bytes;
  std::sort(sorted.begin(), sorted.end(),
            [](char a, char b) { return static_cast<uint8_t>(a) < static_cast<uint8_t>(b); });
  for (int j = 32; j <= 255; ++j) {
    if (static_cast<uint8_t>(sorted[j - 32]) != j) return false;
  }
  return sorted.size() == 224;
}

TEST(PasswordFile, AnEmptyPasswordIsALineOfTheTableAlone) {
  TempDirectory dir{testing::kOnDisk};
  ASSERT_TRUE(WritePasswordFile(velmo::testing::TestFiles(), dir.path(), "").ok());
  std::string file = ReadFileBytes(dir / "VELMO.BIN");
  // With no password, the line is the table alone: 224 bytes for codes 32..255, then CR LF, 226
  // bytes in all.
  ASSERT_EQ(file.size(), 226u);
  EXPECT_EQ(file.substr(224), "\r\n");
  EXPECT_TRUE(IsSubstitutionTable(file.substr(0, 224)));
  EXPECT_EQ(static_cast<uint8_t>(file[223]), 255);  // position 255 is never swapped
  EXPECT_EQ(testing::ModeOf(dir / "VELMO.BIN"), 0600u);
  Result<std::string> read = ReadPasswordFile(velmo::testing::TestFiles(), dir.path());
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, "");
}

TEST(PasswordFile, AThreeCharacterPasswordCodesItsCharactersInReverse) {
  TempDirectory dir;
  const std::string password = "K\x94r";  // K, ö, r in code page 850
  ASSERT_TRUE(WritePasswordFile(velmo::testing::TestFiles(), dir.path(), password).ok());
  std::string file = ReadFileBytes(dir / "VELMO.BIN");
  // Three code bytes, the 224-byte table and CR LF make 229 bytes; the line without CR LF is the
  // first 227.
  ASSERT_EQ(file.size(), 229u);
  const std::string line = file.substr(0, 227);
  const std::string table = line.substr(3);
  ASSERT_TRUE(IsSubstitutionTable(table));
  // Byte 1 is the code of the last character: the table holds it there.
  for (int k = 0; k < 3; ++k) {
    // Each code byte, less 32, indexes the table: line[0] must find password[2] there and line[2]
    // must find password[0].
    uint8_t code = static_cast<uint8_t>(line[k]);
    ASSERT_GE(code, 32);
    EXPECT_EQ(table[code - 32], password[2 - k]) << "byte " << k;
  }
  Result<std::string> read = ReadPasswordFile(velmo::testing::TestFiles(), dir.path());
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, password);
}

TEST(PasswordFile, EveryStorablePasswordReadsBack) {
  std::string all;
  for (int c = 32; c <= 255; ++c) all.push_back(static_cast<char>(c));
  for (unsigned seed = 0; seed < 20; ++seed) {
    // Slices start at 0, 31, ..., 186, which gives seven passwords of 31 characters, the longest
    // storable length, for each seed; the last check covers a single character.
    for (size_t start = 0; start + 31 <= all.size(); start += 31) {
      std::string password = all.substr(start, 31);
      EXPECT_EQ(DecodePasswordLine(EncodePasswordLine(password, seed)), password) << seed;
    }
  }
  EXPECT_EQ(DecodePasswordLine(EncodePasswordLine("x", 1)), "x");
}

TEST(PasswordFile, PasswordsTheFileCannotKeepAreRefused) {
  TempDirectory dir;
  ASSERT_TRUE(WritePasswordFile(velmo::testing::TestFiles(), dir.path(), "alt").ok());
  const std::string before = ReadFileBytes(dir / "VELMO.BIN");
  // A 32-character password is one too long, since 31 is accepted below, and tab, CR and NUL are
  // all below 32; each is refused with EINVAL and VELMO.BIN keeps its bytes.
  for (const std::string& refused : {std::string(32, 'a'), std::string("tab\there"),
                                     std::string("cr\r"), std::string(1, '\0')}) {
    Status status = WritePasswordFile(velmo::testing::TestFiles(), dir.path(), refused);
    EXPECT_EQ(status.error(), EINVAL) << refused.size();
    EXPECT_FALSE(IsStorablePassword(refused));
  }
  EXPECT_TRUE(IsStorablePassword(std::string(31, '\xFF')));
  EXPECT_EQ(ReadFileBytes(dir / "VELMO.BIN"), before);
}

TEST(PasswordFile, ShortDamagedAndUnreadableFiles) {
  TempDirectory dir;
  struct Case {
    const char* name;
    std::string file;
    std::string password;
  } cases[] = {
      {"empty file", "", ""},
      {"short line", std::string(200, 'a') + "\r\n", ""},
      {"exactly the table", std::string(224, 'a') + "\r\n", ""},
      {"a code below 32 stands for itself", std::string(224, 'a').insert(0, 1, '\x05'), "\x05"},
  };
  // An empty file, a line too short for a table and a bare table all read as no password; a byte
  // below 32 ahead of the table is read as that character itself.
  for (const Case& c : cases) {
    WriteFileBytes(dir / "VELMO.BIN", c.file);
    Result<std::string> read = ReadPasswordFile(velmo::testing::TestFiles(), dir.path());
    ASSERT_TRUE(read.ok()) << c.name;
    EXPECT_EQ(*read, c.password) << c.name;
  }
  // A line longer than 255 bytes is cut: the table then starts 31 bytes in.
  std::string long_line = EncodePasswordLine(std::string(31, 'p'), 7) + "zzzz\r\n";
  WriteFileBytes(dir / "VELMO.BIN", long_line);
  EXPECT_EQ(*ReadPasswordFile(velmo::testing::TestFiles(), dir.path()), std::string(31, 'p'));

  // Only a missing file is an error: ENOENT, naming the full path of VELMO.BIN.
  RemoveFile(dir / "VELMO.BIN");
  Result<std::string> missing = ReadPasswordFile(velmo::testing::TestFiles(), dir.path());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.status().error(), ENOENT);
  EXPECT_EQ(missing.status().file_name(), dir / "VELMO.BIN");
}

TEST(PasswordFile, AFailedWriteLeavesTheOldPassword) {
  TempDirectory dir;
  ASSERT_TRUE(WritePasswordFile(velmo::testing::TestFiles(), dir.path(), "alt").ok());
  FaultInjectingFileSystem counting(velmo::testing::TestFiles());
  ASSERT_TRUE(WritePasswordFile(counting, dir.path(), "neu").ok());
  const int operations = counting.operation_count();
  // The counting run gives the number of file operations one write takes; failing each in turn,
  // with torn writes, must leave the whole old or the whole new password, and each round first
  // rewrites "alt" so that it starts from the same file.
  for (int failing = 1; failing <= operations; ++failing) {
    ASSERT_TRUE(WritePasswordFile(velmo::testing::TestFiles(), dir.path(), "alt").ok());
    FaultInjectingFileSystem faulty(velmo::testing::TestFiles());
    faulty.FailOperation(failing, EIO, false);
    faulty.SetTornWrites(true);
    EXPECT_FALSE(WritePasswordFile(faulty, dir.path(), "neu").ok()) << failing;
    std::string read = *ReadPasswordFile(velmo::testing::TestFiles(), dir.path());
    EXPECT_TRUE(read == "alt" || read == "neu") << failing << ": " << read;
  }
}

TEST(PasswordMatches, IgnoresTheCaseOfPlainLettersAndUmlautsOnly) {
  struct Case {
    const char* typed;
    const char* stored;
    bool matches;
  };
  const Case cases[] = {
      {"geheim", "geheim", true},
      {"GEHEIM", "geheim", true},
      {"gEhEiM", "GeHeIm", true},
      {"ÄÖÜ", "äöü", true},
      {"äöü", "ÄÖÜ", true},
      {"ß", "ß", true},
      {"CAFÉ", "café", false},  // é and É are different letters to the gate
      {"ÅSE", "åse", false},
      {"geheim ", "geheim", false},
      {"", "", true},
      {"", "x", false},
  };
  for (const Case& c : cases) {
    // Only ASCII letters and ä, ö, ü fold case; é, å, ß and trailing spaces must match as stored,
    // and an empty typed password matches only an empty stored one.
    EXPECT_EQ(PasswordMatches(tk::Cp(c.typed), tk::Cp(c.stored)), c.matches)
        << "typed " << c.typed << ", stored " << c.stored;
  }
}

}  // namespace
}  // namespace velmo::store
