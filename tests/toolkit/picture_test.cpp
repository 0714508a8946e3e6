/*
 * Checks the picture matcher against a table of texts: each case builds a Picture, converts its
 * UTF-8 text to CP850, runs check with or without auto-fill, and compares both the verdict and the
 * possibly rewritten text after converting it back to UTF-8. Further tests show that malformed
 * pictures give Syntax for any text, that the per-key check isValidInput and the whole-field check
 * isValid disagree on unfinished entries, and what the mismatch message says.
 */
#include "toolkit/widgets/picture.h"

#include <gtest/gtest.h>

#include "codepage/codepage.h"

namespace tk {
namespace {

// Gives each verdict a printable name so a failing EXPECT_STREQ shows words instead of enum
// values; "?" covers any value outside the five cases.
const char* Name(PictureVerdict verdict) {
  switch (verdict) {
    case PictureVerdict::Empty: return "Empty";
    case PictureVerdict::Complete: return "Complete";
    case PictureVerdict::Incomplete: return "Incomplete";
    case PictureVerdict::Error: return "Error";
    case PictureVerdict::Syntax: return "Syntax";
  }
  return "?";
}

struct PictureCase {
  const char* picture;
  const char* text;  // UTF-8, converted to CP850
  bool auto_fill;
  PictureVerdict verdict;
  const char* result;  // the text afterwards (unchanged on Error)
};

// One or two digits, a point, one or two digits, a point, then one of 19, 20 or 21 and two more
// digits; as the cases show, square brackets make a part optional and braces list alternatives.
constexpr const char* kDate = "#[#].#[#].{19,20,21}##";
using V = PictureVerdict;

// Traced example: "5.3.1" is Incomplete because the "1" can still grow into 19, while "5.3.9" is
// Error because no alternative starts with 9; "5.3.19945" is Error because it has one digit too
// many.
const PictureCase kCases[] = {
    // The date fields.
    {kDate, "", false, V::Empty, ""},
    {kDate, "5.3.1994", false, V::Complete, "5.3.1994"},
    {kDate, "05.03.1994", false, V::Complete, "05.03.1994"},
    {kDate, "31.12.2150", false, V::Complete, "31.12.2150"},
    {kDate, "5.3.94", false, V::Error, "5.3.94"},
    {kDate, "5.3.9", false, V::Error, "5.3.9"},
    {kDate, "5.3.1", false, V::Incomplete, "5.3.1"},
    {kDate, "5.3.199", false, V::Incomplete, "5.3.199"},
    {kDate, "5.3.19945", false, V::Error, "5.3.19945"},
    {kDate, "5", false, V::Incomplete, "5"},
    {kDate, "05", false, V::Incomplete, "05"},
    {kDate, "055", false, V::Error, "055"},
    {kDate, "5.", false, V::Incomplete, "5."},
    {kDate, "a", false, V::Error, "a"},
    {kDate, "5..1994", false, V::Error, "5..1994"},
    {kDate, "05.03.1822", false, V::Error, "05.03.1822"},
    // Auto-fill completes the forced point after two digits, not after one
    // (a second digit may still come).
    {kDate, "05", true, V::Incomplete, "05."},
    {kDate, "5", true, V::Incomplete, "5"},
    {kDate, "05.03", true, V::Incomplete, "05.03."},
    // The margin field: zero to two digits.
    {"[#[#]]", "", true, V::Empty, ""},
    {"[#[#]]", "7", true, V::Complete, "7"},
    {"[#[#]]", "42", true, V::Complete, "42"},
    {"[#[#]]", "123", true, V::Error, "123"},
    {"[#[#]]", "x", true, V::Error, "x"},
    // Case conversion and literals.
    {"&&&", "abc", false, V::Complete, "ABC"},
    {"&", "ä", false, V::Complete, "Ä"},
    {"&", "ß", false, V::Complete, "ß"},
    {"&", "1", false, V::Error, "1"},
    {"!!", "a1", false, V::Complete, "A1"},
    {"@@", "a1", false, V::Complete, "a1"},
    {"?", "é", false, V::Complete, "é"},
    {"?", "#", false, V::Error, "#"},
    {"AB#", "ab1", false, V::Complete, "AB1"},
    {";##", "#5", false, V::Complete, "#5"},
    {";#", "5", false, V::Error, "5"},
    // Repetition.
    {"*3#", "12", false, V::Incomplete, "12"},
    {"*3#", "123", false, V::Complete, "123"},
    {"*3#", "1234", false, V::Error, "1234"},
    {"*#", "", false, V::Empty, ""},
    {"*#", "98765", false, V::Complete, "98765"},
    {"*#.#", "12.5", false, V::Complete, "12.5"},
    {"*{#,-}", "1-2-", false, V::Complete, "1-2-"},
    {"*[#]", "12", false, V::Complete, "12"},  // an item that can be empty ends
    // Alternatives and groups.
    {"{Ja,Nein}", "nein", false, V::Complete, "Nein"},
    {"{Ja,Nein}", "N", false, V::Incomplete, "N"},
    {"{Ja,Nein}", "Jx", false, V::Error, "Jx"},
    {"Ja,Nein", "ja", false, V::Complete, "Ja"},
    {"{##}:{##}", "12", true, V::Incomplete, "12:"},
    {"##-##", "12-34", true, V::Complete, "12-34"},
    {"(###) ###", "(12", true, V::Incomplete, "(12"},
    {"(###) ###", "(123", true, V::Incomplete, "(123) "},
    {"*2{ab}", "a", true, V::Complete, "abab"},  // every literal is forced
};

// The text is passed by reference because check may rewrite it, changing case or appending forced
// literals, so the result column is compared only after check has run.
TEST(PictureTest, TableOfTexts) {
  for (const PictureCase& c : kCases) {
    Picture picture(c.picture);
    std::string text = Cp850FromUtf8(c.text);
    PictureVerdict verdict = picture.check(text, c.auto_fill);
    EXPECT_STREQ(Name(verdict), Name(c.verdict))
        << "picture \"" << c.picture << "\" text \"" << c.text << "\" fill " << c.auto_fill;
    EXPECT_EQ(Utf8FromCp850(text), c.result)
        << "picture \"" << c.picture << "\" text \"" << c.text << "\" fill " << c.auto_fill;
  }
}

TEST(PictureTest, MalformedPicturesAreSyntaxErrors) {
  // Each source has an unclosed or unmatched bracket, a lone ';' or '*', a '*' inside a group, or
  // a repeat count of 999; every one must fail syntaxValid, and check then reports Syntax instead
  // of matching "1".
  for (const char* source : {"[#", "{#", "#]", "#}", ";", "*", "*3", "[*]", "{#,*}", "*999#"}) {
    Picture picture(source);
    EXPECT_FALSE(picture.syntaxValid()) << source;
    std::string text = "1";
    EXPECT_EQ(picture.check(text, false), PictureVerdict::Syntax) << source;
  }
}

TEST(PictureTest, KeyCheckAndFieldCheck) {
  Picture date(kDate);
  struct Step {
    const char* text;
    bool key_ok;
    bool field_ok;
  };
  // key_ok is the check of a partial entry while typing, field_ok the check of the finished field:
  // "5" passes as typed but not as a field, and "31.04.1994" passes because only the digit pattern
  // is tested.
  const Step steps[] = {
      {"", true, true},          {"5", true, false},         {"5.3.", true, false},
      {"5.3.1994", true, true},  {"05.03.1994", true, true}, {"5.3.94", false, false},
      // The picture knows digits, not calendars.
      {"1.1.1977", true, true},  {"31.04.1994", true, true},
  };
  for (const Step& step : steps) {
    std::string text = step.text;
    // isValidInput takes a modifiable string because it may append literals; the second argument
    // true here turns auto-fill off.
    EXPECT_EQ(date.isValidInput(text, true), step.key_ok) << step.text;
    EXPECT_EQ(date.isValid(step.text), step.field_ok) << step.text;
  }

  // Deleting keys pass noAutoFill, so the point just removed stays removed.
  Picture time("##:##");
  // With false the forced colon after two digits is appended, giving "12:"; with true the text
  // stays "12".
  std::string typed = "12";
  EXPECT_TRUE(time.isValidInput(typed, false));
  EXPECT_EQ(typed, "12:");
  typed = "12";
  EXPECT_TRUE(time.isValidInput(typed, true));
  EXPECT_EQ(typed, "12");
}

TEST(PictureTest, MismatchMessageNamesThePicture) {
  // The message is the fixed text, a carriage return, a space and then the picture source itself.
  EXPECT_EQ(Picture(kDate).mismatchMessage(),
            "Input does not conform to picture:\r #[#].#[#].{19,20,21}##");
}

}  // namespace
}  // namespace tk
