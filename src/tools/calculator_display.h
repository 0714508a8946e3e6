// The calculator's display and its whole arithmetic. It takes every key
// while it has the focus, and the key texts that the calculator's buttons
// broadcast (cmCalcKey), and works them off by immediate execution: an
// operator completes the pending operation, left to right, without
// precedence. One operand register Y and one memory register M; numbers are
// kept in the six-byte real format.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/core/view.h"

namespace velmo {

class CalculatorDisplay : public tk::View {
 public:
  enum Status { kReady = 0, kEntering = 1, kError = 2 };
  static constexpr size_t kEntryLength = 12;

  explicit CalculatorDisplay(const tk::Rect& bounds);

  // Works off one key text: a button's label or a typed character (CP850,
  // the calculator's symbols in code page 437).
  void ProcessKey(std::string_view key_text);

  int status() const { return status_; }
  const std::string& entry() const { return entry_; }
  char sign() const { return sign_; }
  const std::string& pendingOperator() const { return pending_; }
  long double y() const { return y_; }
  long double memory() const { return memory_; }
  // The sign directly followed by the entry, as the display shows them.
  std::string ShownText() const { return std::string(1, sign_) + entry_; }

  void draw() override;
  void handleEvent(tk::Event& event) override;
  const tk::Palette& palette() const override;

 private:
  // The value of the sign and the entry; anything but a number reads as 0.
  long double DisplayedValue() const;
  // Rounds, formats and shows a result, or shows the error when it cannot
  // be shown.
  void ShowResult(long double result);
  void ShowError();
  void StartEntry();
  // The function keys; true when `key` was one of them.
  bool RunFunction(const std::string& key);
  void RunOperator(const std::string& key);
  void Clear();

  int status_ = kReady;
  std::string entry_ = "0";
  char sign_ = ' ';
  std::string pending_ = "=";
  long double y_ = 0;
  long double memory_ = 0;
};

}  // namespace velmo
