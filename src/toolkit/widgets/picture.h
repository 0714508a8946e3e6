// Input pictures: a small pattern language that says which texts an input
// field accepts, character by character.
//
//   #  a digit                 ?  a letter        &  a letter, made upper case
//   @  any character           !  any character, made upper case
//   ;  the next character is a literal          *  repetition: *3# is three
//   [ ] an optional part       { } a group         digits, *# any number
//   ,  separates alternatives (inside a group, an optional part or at the top)
//   anything else is a literal; a typed letter matches it in either case and
//   is replaced by the literal as written.
//
// A text is checked against the whole picture. Matching backtracks over the
// optional parts, repetitions and alternatives, so "#[#].#" accepts "5.3"
// as well as "05.3". Texts are CP850 bytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

enum class PictureVerdict {
  Empty,       // the text is empty
  Complete,    // the text matches the whole picture
  Incomplete,  // the text is a proper beginning of a matching text
  Error,       // no text that begins like this matches
  Syntax,      // the picture itself is malformed
};

class Picture {
 public:
  explicit Picture(std::string_view picture);
  ~Picture();
  Picture(Picture&&) noexcept;
  Picture& operator=(Picture&&) noexcept;

  const std::string& source() const { return source_; }
  bool syntaxValid() const { return root_ != nullptr; }

  // Checks `text` and rewrites it in place: letters that the picture makes
  // upper case become upper case, typed literals take the picture's spelling,
  // and with `autoFill` the literals that must follow are appended.
  PictureVerdict check(std::string& text, bool autoFill) const;

  // The test after every key: true unless the text can no longer match.
  // `noAutoFill` is set for deleting keys, so that a removed literal is not
  // put straight back.
  bool isValidInput(std::string& text, bool noAutoFill) const;
  // The test of the finished field: the text matches completely or is empty.
  bool isValid(const std::string& text) const;
  // "Input does not conform to picture:\r " followed by the picture.
  std::string mismatchMessage() const;

  struct Node;

 private:
  std::string source_;
  std::unique_ptr<Node> root_;
};

// Letter tests and the upper-case rule the pictures use: ASCII and the
// accented letters of code page 850 (a letter without an upper-case form in
// the code page stays as it is).
bool IsPictureLetter(unsigned char byte);
unsigned char PictureUpperCase(unsigned char byte);

}  // namespace tk
