#include "cli/json_reader.h"

#include <cstring>

#include "cli/output_file.h"
#include "codepage/codepage.h"

namespace velmo::cli {
namespace {
constexpr size_t kBufferSize = 64 * 1024;
}  // namespace

JsonReader::JsonReader(store::FileSystem& files, store::FileHandle file, std::string name)
    : files_(files), file_(file), name_(std::move(name)), buffer_(kBufferSize) {}

bool JsonReader::Fail(const std::string& what) {
  if (error_.empty()) error_ = name_ + ", Zeile " + std::to_string(line_) + ": " + what;
  return false;
}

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
  return filled_ > 0;
}

int JsonReader::Peek() {
  if (at_ >= filled_ && !Fill()) return -1;
  return buffer_[at_];
}

int JsonReader::Get() {
  const int ch = Peek();
  if (ch >= 0) ++at_;
  if (ch == '\n') ++line_;
  return ch;
}

void JsonReader::Seek(uint64_t offset, uint64_t line) {
  line_ = line;
  base_ = offset;
  at_ = 0;
  filled_ = 0;
  end_ = false;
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

bool JsonReader::BeginObject() {
  if (!Expect('{')) return false;
  first_.push_back(true);
  return true;
}

bool JsonReader::BeginArray() {
  if (!Expect('[')) return false;
  first_.push_back(true);
  return true;
}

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
    if (ch < 0x20) return Fail("ein Steuerzeichen in einer Zeichenkette");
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

bool JsonReader::ReadInteger(long& out) {
  SkipBlanks();
  std::string text;
  for (int ch = Peek(); ch == '-' || ch == '+' || ch == '.' || ch == 'e' || ch == 'E' ||
                        (ch >= '0' && ch <= '9');
       ch = Peek()) {
    text += static_cast<char>(Get());
    if (text.size() > 24) return Fail("eine zu lange Zahl");
  }
  size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() <= digits) return Fail("eine Zahl erwartet");
  for (size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return Fail("eine ganze Zahl erwartet, nicht " + text);
  }
  if (text.size() - digits > 1 && text[digits] == '0') return Fail("eine Zahl mit führender Null");
  if (text.size() - digits > 9) return Fail("die Zahl " + text + " ist zu groß");
  out = std::stol(text);
  return true;
}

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
  long number = 0;
  switch (Next()) {
    case Kind::kObject:
      if (!BeginObject()) return false;
      while (NextKey(ignored)) {
        if (!SkipValue()) return false;
      }
      return !failed();
    case Kind::kArray:
      if (!BeginArray()) return false;
      while (NextElement()) {
        if (!SkipValue()) return false;
      }
      return !failed();
    case Kind::kString: return ReadString(ignored, 0);
    case Kind::kNumber: {
      // Any JSON number, not only integers.
      SkipBlanks();
      int count = 0;
      for (int ch = Peek(); ch == '-' || ch == '+' || ch == '.' || ch == 'e' || ch == 'E' ||
                            (ch >= '0' && ch <= '9');
           ch = Peek()) {
        Get();
        ++count;
      }
      (void)number;
      return count > 0 || Fail("eine Zahl erwartet");
    }
    case Kind::kLiteral: return ReadLiteral(ignored);
    case Kind::kEnd: return Fail("die Datei endet mitten im JSON");
    case Kind::kBad: break;
  }
  return Fail("kein gültiges JSON");
}

bool JsonReader::AtEnd() {
  SkipBlanks();
  if (failed()) return false;
  if (Peek() >= 0) return Fail("nach dem JSON steht noch etwas");
  return !failed();
}

}  // namespace velmo::cli
