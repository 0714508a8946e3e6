/*
 * Compiles help source text into topics, contexts and a help file image in one pass over the
 * lines. CompileHelpSource creates a HelpCompiler, whose run splits the source into lines and
 * passes each one to handleLine. handleLine sends .topic lines to startTopic and other lines of
 * the open topic to bodyLine, and finishTopic trims a topic when it ends. Cross-reference targets
 * stay as names in pending_ until resolveReferences turns them into topic numbers after the last
 * line, so a reference may name a topic defined later. Every problem is added to result_.errors,
 * and the image is encoded only when there are none.
 */
#include "toolkit/help/help_source.h"

#include <cstdio>
#include <map>

#include "codepage/codepage.h"

namespace tk {
namespace {

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsName(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Accepts decimal digits, or hex digits after 0x or 0X, and fails as soon as the value passes
// 0xFFFF, so value * base never overflows 32 bits. The text "0x" alone is too short to switch to
// hex, so it stays decimal and fails at the x. "0x1G" fails at G, and "65536" fails on its last
// digit.
bool ParseContext(std::string_view text, uint32_t& value) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    value = value * base + digit;
    if (value > 0xFFFF) return false;
  }
  return true;
}

// A cross-reference whose target is still a name. It records which topic and which of its
// references to patch, and the source line for an error message.
struct PendingReference {
  size_t topic;
  size_t reference;  // index in the topic's references
  std::string target;
  size_t source_line;
};

// Kept for the "has no text" error that is raised when the topic ends.
struct TopicInProgress {
  std::string name;
  size_t source_line = 0;
};

class HelpCompiler {
 public:
  explicit HelpCompiler(std::string_view file_name) : file_name_(file_name) {}

  HelpCompilation run(std::string_view source) {
    // Some editors begin a UTF-8 file with a byte order mark.
    if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
    size_t number = 0;
    while (!source.empty()) {
      size_t end = source.find('\n');
      std::string_view line = source.substr(0, end);
      // When no newline remains, the rest of the source is the last line. A final line without a
      // newline is still handled, and a source that ends in a newline gets no extra empty line.
      source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
      ++number;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      handleLine(line, number);
    }
    // The last topic is closed only here, and then references are resolved against all names.
    // number now holds the last line's number (0 for an empty source) and labels the whole-file
    // errors.
    finishTopic();
    resolveReferences();
    if (result_.topics.size() > kHelpFileMaxTopics) error(number, "too many topics");
    // This is reported only when nothing else went wrong, so a source whose lines all failed does
    // not also get this message.
    if (result_.topics.empty() && result_.errors.empty()) error(number, "no topic in the file");
    if (result_.ok()) result_.image = EncodeHelpFile(result_.topics, result_.contexts);
    return std::move(result_);
  }

 private:
  void error(size_t line, const std::string& message) {
    result_.errors.push_back(std::string(file_name_) + ":" + std::to_string(line) + ": " + message);
  }

  void handleLine(std::string_view line, size_t number) {
    if (!line.empty() && line[0] == '#') return;
    // .topic must be followed by a blank or the end of the line, so ".topics" falls through to the
    // unknown-directive check.
    if (line.substr(0, 6) == ".topic" && (line.size() == 6 || line[6] == ' ' || line[6] == '\t')) {
      startTopic(Trim(line.substr(6)), number);
      return;
    }
    // A dot, then lowercase letters, then a blank or the end of the line counts as a directive.
    // Any other line that starts with a dot, such as ".5" or ".Note", is body text.
    if (line.size() >= 2 && line[0] == '.' && line[1] >= 'a' && line[1] <= 'z') {
      size_t word = 1;
      while (word < line.size() && line[word] >= 'a' && line[word] <= 'z') ++word;
      if (word == line.size() || line[word] == ' ' || line[word] == '\t') {
        error(number, "unknown directive \"" + std::string(line.substr(0, word)) + "\"");
        return;
      }
    }
    // Blank lines outside a topic are allowed, so blank lines may come before the first .topic.
    if (!in_topic_) {
      if (!Trim(line).empty()) error(number, "text outside a topic");
      return;
    }
    bodyLine(line, number);
  }

  void startTopic(std::string_view rest, size_t number) {
    finishTopic();
    size_t split = rest.find_first_of(" \t");
    std::string_view name = rest.substr(0, split);
    std::string_view contexts = split == std::string_view::npos ? std::string_view{}
                                                                : Trim(rest.substr(split));
    // The topic is taken even when its line is wrong, so that its body and
    // the references to it give no follow-up errors.
    in_topic_ = true;
    current_ = TopicInProgress{std::string(name), number};
    result_.topics.emplace_back();
    result_.topic_names.emplace_back(name);
    size_t topic = result_.topics.size() - 1;
    // On a duplicate name, names_ keeps the first definition, so references to that name go to the
    // first topic.
    if (!IsName(name)) {
      error(number, "topic name \"" + std::string(name) + "\" is not made of A-Z, a-z, 0-9 and _");
    } else if (auto [it, added] = names_.emplace(std::string(name), std::make_pair(topic, number));
               !added) {
      error(number, "topic " + std::string(name) + " is already defined in line " +
                        std::to_string(it->second.second));
    }
    if (contexts.empty()) {
      error(number, "topic " + std::string(name) + " has no context number");
      return;
    }
    // Each comma-separated piece is checked on its own: "24,,25" reports one empty bad context and
    // still records 24 and 25. context_lines_ makes contexts unique across the whole source, not
    // just within one topic.
    while (true) {
      size_t comma = contexts.find(',');
      std::string_view text = Trim(contexts.substr(0, comma));
      uint32_t value = 0;
      if (!ParseContext(text, value)) {
        error(number, "bad context number \"" + std::string(text) + "\" (decimal or 0x hex, at most 0xFFFF)");
      } else if (auto [it, added] = context_lines_.emplace(value, number); !added) {
        error(number, "context " + std::to_string(value) + " is already given in line " +
                          std::to_string(it->second));
      } else {
        result_.contexts.push_back({value, static_cast<uint32_t>(topic)});
      }
      if (comma == std::string_view::npos) break;
      contexts.remove_prefix(comma + 1);
    }
  }

  void finishTopic() {
    if (!in_topic_) return;
    HelpTopic& topic = result_.topics.back();
    // Trimming stops at a blank-looking line that holds the last reference, because its shown text
    // may be spaces and its line index must stay valid. References are in reading order, so the
    // last one sits on the highest line.
    while (!topic.lines.empty() && Trim(topic.lines.back()).empty() && !lastLineHasReference(topic)) {
      topic.lines.pop_back();
    }
    if (topic.lines.empty()) error(current_.source_line, "topic " + current_.name + " has no text");
    in_topic_ = false;
  }

  static bool lastLineHasReference(const HelpTopic& topic) {
    return !topic.references.empty() && size_t{topic.references.back().line} + 1 == topic.lines.size();
  }

  // Appends one source character in CP850; false when there is none.
  bool appendCharacter(std::string& out, char32_t character, size_t number) {
    if (character == '\t') {
      // A tab expands in output bytes to the next multiple of 8. With 3 bytes already in the line,
      // 5 spaces are added.
      out.append(8 - out.size() % 8, ' ');
      return true;
    }
    uint8_t byte = 0;
    // Control characters and characters with no CP850 byte are refused, and the caller then drops
    // the whole line.
    if (character < 0x20 || character == 0x7F || !Cp850FromUnicode(character, byte)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
      error(number, std::string("character ") + code + " cannot be shown (not in code page 850)");
      return false;
    }
    out.push_back(static_cast<char>(byte));
    return true;
  }

  bool appendText(std::string& out, std::string_view utf8, size_t number) {
    size_t pos = 0;
    while (pos < utf8.size()) {
      if (!appendCharacter(out, DecodeUtf8(utf8, pos), number)) return false;
    }
    return true;
  }

  void bodyLine(std::string_view line, size_t number) {
    HelpTopic& topic = result_.topics.back();
    std::string out;
    std::vector<std::pair<HelpCrossReference, std::string>> references;
    size_t pos = 0;
    while (pos < line.size()) {
      char c = line[pos];
      if (c == '{' || c == '}') {
        // A doubled brace is a literal brace. A single { starts a reference, and a single } is an
        // error.
        if (pos + 1 < line.size() && line[pos + 1] == c) {
          out.push_back(c);
          pos += 2;
          continue;
        }
        if (c == '}') {
          error(number, "a single } (write }} for a brace)");
          return;
        }
        // The first } after the { closes the reference, and the last colon inside it splits it.
        // The shown text may therefore contain colons: "{a:b:Name}" shows "a:b".
        size_t close = line.find('}', pos + 1);
        if (close == std::string_view::npos) {
          error(number, "cross-reference without closing }");
          return;
        }
        std::string_view inside = line.substr(pos + 1, close - pos - 1);
        size_t colon = inside.rfind(':');
        if (colon == std::string_view::npos) {
          error(number, "cross-reference without :NAME");
          return;
        }
        std::string_view shown = inside.substr(0, colon);
        std::string_view target = inside.substr(colon + 1);
        if (shown.empty() || shown.find('{') != std::string_view::npos) {
          error(number, "cross-reference needs a shown text without braces");
          return;
        }
        if (!IsName(target)) {
          error(number, "cross-reference target \"" + std::string(target) + "\" is not a topic name");
          return;
        }
        HelpCrossReference reference;
        // Column and length are byte counts in the CP850 output, measured before and after the
        // shown text is added. A tab inside the shown text counts as its expanded spaces.
        reference.line = static_cast<uint16_t>(topic.lines.size());
        reference.column = static_cast<uint16_t>(out.size());
        if (!appendText(out, shown, number)) return;
        reference.length = static_cast<uint16_t>(out.size() - reference.column);
        references.emplace_back(reference, std::string(target));
        pos = close + 1;
        continue;
      }
      if (!appendCharacter(out, DecodeUtf8(line, pos), number)) return;
    }
    // The width is checked after conversion and tab expansion. A line that is too wide is not
    // added, and neither are its references.
    if (out.size() > static_cast<size_t>(kHelpLineColumns)) {
      error(number, "line is " + std::to_string(out.size()) + " columns wide, at most " +
                        std::to_string(kHelpLineColumns));
      return;
    }
    // Blank lines before the heading are dropped.
    if (topic.lines.empty() && Trim(out).empty()) return;
    topic.lines.push_back(std::move(out));
    for (auto& [reference, target] : references) {
      // References are queued only once their line is accepted. Their target stays 0 until
      // resolveReferences patches it.
      pending_.push_back({result_.topics.size() - 1, topic.references.size(), std::move(target), number});
      topic.references.push_back(reference);
    }
  }

  // An unknown name is reported at the source line of the reference, not at the line of any topic.
  void resolveReferences() {
    for (const PendingReference& pending : pending_) {
      auto it = names_.find(pending.target);
      if (it == names_.end()) {
        error(pending.source_line, "cross-reference to unknown topic " + pending.target);
        continue;
      }
      result_.topics[pending.topic].references[pending.reference].target =
          static_cast<uint16_t>(it->second.first);
    }
  }

  std::string_view file_name_;
  HelpCompilation result_;
  bool in_topic_ = false;
  TopicInProgress current_;
  // Topic name to its topic number and defining source line. It serves both for resolving
  // references and for duplicate-name messages.
  std::map<std::string, std::pair<size_t, size_t>> names_;  // topic number, line
  // Context number to the source line that first gave it.
  std::map<uint32_t, size_t> context_lines_;
  std::vector<PendingReference> pending_;
};

}  // namespace

HelpCompilation CompileHelpSource(std::string_view source, std::string_view file_name) {
  return HelpCompiler(file_name).run(source);
}

}  // namespace tk
