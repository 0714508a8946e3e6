#include "toolkit/widgets/picture.h"

#include <utility>

#include "codepage/codepage.h"

namespace tk {

struct Picture::Node {
  enum class Kind { Character, Sequence, Choice, Optional, Repeat };
  Kind kind = Kind::Sequence;
  // Character: one of # ? & @ ! or 0 for a literal.
  char symbol = 0;
  unsigned char literal = 0;
  // Repeat: how many times, -1 for any number.
  int count = 0;
  // Sequence: its items. Choice and Optional: the alternatives (sequences).
  // Repeat: the repeated item.
  std::vector<std::unique_ptr<Node>> children;
};

namespace {

using Node = Picture::Node;
using Kind = Node::Kind;

std::unique_ptr<Node> MakeNode(Kind kind) {
  auto node = std::make_unique<Node>();
  node->kind = kind;
  return node;
}

// Recursive descent over the picture text; any malformation yields null.
class PictureParser {
 public:
  explicit PictureParser(std::string_view text) : text_(text) {}

  std::unique_ptr<Node> parseWhole() {
    auto root = parseAlternatives(Kind::Choice);
    if (!root || pos_ != text_.size()) return nullptr;
    return root;
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  // Alternatives up to a closing bracket or the end of the text; the caller
  // checks what stopped them.
  std::unique_ptr<Node> parseAlternatives(Kind kind) {
    auto node = MakeNode(kind);
    while (true) {
      auto sequence = parseSequence();
      if (!sequence) return nullptr;
      node->children.push_back(std::move(sequence));
      if (atEnd() || peek() != ',') break;
      ++pos_;
    }
    return node;
  }

  std::unique_ptr<Node> parseSequence() {
    auto node = MakeNode(Kind::Sequence);
    while (!atEnd() && peek() != ',' && peek() != ']' && peek() != '}') {
      auto term = parseTerm();
      if (!term) return nullptr;
      node->children.push_back(std::move(term));
    }
    return node;
  }

  std::unique_ptr<Node> parseTerm() {
    char c = peek();
    ++pos_;
    switch (c) {
      case '*': {
        int count = -1;
        if (!atEnd() && peek() >= '0' && peek() <= '9') {
          count = 0;
          while (!atEnd() && peek() >= '0' && peek() <= '9') {
            count = count * 10 + (peek() - '0');
            if (count > 255) return nullptr;  // no field is that long
            ++pos_;
          }
        }
        if (atEnd() || peek() == ',' || peek() == ']' || peek() == '}') return nullptr;
        auto item = parseTerm();
        if (!item) return nullptr;
        auto node = MakeNode(Kind::Repeat);
        node->count = count;
        node->children.push_back(std::move(item));
        return node;
      }
      case '[':
      case '{': {
        char closer = c == '[' ? ']' : '}';
        auto node = parseAlternatives(c == '[' ? Kind::Optional : Kind::Choice);
        if (!node || atEnd() || peek() != closer) return nullptr;
        ++pos_;
        return node;
      }
      case ';': {
        if (atEnd()) return nullptr;
        auto node = MakeNode(Kind::Character);
        node->literal = static_cast<unsigned char>(peek());
        ++pos_;
        return node;
      }
      case '#':
      case '?':
      case '&':
      case '@':
      case '!': {
        auto node = MakeNode(Kind::Character);
        node->symbol = c;
        return node;
      }
      default: {
        auto node = MakeNode(Kind::Character);
        node->literal = static_cast<unsigned char>(c);
        return node;
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
};

bool CanBeEmpty(const Node& node) {
  switch (node.kind) {
    case Kind::Character:
      return false;
    case Kind::Sequence:
      for (const auto& child : node.children) {
        if (!CanBeEmpty(*child)) return false;
      }
      return true;
    case Kind::Choice:
      for (const auto& child : node.children) {
        if (CanBeEmpty(*child)) return true;
      }
      return false;
    case Kind::Optional:
      return true;
    case Kind::Repeat:
      return node.count <= 0 || CanBeEmpty(*node.children[0]);
  }
  return false;
}

// What must come next after a node, for automatic filling.
struct Forced {
  enum class What { Literal, Nothing, Open } what = What::Open;
  unsigned char literal = 0;
};

Forced ForcedStart(const Node& node) {
  switch (node.kind) {
    case Kind::Character:
      if (node.symbol == 0) return {Forced::What::Literal, node.literal};
      return {Forced::What::Open, 0};
    case Kind::Sequence:
      for (const auto& child : node.children) {
        Forced forced = ForcedStart(*child);
        if (forced.what != Forced::What::Nothing) return forced;
      }
      return {Forced::What::Nothing, 0};
    case Kind::Choice:
      if (node.children.size() == 1) return ForcedStart(*node.children[0]);
      return {Forced::What::Open, 0};
    case Kind::Optional:
      return {Forced::What::Open, 0};
    case Kind::Repeat:
      if (node.count == 0) return {Forced::What::Nothing, 0};
      if (node.count < 0) return {Forced::What::Open, 0};
      return ForcedStart(*node.children[0]);
  }
  return {Forced::What::Open, 0};
}

int Rank(PictureVerdict verdict) {
  switch (verdict) {
    case PictureVerdict::Complete:
      return 3;
    case PictureVerdict::Incomplete:
      return 2;
    default:
      return 1;
  }
}

// The matcher. A picture is parsed once into a tree (Node: a character
// class or literal, a sequence, a choice among alternatives, an optional
// part, a repetition); checking a text walks that tree against the text from
// its first byte.
//
// The pending work is a stack of items: the back is matched next. Matching
// pops an item and either consumes one byte of the text (a character node;
// the byte may be replaced: upper-cased, or the literal as the picture
// writes it) or pushes the node's parts (a sequence its items, last first;
// a counted repetition its item that many times). Where the picture allows
// more than one way on (the alternatives of a choice, taking or skipping an
// optional part, one more round of an open repetition), each way is run on
// its own copy of the stack and the text, and the best outcome wins:
// Complete before Incomplete before Error; the first Complete ends the
// search. An open repetition pushes a Progress marker behind each round, and
// a round that consumed nothing fails, so "*[#]" cannot loop for ever.
//
// When the text runs out the verdict is Complete if everything still on the
// stack may match nothing, else Incomplete (a beginning of a matching text).
// With automatic filling, a literal that must come next is appended first,
// as though typed ("##.##" turns "12" into "12."). A byte that nothing on
// the stack accepts, or text left over when the stack is empty, is an Error.
class PictureMatcher {
 public:
  explicit PictureMatcher(bool autoFill) : auto_fill_(autoFill) {}

  struct Item {
    enum class What { Match, RepeatAny, Progress } what = What::Match;
    const Node* node = nullptr;
    size_t from = 0;  // Progress: where the current repetition began
  };
  using Stack = std::vector<Item>;

  struct Outcome {
    PictureVerdict verdict;
    std::string text;
  };

  Outcome run(std::string text, size_t pos, Stack stack) const {
    while (true) {
      if (pos == text.size()) {
        if (auto_fill_) {
          Forced forced = ForcedNext(stack);
          if (forced.what == Forced::What::Literal) {
            text.push_back(static_cast<char>(forced.literal));
            continue;
          }
        }
        return {AllCanBeEmpty(stack, pos) ? PictureVerdict::Complete : PictureVerdict::Incomplete,
                std::move(text)};
      }
      if (stack.empty()) return {PictureVerdict::Error, std::move(text)};

      Item item = stack.back();
      stack.pop_back();
      if (item.what == Item::What::Progress) {
        // A repetition that consumed nothing would repeat for ever.
        if (pos == item.from) return {PictureVerdict::Error, std::move(text)};
        continue;
      }
      if (item.what == Item::What::RepeatAny) {
        Stack again = stack;
        again.push_back({Item::What::RepeatAny, item.node, 0});
        again.push_back({Item::What::Progress, nullptr, pos});
        again.push_back({Item::What::Match, item.node->children[0].get(), 0});
        Outcome more = run(text, pos, std::move(again));
        if (more.verdict == PictureVerdict::Complete) return more;
        return Better(std::move(more), run(std::move(text), pos, std::move(stack)));
      }

      const Node& node = *item.node;
      switch (node.kind) {
        case Kind::Character: {
          unsigned char typed = static_cast<unsigned char>(text[pos]);
          unsigned char accepted = 0;
          if (!Accept(node, typed, accepted)) return {PictureVerdict::Error, std::move(text)};
          text[pos] = static_cast<char>(accepted);
          ++pos;
          break;
        }
        case Kind::Sequence:
          for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
            stack.push_back({Item::What::Match, it->get(), 0});
          }
          break;
        case Kind::Repeat:
          if (node.count < 0) {
            stack.push_back({Item::What::RepeatAny, &node, 0});
          } else {
            for (int i = 0; i < node.count; ++i) {
              stack.push_back({Item::What::Match, node.children[0].get(), 0});
            }
          }
          break;
        case Kind::Choice:
        case Kind::Optional: {
          Outcome best{PictureVerdict::Error, text};
          for (const auto& alternative : node.children) {
            Stack branch = stack;
            branch.push_back({Item::What::Match, alternative.get(), 0});
            best = Better(std::move(best), run(text, pos, std::move(branch)));
            if (best.verdict == PictureVerdict::Complete) return best;
          }
          if (node.kind == Kind::Optional) {
            best = Better(std::move(best), run(std::move(text), pos, std::move(stack)));
          }
          return best;
        }
      }
    }
  }

 private:
  static Outcome Better(Outcome first, Outcome second) {
    return Rank(second.verdict) > Rank(first.verdict) ? std::move(second) : std::move(first);
  }

  static bool Accept(const Node& node, unsigned char typed, unsigned char& accepted) {
    switch (node.symbol) {
      case '#':
        accepted = typed;
        return typed >= '0' && typed <= '9';
      case '?':
        accepted = typed;
        return IsPictureLetter(typed);
      case '&':
        accepted = PictureUpperCase(typed);
        return IsPictureLetter(typed);
      case '@':
        accepted = typed;
        return true;
      case '!':
        accepted = PictureUpperCase(typed);
        return true;
      default:
        accepted = node.literal;
        return PictureUpperCase(typed) == PictureUpperCase(node.literal);
    }
  }

  static bool AllCanBeEmpty(const Stack& stack, size_t pos) {
    for (const Item& item : stack) {
      switch (item.what) {
        case Item::What::Match:
          if (!CanBeEmpty(*item.node)) return false;
          break;
        case Item::What::RepeatAny:
          break;
        case Item::What::Progress:
          if (pos == item.from) return false;
          break;
      }
    }
    return true;
  }

  static Forced ForcedNext(const Stack& stack) {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      if (it->what == Item::What::Progress) continue;
      if (it->what == Item::What::RepeatAny) return {Forced::What::Open, 0};
      Forced forced = ForcedStart(*it->node);
      if (forced.what != Forced::What::Nothing) return forced;
    }
    return {Forced::What::Open, 0};
  }

  bool auto_fill_;
};

}  // namespace

Picture::Picture(std::string_view picture) : source_(picture) {
  root_ = PictureParser(picture).parseWhole();
}

Picture::~Picture() = default;
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;

PictureVerdict Picture::check(std::string& text, bool autoFill) const {
  if (!root_) return PictureVerdict::Syntax;
  if (text.empty()) return PictureVerdict::Empty;
  PictureMatcher matcher(autoFill);
  PictureMatcher::Outcome outcome =
      matcher.run(text, 0, {{PictureMatcher::Item::What::Match, root_.get(), 0}});
  if (outcome.verdict != PictureVerdict::Error) text = std::move(outcome.text);
  return outcome.verdict;
}

bool Picture::isValidInput(std::string& text, bool noAutoFill) const {
  PictureVerdict verdict = check(text, !noAutoFill);
  return verdict != PictureVerdict::Error && verdict != PictureVerdict::Syntax;
}

bool Picture::isValid(const std::string& text) const {
  std::string copy = text;
  PictureVerdict verdict = check(copy, false);
  return verdict == PictureVerdict::Complete || verdict == PictureVerdict::Empty;
}

std::string Picture::mismatchMessage() const {
  return "Input does not conform to picture:\r " + source_;
}

bool IsPictureLetter(unsigned char byte) {
  if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) return true;
  if (byte < 0x80) return false;
  char32_t glyph = GlyphOf(byte);
  return (glyph >= 0xC0 && glyph <= 0xFF && glyph != 0xD7 && glyph != 0xF7) || glyph == 0x131;
}

unsigned char PictureUpperCase(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<unsigned char>(byte - 'a' + 'A');
  if (byte < 0x80) return byte;
  char32_t glyph = GlyphOf(byte);
  if (glyph >= 0xE0 && glyph <= 0xFE && glyph != 0xF7) {
    uint8_t upper = 0;
    if (Cp850FromUnicode(glyph - 0x20, upper)) return upper;
  }
  return byte;
}

}  // namespace tk
