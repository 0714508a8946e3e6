/*
 * A streaming JSON reader over a store file. It reads 64 KiB at a time through FileSystem::ReadAt
 * at an absolute offset and counts lines for its messages. A caller walks a document by opening an
 * object or array with BeginObject or BeginArray, then calling NextKey or NextElement until it
 * returns false; at the closing bracket that call also pops the nesting stack in first_. Only the
 * first fault is kept in error_, and Fill reads no more after it. Seek and Reset let a pass start
 * again at a remembered offset and line.
 */
#include "cli/json_reader.h"

#include <cstdio>
#include <cstring>

#include "cli/output_file.h"
#include "codepage/codepage.h"

namespace velmo::cli {
namespace {
// The chunk read from the file at one time; base_ holds the file offset of its first byte.
constexpr size_t kBufferSize = 64 * 1024;
}  // namespace

JsonReader::JsonReader(store::FileSystem& files, store::FileHandle file, std::string name)
    : files_(files), file_(file), name_(std::move(name)), buffer_(kBufferSize) {}

// Keeps only the first fault, with the line where it was seen, and always returns false so callers
// can write `return Fail(...)`.
bool JsonReader::Fail(const std::string& what) {
  if (error_.empty()) error_ = name_ + ", Zeile " + std::to_string(line_) + ": " + what;
  return false;
}

// Peek calls this only when the buffer is used up, so base_ moves past the bytes already read. At
// end of file end_ is set, so later calls return false without reading again. A read fault sets
// error_ with the file layer's text and no line.
bool JsonReader::Fill() {
  if (end_ || !error_.empty()) return false;
  base_ += at_;
  at_ = 0;
  store::Result<size_t> got = files_.ReadAt(file_, base_, buffer_.data(), buffer_.size());
  if (!got.ok()) {
    error_ = FailureText(got.status());
    filled_ = 0;
    return false;
  }
  filled_ = *got;
  if (filled_ == 0) end_ = true;
  // A byte order mark at the file's start is no part of the JSON.
  if (base_ == 0 && filled_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) at_ = 3;
  // A file holding only the 3-byte mark gives at_ == filled_, which reads as end.
  return at_ < filled_;
}

// -1 both at end and after a read fault; Next tells them apart with failed().
int JsonReader::Peek() {
  if (at_ >= filled_ && !Fill()) return -1;
  return buffer_[at_];
}

int JsonReader::Get() {
  const int ch = Peek();
  if (ch >= 0) ++at_;
  // Lines are counted on LF only, so CR LF files still count once per line.
  if (ch == '\n') ++line_;
  return ch;
}

// `line` comes from the caller because the bytes skipped over are never counted.
void JsonReader::Seek(uint64_t offset, uint64_t line) {
  line_ = line;
  end_ = false;
  // Within the buffer (the entries of one day stand close together) the
  // bytes are read already; the start is read afresh for its byte order mark.
  if (offset > 0 && offset >= base_ && offset < base_ + filled_) {
    at_ = static_cast<size_t>(offset - base_);
    return;
  }
  base_ = offset;
  at_ = 0;
  filled_ = 0;
  end_ = false;
}

// Also clears the nesting stack and the fault, so a new pass can begin after a failed one.
void JsonReader::Reset() {
  Seek(0, 1);
  first_.clear();
  error_.clear();
}

void JsonReader::SkipBlanks() {
  for (int ch = Peek(); ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; ch = Peek()) Get();
}

bool JsonReader::Expect(char ch) {
  SkipBlanks();
  if (Peek() != static_cast<unsigned char>(ch)) {
    return Fail(std::string("„") + ch + "“ erwartet");
  }
  Get();
  return true;
}

// Looks only at the first byte and consumes nothing; the matching Begin or Read call takes the
// value.
JsonReader::Kind JsonReader::Next() {
  SkipBlanks();
  if (failed()) return Kind::kBad;
  const int ch = Peek();
  if (ch < 0) return failed() ? Kind::kBad : Kind::kEnd;
  if (ch == '{') return Kind::kObject;
  if (ch == '[') return Kind::kArray;
  if (ch == '"') return Kind::kString;
  if (ch == '-' || (ch >= '0' && ch <= '9')) return Kind::kNumber;
  if (ch == 't' || ch == 'f' || ch == 'n') return Kind::kLiteral;
  return Kind::kBad;
}

// first_ holds one flag for each open container, true until its first member. This is why a comma
// is required before every member but the first. The depth cap also bounds SkipValue's recursion.
bool JsonReader::Open() {
  if (first_.size() >= kMaxDepth) {
    return Fail("mehr als " + std::to_string(kMaxDepth) +
                " Objekte und Listen ineinander geschachtelt");
  }
  first_.push_back(true);
  return true;
}

bool JsonReader::BeginObject() { return Expect('{') && Open(); }

bool JsonReader::BeginArray() { return Expect('[') && Open(); }

// False both at the closing brace and on a fault; callers tell the two apart with failed(). For
// {"a":1,"b":2}, the first call reads a and the colon, and the second needs the comma. After a
// comma a '}' fails the name check, so a trailing comma is refused. Keys are cut to 256 bytes
// without notice.
bool JsonReader::NextKey(std::string& key) {
  SkipBlanks();
  if (failed() || first_.empty()) return false;
  if (Peek() == '}') {
    Get();
    first_.pop_back();
    return false;
  }
  if (!first_.back() && !Expect(',')) return false;
  first_.back() = false;
  SkipBlanks();
  if (Peek() != '"') return Fail("ein Name in Anführungszeichen erwartet");
  return ReadString(key, 256) && Expect(':');
}

bool JsonReader::NextElement() {
  SkipBlanks();
  if (failed() || first_.empty()) return false;
  if (Peek() == ']') {
    Get();
    first_.pop_back();
    return false;
  }
  if (!first_.back() && !Expect(',')) return false;
  first_.back() = false;
  return true;
}

// Exactly four hex digits. The -1 from Get at end maps to no digit, so a cut-off escape fails.
bool JsonReader::ReadHex(uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    const int ch = Get();
    int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                         : -1;
    if (digit < 0) return Fail("ungültige \\u-Folge");
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return true;
}

// A lead byte from 0x80 to 0xC1 or from 0xF5 upward gets more == 0 and is refused. E0 80 80
// (overlong) fails because the second byte must be at least A0. ED A0 80 (a surrogate) fails
// because it may be at most 9F. A bad continuation byte is left unread, and the message names the
// lead byte.
bool JsonReader::ReadUtf8Tail(int lead, std::string_view& bytes, char (&buffer)[4]) {
  // The well-formed sequences of Unicode's table 3-7: no overlong forms, no
  // surrogates, nothing beyond U+10FFFF.
  int more = 0;
  int low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  auto bad = [&](int byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return Fail(std::string("das Byte ") + text + " ist kein gültiges UTF-8");
  };
  if (more == 0) return bad(lead);
  buffer[0] = static_cast<char>(lead);
  for (int i = 1; i <= more; ++i) {
    const int next = Peek();
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return bad(lead);
    buffer[i] = static_cast<char>(Get());
  }
  bytes = std::string_view(buffer, static_cast<size_t>(more + 1));
  return true;
}

// Each character is kept whole or not at all, so a cut never splits a UTF-8 sequence. The rest is
// still read up to the closing quote, so the reader stays in step with the file. `longer` is set
// when anything was dropped. With keep 0 the string is only passed over.
bool JsonReader::ReadString(std::string& out, size_t keep, bool* longer) {
  out.clear();
  if (longer) *longer = false;
  if (!Expect('"')) return false;
  auto put = [&](std::string_view bytes) {
    if (out.size() + bytes.size() <= keep) {
      out.append(bytes);
    } else if (longer) {
      *longer = true;
    }
  };
  for (;;) {
    const int ch = Get();
    if (ch < 0) return Fail("die Zeichenkette endet nicht");
    if (ch == '"') return true;
    // JSON wants raw control bytes escaped, so a literal tab or line end inside a string is
    // refused.
    if (ch < 0x20) return Fail("ein Steuerzeichen in einer Zeichenkette");
    if (ch >= 0x80) {
      char buffer[4];
      std::string_view bytes;
      if (!ReadUtf8Tail(ch, bytes, buffer)) return false;
      put(bytes);
      continue;
    }
    if (ch != '\\') {
      const char byte = static_cast<char>(ch);
      put(std::string_view(&byte, 1));
      continue;
    }
    const int escaped = Get();
    switch (escaped) {
      case '"': put("\""); break;
      case '\\': put("\\"); break;
      case '/': put("/"); break;
      case 'b': put("\b"); break;
      case 'f': put("\f"); break;
      case 'n': put("\n"); break;
      case 'r': put("\r"); break;
      case 't': put("\t"); break;
      case 'u': {
        uint32_t code = 0;
        if (!ReadHex(code)) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
          uint32_t low = 0;
          if (Get() != '\\' || Get() != 'u' || !ReadHex(low) || low < 0xDC00 || low > 0xDFFF) {
            return Fail("ein halbes Ersatzzeichenpaar (\\u)");
          }
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
          return Fail("ein halbes Ersatzzeichenpaar (\\u)");
        }
        std::string utf8;
        tk::AppendUtf8(utf8, static_cast<char32_t>(code));
        put(utf8);
        break;
      }
      default: return Fail("ungültiges Zeichen nach \\");
    }
  }
}

// Follows the JSON number grammar. It keeps at most the first 40 characters, both for the message
// and for `text`; a null `text` only passes the number over.
bool JsonReader::ScanNumber(std::string* text) {
  SkipBlanks();
  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  std::string seen;
  auto digit = [&] { return Peek() >= '0' && Peek() <= '9'; };
  auto take = [&] {
    const char ch = static_cast<char>(Get());
    if (seen.size() < 40) seen += ch;
  };
  auto digits = [&] {
    if (!digit()) return false;
    while (digit()) take();
    return true;
  };
  bool good = true;
  if (Peek() == '-') take();
  if (Peek() == '0') {
    take();
  } else {
    good = digits();
  }
  if (good && Peek() == '.') {
    take();
    good = digits();
  }
  if (good && (Peek() == 'e' || Peek() == 'E')) {
    take();
    if (Peek() == '+' || Peek() == '-') take();
    good = digits();
  }
  // What follows a number cannot go on with it ("01", "1.2.3", "1-").
  const int next = Peek();
  if (good && (next == '.' || next == '-' || next == '+' || next == 'e' || next == 'E' ||
               (next >= '0' && next <= '9'))) {
    good = false;
  }
  if (!good) {
    while (seen.size() < 40 && (Peek() == '-' || Peek() == '+' || Peek() == '.' ||
                                Peek() == 'e' || Peek() == 'E' || digit())) {
      take();
    }
    return Fail(seen.empty() ? std::string("eine Zahl erwartet")
                             : "„" + seen + "“ ist keine gültige Zahl");
  }
  if (text) *text = seen;
  return true;
}

// Accepts integers only, so 1e3 and 2.0 are refused. At most 9 digits keeps the value within a
// 32-bit long (999999999). ScanNumber's success ensures the text is not empty.
bool JsonReader::ReadInteger(long& out) {
  std::string text;
  if (!ScanNumber(&text)) return false;
  const size_t digits = text[0] == '-' ? 1 : 0;
  for (size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return Fail("eine ganze Zahl erwartet, nicht " + text);
  }
  if (text.size() - digits > 9) return Fail("die Zahl " + text + " ist zu groß");
  out = std::stol(text);
  return true;
}

// At most 6 lowercase letters are read, so "nullx" and "trueee" are refused while "null," stops
// before the comma.
bool JsonReader::ReadLiteral(std::string& word) {
  SkipBlanks();
  word.clear();
  while (Peek() >= 'a' && Peek() <= 'z' && word.size() < 6) word += static_cast<char>(Get());
  if (word != "true" && word != "false" && word != "null") {
    return Fail("true, false oder null erwartet");
  }
  return true;
}

bool JsonReader::SkipValue() {
  std::string ignored;
  switch (Next()) {
    case Kind::kObject:
      if (!BeginObject()) return false;
      while (NextKey(ignored)) {
        if (!SkipValue()) return false;
      }
      // The loop ends on the closing brace and on a fault alike; failed() decides which.
      return !failed();
    case Kind::kArray:
      if (!BeginArray()) return false;
      while (NextElement()) {
        if (!SkipValue()) return false;
      }
      return !failed();
    case Kind::kString: return ReadString(ignored, 0);
    case Kind::kNumber: return ScanNumber(nullptr);  // any JSON number, not only integers
    case Kind::kLiteral: return ReadLiteral(ignored);
    case Kind::kEnd: return Fail("die Datei endet mitten im JSON");
    case Kind::kBad: break;
  }
  return Fail("kein gültiges JSON");
}

// Only blanks may follow the top-level value.
bool JsonReader::AtEnd() {
  SkipBlanks();
  if (failed()) return false;
  if (Peek() >= 0) return Fail("nach dem JSON steht noch etwas");
  return !failed();
}

}  // namespace velmo::cli
