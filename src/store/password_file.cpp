/*
 * Keeps a password as a shuffled substitution line, reads it back, and compares passwords after
 * national upper-casing. Encoding shuffles a permutation of the codes 32..255, writes the reversed
 * password as positions in it, then appends the table; decoding walks the codes back to front and
 * looks each one up in the trailing table. WritePasswordFile checks that the password can be kept
 * before encoding it with a fresh random seed.
 */
#include "store/password_file.h"

#include <array>
#include <cerrno>
#include <random>

#include "codepage/national_upper_case.h"
#include "store/text_lines.h"

namespace velmo::store {

namespace {

constexpr int kFirstCode = 32;
constexpr int kLastCode = 255;

}  // namespace

bool IsStorablePassword(std::string_view password) {
  if (password.size() > kMaxPasswordLength) return false;
  for (char c : password) {
    if (static_cast<uint8_t>(c) < kFirstCode) return false;
  }
  return true;
}

std::string EncodePasswordLine(std::string_view password, unsigned seed) {
  // table[j - 32] is the byte stored at position j.
  std::array<uint8_t, kSubstitutionTableSize> table;
  // The table starts as the identity and is then shuffled by 255 random swaps; a swap that draws
  // the same position twice changes nothing.
  for (int j = kFirstCode; j <= kLastCode; ++j) table[j - kFirstCode] = static_cast<uint8_t>(j);
  std::mt19937 random(seed);
  // Position 255 is never drawn and keeps the value 255.
  std::uniform_int_distribution<int> position(kFirstCode, kLastCode - 1);
  for (int swap = 0; swap < 255; ++swap) {
    int a = position(random);
    int b = position(random);
    std::swap(table[a - kFirstCode], table[b - kFirstCode]);
  }
  std::array<uint8_t, 256> code_of{};
  // code_of inverts the table: code_of[c] is the position holding byte c. Bytes below 32 are at no
  // position and keep code 0.
  for (int j = kFirstCode; j <= kLastCode; ++j)
    code_of[table[j - kFirstCode]] = static_cast<uint8_t>(j);

  std::string line;
  // The password is written back to front: for "AB" the line begins with the code of 'B', then the
  // code of 'A'.
  for (auto c = password.rbegin(); c != password.rend(); ++c) {
    line.push_back(static_cast<char>(code_of[static_cast<uint8_t>(*c)]));
  }
  line.append(table.begin(), table.end());
  return line;
}

std::string DecodePasswordLine(std::string_view line) {
  if (line.size() <= kSubstitutionTableSize) return {};
  const size_t length = line.size() - kSubstitutionTableSize;
  std::string_view table = line.substr(length);
  std::string password;
  // k counts back from the last code, which undoes the reversal: with two codes, k = 1 reads
  // line[1], the code of the first character.
  for (size_t k = 1; k <= length; ++k) {
    auto code = static_cast<uint8_t>(line[length - k]);
    // A damaged code outside the table stands for itself.
    password.push_back(code >= kFirstCode ? table[code - kFirstCode] : static_cast<char>(code));
  }
  return password;
}

Status WritePasswordFile(FileSystem& files, const std::string& journal_dir,
                         std::string_view password) {
  const std::string name = journal_dir + kPasswordFileName;
  if (!IsStorablePassword(password)) return Status::Error("write", name, EINVAL);
  std::random_device source;
  std::string content = EncodePasswordLine(password, source()) + "\r\n";
  return ReplaceFileContents(files, name, content);
}

Result<std::string> ReadPasswordFile(FileSystem& files, const std::string& journal_dir) {
  Result<std::string> content = ReadWholeFile(files, journal_dir + kPasswordFileName);
  if (!content.ok()) return content.status();
  std::vector<std::string> lines = SplitTextLines(*content);
  // An empty file yields the empty password; only the first line is read.
  if (lines.empty()) return std::string();
  return DecodePasswordLine(lines.front());
}

std::string PasswordFolded(std::string_view password) { return NationalUpperCase(password); }

bool PasswordMatches(std::string_view typed, std::string_view stored) {
  return PasswordFolded(typed) == PasswordFolded(stored);
}

}  // namespace velmo::store
