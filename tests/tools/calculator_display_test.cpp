/*
 * Drives a fresh CalculatorDisplay through key strings and checks the sign-prefixed text it shows
 * and its status number, then checks how RoundToSixByteReal rounds and bounds values. The key
 * table is data: each case names only keys, what ShownText() must return and what status() must
 * be. In the cases, status 2 always goes with " Fehler", and a following digit, "+" or "=" does
 * not clear it; only "C" does. The last tests cover typed lower-case letters, what Clear keeps,
 * and the rounding function's ties, limits and missing result.
 */
#include "tools/calculator_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/six_byte_real.h"

namespace velmo {
namespace {

// Button labels as the calculator's buttons carry them (code page 437).
const std::string kSquare = " X\xFD";
const std::string kRoot = "\xFBX";
const std::string kPower = "Y\x18X";
const std::string kNthRoot = "X\xFBY";
const std::string kExp = "e\x18X";
const std::string kSwap = "X\x1DY";
const std::string kDivide = "\xF6";
const std::string kPlusMinus = "\xF1";
const std::string kBack = "\x1B";
const std::string kPi = "\xE3";

// One key sequence run on a new display, with the text and status it must end in.
struct KeyCase {
  std::vector<std::string> keys;
  // The first character is the sign slot: a blank for positive values and "-" for negative ones,
  // including "-0".
  std::string shown;  // sign and entry
  int status;
};

// Builds the failure message for a case. Bytes below 0x20 or from 0x7F up are written as "<XX>"
// hex so that code-page labels print readably. Each key is followed by a blank, so kDivide appears
// as "<F6> ".
std::string Describe(const std::vector<std::string>& keys) {
  std::string all;
  for (const std::string& key : keys) {
    for (char c : key) {
      unsigned char byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte >= 0x7F) {
        char hex[8];
        // "<%02X>" takes four characters and the terminating NUL, so it fits the 8-byte buffer.
        snprintf(hex, sizeof hex, "<%02X>", byte);
        all += hex;
      } else {
        all += c;
      }
    }
    all += ' ';
  }
  return all;
}

TEST(CalculatorDisplayTest, KeySequencesShow) {
  const std::vector<KeyCase> cases = {
      // No precedence: each operator completes the pending one.
      {{"2", "+", "3", "x", "4", "="}, " 20", 0},
      {{"2", "0", "0", "+", "1", "0", "%"}, " 220", 0},
      {{"2", "0", "0", "x", "1", "0", "%"}, " 20", 0},
      {{"2", "0", "0", kDivide, "1", "0", "%"}, " 2000", 0},
      {{"2", "0", "0", "-", "1", "0", "%"}, " 180", 0},
      // "=" repeats nothing.
      {{"5", "+", "1", "=", "="}, " 6", 0},
      {{"5", "+", "1", "=", "=", "="}, " 6", 0},
      // Operator after operator only replaces the pending one.
      {{"5", "+", "x", "3", "="}, " 15", 0},
      {{"0", "1/X"}, " 0", 1},
      {{"4", "1/X"}, " 0.25", 1},
      // A function keeps the entry going: a digit extends the result...
      {{"4", kRoot}, " 2", 1},
      {{"4", kRoot, "5"}, " 25", 1},
      // ...but after an operator a digit starts a new number.
      {{"4", "+", "5", "=", kRoot, "5"}, " 5", 1},
      {{"4", "+", "5", "=", kRoot}, " 3", 0},
      {{"1", kDivide, "3", "="}, " 0.3333333333", 0},
      {{"1", "0", "0", kDivide, "7", "="}, " 14.285714285", 0},
      {{"1", "/", "8", "="}, " 0.125", 0},
      {{"9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", kSquare}, " Fehler", 2},
      {{"9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", kSquare, "5", "+", "1", "="},
       " Fehler",
       2},
      {{"9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", kSquare, "C"}, " 0", 0},
      {{"1", "3", "X!"}, " 6227020800", 1},
      {{"0", "X!"}, " 1", 1},
      {{"1", "4", "X!"}, " Fehler", 2},
      {{"2", ".", "5", "X!"}, " Fehler", 2},
      {{"3", kPlusMinus, "X!"}, " Fehler", 2},
      {{"3", "+", "3", "X!", "="}, " 9", 0},
      // A negative result that rounds to 0 keeps its minus.
      {{"0", ".", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1", kDivide, "1", "0", kPlusMinus,
        "="},
       "-0",
       0},
      {{"3", "-", "5", "="}, "-2", 0},
      {{"1", "2", "3", kBack}, " 12", 1},
      {{"7", kBack}, " 0", 1},
      {{"1", "2", "3", "\x08", "\x08"}, " 1", 1},
      {{"2", "+", "3", "=", kBack}, " 0", 1},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2"}, " 123456789012", 1},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2", "3"}, " 123456789012", 1},
      {{"0", "0", "7"}, " 7", 1},
      {{"1", ".", "5", ".", "2"}, " 1.52", 1},
      {{"1", ",", "5", "x", "2", "="}, " 3", 0},
      {{kPi}, " 3.1415926536", 1},
      {{"5", kPlusMinus}, "-5", 1},
      {{"5", "_", "_"}, " 5", 1},
      {{"8", "/", "0", "="}, " Fehler", 2},
      {{"2", kPower, "1", "0", "="}, " 1024", 0},
      {{"0", kPower, "2", "="}, " Fehler", 2},
      {{"2", "7", kNthRoot, "3", "="}, " 3", 0},
      {{"2", "7", kNthRoot, "0", "="}, " Fehler", 2},
      {{"2", "P", "3", "\r"}, " 8", 0},
      {{"1", kPlusMinus, kRoot}, " Fehler", 2},
      {{"2", "1", kExp}, " Fehler", 2},
      {{"0", kExp}, " 1", 1},
      {{"1", "Ln"}, " 0", 1},
      {{"0", "Ln"}, " Fehler", 2},
      {{"0", "Sin"}, " 0", 1},
      {{"0", "Cos"}, " 1", 1},
      {{"0", "Tan"}, " 0", 1},
      {{"2", ".", "7", "5", kPlusMinus, "Int"}, "-2", 1},
      {{"2", ".", "7", "5", kPlusMinus, "Fra"}, "-0.75", 1},
      // Registers: Y swaps with the display; M keeps what STO, SUM and DIF put.
      {{"7", "+", "2", kSwap}, " 7", 1},
      {{"7", "+", "2", kSwap, "="}, " 9", 0},
      {{"4", "Sto", "C", "Rcl"}, " 4", 0},
      // STO leaves the entry going, so a digit right after it extends it.
      {{"4", "Sto", "3"}, " 43", 1},
      {{"4", "Sto", "C", "3", "Sum", "Rcl"}, " 7", 1},
      {{"4", "Sto", "C", "1", "Dif", "Rcl"}, " 3", 1},
      {{"4", "Sto", "C", "9", "Exc"}, " 4", 1},
      {{"4", "Sto", "C", "9", "Exc", "Rcl"}, " 9", 1},
      {{" "}, " 0", 0},
      {{"q"}, " 0", 0},
  };
  // Each case builds its own display, so entry, registers and pending operator never carry over
  // from one case to the next.
  for (const KeyCase& c : cases) {
    CalculatorDisplay display(tk::Rect(0, 0, 24, 1));
    for (const std::string& key : c.keys) display.ProcessKey(key);
    // Describe(c.keys) is attached to both checks so a failing case can be identified by its keys.
    EXPECT_EQ(display.ShownText(), c.shown) << Describe(c.keys);
    EXPECT_EQ(display.status(), c.status) << Describe(c.keys);
  }
}

// Lower-case letters reach the same handlers as their buttons, checked against the shown text and
// the pending operator.
TEST(CalculatorDisplayTest, TypedLettersWorkAsTheirKeys) {
  CalculatorDisplay display(tk::Rect(0, 0, 24, 1));
  for (const char* key : {"6", "x", "7", "="}) display.ProcessKey(key);
  EXPECT_EQ(display.ShownText(), " 42");
  // "c" clears, "e" is e to the power X, "l" the logarithm.
  display.ProcessKey("c");
  EXPECT_EQ(display.ShownText(), " 0");
  // After clearing, the pending operator is "=", so the next operator starts a fresh chain.
  EXPECT_EQ(display.pendingOperator(), "=");
  display.ProcessKey("e");
  EXPECT_EQ(display.ShownText(), " 1");
  display.ProcessKey("2");
  display.ProcessKey("l");
  EXPECT_EQ(display.ShownText(), " 0.6931471806");
}

// "C" resets the pending operator but leaves both registers. Y still holds 3 from the "+" that
// followed it, and memory still holds the 5 stored earlier.
TEST(CalculatorDisplayTest, ClearKeepsTheRegisters) {
  CalculatorDisplay display(tk::Rect(0, 0, 24, 1));
  for (const char* key : {"5", "Sto", "C", "3", "+"}) display.ProcessKey(key);
  display.ProcessKey("C");
  EXPECT_EQ(display.y(), 3);
  EXPECT_EQ(display.memory(), 5);
  EXPECT_EQ(display.pendingOperator(), "=");
}

// The value must fit 40 significant bits. 2^40 is 1099511627776, and there the step between
// representable values is 2. So big+1 is a tie between big and big+2 and goes to big, whose last
// bit is even. Likewise big+3 lies between big+2 and big+4 and goes to big+4.
TEST(SixByteRealTest, RoundsToFortySignificantBitsWithinTheRange) {
  // 2^40 + 1 needs 41 bits: the last one is rounded away (ties to even).
  long double big = 1099511627776.0L;
  EXPECT_EQ(*RoundToSixByteReal(big + 1), big);
  EXPECT_EQ(*RoundToSixByteReal(big + 3), big + 4);
  // 999999999999 is below 2^40, so it needs at most 40 bits and comes back unchanged.
  EXPECT_EQ(*RoundToSixByteReal(999999999999.0L), 999999999999.0L);
  // 1/3 has no finite binary form, so the rounded value differs from the long double one but stays
  // within 1e-12 of it.
  long double third = *RoundToSixByteReal(1.0L / 3);
  EXPECT_NE(third, 1.0L / 3);
  EXPECT_NEAR(static_cast<double>(third), 1.0 / 3, 1e-12);
  // 2^-128 is the smallest value, 2^127 already too large.
  EXPECT_EQ(*RoundToSixByteReal(std::ldexp(1.0L, -128)), std::ldexp(1.0L, -128));
  EXPECT_EQ(*RoundToSixByteReal(std::ldexp(1.0L, -129)), 0);
  EXPECT_TRUE(RoundToSixByteReal(std::ldexp(1.0L, 126) * 1.5L).has_value());
  EXPECT_FALSE(RoundToSixByteReal(std::ldexp(1.0L, 127)).has_value());
  // Negative values are rounded by their magnitude; -2.5 needs few bits and stays exact.
  EXPECT_EQ(*RoundToSixByteReal(-2.5L), -2.5L);
}

}  // namespace
}  // namespace velmo
