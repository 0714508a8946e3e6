/*
 * Runs the calculator's state machine behind the display. Every key, whether typed or taken from a
 * button's label, goes through ProcessKey. ProcessKey upper-cases the key and tries RunFunction
 * for the one-operand and memory keys; otherwise it edits the entry or calls RunOperator. The
 * entry text and sign_ hold the shown number, pending_ holds the waiting binary operator and y_
 * its left operand. status_ moves from ready to entering on the first digit and to error on
 * failure, and only C leaves the error state.
 */
#include "tools/calculator_display.h"

// GCC 12 at -O2 and above reports the short string assignments of this file
// as overlapping copies (-Wrestrict, GCC bug 105329); nothing overlaps.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/widgets/button.h"
#include "tools/calculator_keys.h"
#include "tools/six_byte_real.h"
#include "shared/journal_commands.h"

namespace velmo {
namespace {

namespace symbol = calculator_key;

// The typed backspace is treated the same as the left-arrow key label.
constexpr char kBackspace = '\x08';

constexpr char kPiText[] = "3.1415926536";
constexpr char kErrorText[] = "Fehler";

// Assigning a literal over a string lets GCC 12 inline a copy that it then
// wrongly suspects of overlapping (-Wrestrict); a fresh string moved in
// says the same without the false alarm.
void Replace(std::string& target, std::string_view text) { target = std::string(text); }
// Results are formatted with 10 decimals before the trailing zeros are dropped.
constexpr int kDecimals = 10;
// More characters than this (without the sign) means more than 12 digits
// before the point.
constexpr size_t kLongestResult = 23;
// exp(20) is about 4.85e8, and any larger input shows the error.
constexpr long double kLargestExponential = 20;
// 13! = 6227020800 is the largest factorial accepted.
constexpr int kLargestFactorial = 13;

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The number in `text` (spaces before it skipped): an optional minus,
// digits, an optional point and digits. Anything else is no number.
std::optional<long double> ReadNumber(std::string_view text) {
  size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return std::nullopt;
  bool negative = text[at] == '-';
  if (negative) ++at;
  long double digits = 0;
  long double scale = 1;
  bool any_digit = false;
  bool point = false;
  for (; at < text.size(); ++at) {
    char c = text[at];
    if (c >= '0' && c <= '9') {
      // The digits are gathered as one integer and divided by 10 for each decimal at the end, so
      // "12.50" gives 1250 / 100 = 12.5.
      digits = digits * 10 + (c - '0');
      if (point) scale *= 10;
      any_digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      // A second point, a letter or a minus anywhere but the start makes the whole text no number.
      return std::nullopt;
    }
  }
  if (!any_digit) return std::nullopt;
  long double value = digits / scale;
  return negative ? -value : value;
}

// Rounds to six-byte real precision; a value outside that range becomes 0.
long double Stored(long double value) { return RoundToSixByteReal(value).value_or(0); }

}  // namespace

CalculatorDisplay::CalculatorDisplay(const tk::Rect& bounds) : tk::View(bounds) {
  options_ |= tk::option::Selectable;
}

const tk::Palette& CalculatorDisplay::palette() const {
  static const tk::Palette kPalette{tk::dialog_colour::InputNormal};
  return kPalette;
}

void CalculatorDisplay::draw() {
  tk::DrawBuffer row(size_.x);
  uint8_t colour = mapColour(1);
  row.fill(0, U' ', colour, size_.x);
  // The entry ends in the second column from the right, the sign before it.
  std::string shown = ShownText();
  // For example, width 24 and the 5-character "-12.5" start at column 18.
  row.putText(size_.x - 1 - static_cast<int>(shown.size()), shown, colour);
  writeBuffer(0, 0, size_.x, 1, row);
}

void CalculatorDisplay::handleEvent(tk::Event& event) {
  tk::View::handleEvent(event);
  if (event.isKey()) {
    // A typed key becomes a one-character string and takes the same path as a button label.
    ProcessKey(std::string(1, static_cast<char>(event.key.character())));
    clearEvent(event);
  } else if (event.isBroadcast(cmCalcKey)) {
    auto* button = static_cast<tk::Button*>(event.message.info);
    // The broadcast carries the button itself, and its title is the key.
    if (button) ProcessKey(button->title());
    clearEvent(event);
  }
}

long double CalculatorDisplay::DisplayedValue() const {
  // The value is read back from the shown text and rounded to storage precision; text that is not
  // a number counts as 0.
  return Stored(ReadNumber(ShownText()).value_or(0));
}

void CalculatorDisplay::ShowError() {
  status_ = kError;
  Replace(entry_, kErrorText);
  sign_ = ' ';
}

void CalculatorDisplay::ShowResult(long double result) {
  std::optional<long double> rounded = RoundToSixByteReal(result);
  if (!rounded) {
    ShowError();
    return;
  }
  char text[80];
  // Uses fixed notation with 10 decimals; a value too long for 80 characters shows the error.
  auto written =
      std::to_chars(text, text + sizeof text, *rounded, std::chars_format::fixed, kDecimals);
  if (written.ec != std::errc()) {
    ShowError();
    return;
  }
  std::string fixed(text, written.ptr);
  // A negative value that shows as 0 keeps its minus.
  if (!fixed.empty() && fixed.front() == '-') {
    sign_ = '-';
    fixed.erase(0, 1);
  } else {
    sign_ = ' ';
  }
  // For example, 1e12 formats as 13 digits, a point and 10 decimals, which is 24 characters, so it
  // is refused.
  if (fixed.size() > kLongestResult) {
    ShowError();
    return;
  }
  // The point is always present, so the search finds a character. "2.5000000000" becomes "2.5",
  // and "3.0000000000" becomes "3" once the bare point goes.
  size_t last = fixed.find_last_not_of('0');
  fixed.erase(last + 1);
  if (fixed.back() == '.') fixed.pop_back();
  // Cut, not rounded.
  if (fixed.size() > kEntryLength) fixed.resize(kEntryLength);
  entry_ = fixed;
}

void CalculatorDisplay::StartEntry() {
  // Only the first digit after a result or a clear starts a fresh entry; later digits extend it.
  if (status_ != kReady) return;
  status_ = kEntering;
  Replace(entry_, "0");
  sign_ = ' ';
}

void CalculatorDisplay::Clear() {
  status_ = kReady;
  Replace(entry_, "0");
  sign_ = ' ';
  Replace(pending_, "=");
}

bool CalculatorDisplay::RunFunction(const std::string& key) {
  // The operand is read from the display before the key is tested, even for keys that turn out not
  // to be functions.
  long double x = DisplayedValue();
  if (key == "SIN") {
    ShowResult(std::sin(x));
  } else if (key == "COS") {
    ShowResult(std::cos(x));
  } else if (key == "TAN") {
    long double cosine = std::cos(x);
    if (cosine == 0) {
      ShowError();
    } else {
      ShowResult(std::sin(x) / cosine);
    }
  } else if (key == symbol::kSquare) {
    ShowResult(x * x);
  } else if (key == symbol::kSquareRoot) {
    if (x < 0) {
      ShowError();
    } else {
      ShowResult(std::sqrt(x));
    }
  } else if (key == "1/X") {
    // For 0 the key does nothing, and the display keeps showing 0.
    if (x != 0) ShowResult(1 / x);
  } else if (key == "INT") {
    ShowResult(std::trunc(x));
  } else if (key == "FRA") {
    ShowResult(x - std::trunc(x));
  } else if (key == symbol::kSwap) {
    // Exchanges the display with the pending left operand.
    long double old_y = y_;
    y_ = x;
    ShowResult(old_y);
  } else if (key == "STO") {
    memory_ = x;
  } else if (key == "RCL") {
    ShowResult(memory_);
  } else if (key == "EXC") {
    long double old_memory = memory_;
    memory_ = x;
    ShowResult(old_memory);
  } else if (key == "SUM" || key == "DIF") {
    // Memory sums are rounded too; out of range, the error shows and the memory stays unchanged.
    std::optional<long double> sum = RoundToSixByteReal(key == "SUM" ? memory_ + x : memory_ - x);
    if (sum) {
      memory_ = *sum;
    } else {
      ShowError();
    }
  } else if (key.front() == 'E') {
    if (x > kLargestExponential) {
      ShowError();
    } else {
      ShowResult(std::exp(x));
    }
  } else if (key.front() == 'L') {
    if (x > 0) {
      ShowResult(std::log(x));
    } else {
      ShowError();
    }
  } else if (key == "X!") {
    // Only whole numbers from 0 to 13 are accepted; 0 and 1 give 1 because the loop does not run.
    if (x < 0 || x > kLargestFactorial || x != std::trunc(x)) {
      ShowError();
    } else {
      long double factorial = 1;
      for (int factor = 2; factor <= static_cast<int>(x); ++factor) factorial *= factor;
      ShowResult(factorial);
    }
  } else {
    // Not a function, so ProcessKey goes on to digits and operators.
    return false;
  }
  return true;
}

void CalculatorDisplay::RunOperator(const std::string& key) {
  // An operator pressed without new digits only replaces the pending operator and reloads y_.
  if (status_ == kEntering) {
    status_ = kReady;
    long double x = DisplayedValue();
    char pending = pending_.front();
    bool multiplying =
        pending == '*' || pending == 'X' || pending == '/' || pending == symbol::kDivide;
    if (key.front() == '%') {
      if (pending == '+' || pending == '-') {
        // Percent with + or - takes that percent of y_. For example, 200 + 10 % gives 200 + 20 =
        // 220, and 200 x 10 % gives 200 x 0.1 = 20.
        x = Stored(y_ * x / 100);
      } else if (multiplying) {
        x = Stored(x / 100);
      }
    }
    switch (pending) {
      case '+':
        ShowResult(y_ + x);
        break;
      case '-':
        ShowResult(y_ - x);
        break;
      case '*':
      case 'X':
        ShowResult(y_ * x);
        break;
      case '/':
      case symbol::kDivide:
        if (x == 0) {
          ShowError();
        } else {
          ShowResult(y_ / x);
        }
        break;
      case 'P':
        if (y_ > 0) {
          ShowResult(std::pow(y_, x));
        } else {
          ShowError();
        }
        break;
      case 'R':
        // The root of order 0 has no value.
        if (y_ > 0 && x != 0) {
          // The root of order x is y_ raised to 1/x, so 27 R 3 gives 3 at storage precision.
          ShowResult(std::pow(y_, 1 / x));
        } else {
          ShowError();
        }
        break;
      // After Clear, or after = or CR, pending_ matches no case, so only y_ is updated.
      default:
        break;
    }
  }
  // The first character of pending_ picks the case in the switch above on the next operator.
  pending_ = key.substr(0, 3);
  y_ = DisplayedValue();
}

void CalculatorDisplay::ProcessKey(std::string_view key_text) {
  std::string key = UpperAscii(key_text);
  // An empty key becomes NUL, so key.front() has a character to read.
  if (key.empty()) key = std::string(1, '\0');
  // In the error state, every key except C becomes a blank, which matches nothing and only
  // redraws.
  if (status_ == kError && key != "C") Replace(key, " ");
  if (key.front() == ',') key.front() = '.';
  if (!RunFunction(key)) {
    // The power and nth-root symbols map to the letters that RunOperator's switch uses.
    if (key == symbol::kPower) Replace(key, "P");
    if (key == symbol::kNthRoot) Replace(key, "R");
    char first = key.front();
    if (first >= '0' && first <= '9') {
      StartEntry();
      // A lone 0 is replaced rather than extended, so no leading zeros build up.
      if (entry_ == "0") {
        entry_ = std::string(1, first);
      } else if (entry_.size() < kEntryLength) {
        entry_.push_back(first);
      }
    } else if (first == symbol::kPi) {
      StartEntry();
      // Pi replaces the whole entry, even one that is partly typed.
      Replace(entry_, kPiText);
    } else if (first == '.') {
      StartEntry();
      if (entry_.find('.') == std::string::npos && entry_.size() < kEntryLength)
        entry_.push_back('.');
    } else if (first == kBackspace || first == symbol::kLeftArrow) {
      StartEntry();
      // Deleting the last character leaves 0 instead of an empty entry.
      if (entry_.size() <= 1) {
        Replace(entry_, "0");
      } else {
        entry_.pop_back();
      }
    } else if (first == '_' || first == symbol::kPlusMinus) {
      // Flips only the sign; the digits and the status stay as they are.
      sign_ = sign_ == '-' ? ' ' : '-';
    } else if (first == '+' || first == '-' || first == '*' || first == 'X' || first == '/' ||
               first == symbol::kDivide || first == '=' || first == '\r' || first == '%' ||
               first == 'P' || first == 'R') {
      RunOperator(key);
    } else if (first == 'C') {
      Clear();
    }
  }
  // Every key redraws, even an ignored one.
  drawView();
}

}  // namespace velmo
