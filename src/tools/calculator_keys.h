// The calculator's key texts: the labels of its buttons, which the display
// works off when a button is pressed. The symbols are code page 437 bytes,
// the character set the buttons are drawn with.
#pragma once

namespace velmo::calculator_key {

// Symbol bytes (code page 437).
inline constexpr char kLeftArrow = '\x1B';       // ←, also the Esc key
inline constexpr char kUpArrow = '\x18';         // ↑
inline constexpr char kLeftRightArrow = '\x1D';  // ↔
inline constexpr char kDivide = '\xF6';          // ÷
inline constexpr char kPlusMinus = '\xF1';       // ±
inline constexpr char kSquared = '\xFD';         // ²
inline constexpr char kRoot = '\xFB';            // √
inline constexpr char kPi = '\xE3';              // π

// Labels made of them.
inline constexpr char kSquare[] = {' ', 'X', kSquared, '\0'};
inline constexpr char kSquareRoot[] = {kRoot, 'X', '\0'};
inline constexpr char kPower[] = {'Y', kUpArrow, 'X', '\0'};
inline constexpr char kNthRoot[] = {'X', kRoot, 'Y', '\0'};
inline constexpr char kExponential[] = {'e', kUpArrow, 'X', '\0'};
inline constexpr char kSwap[] = {'X', kLeftRightArrow, 'Y', '\0'};
inline constexpr char kPiLabel[] = {kPi, '\0'};
inline constexpr char kBackLabel[] = {kLeftArrow, '\0'};
inline constexpr char kDivideLabel[] = {kDivide, '\0'};
inline constexpr char kPlusMinusLabel[] = {kPlusMinus, '\0'};

}  // namespace velmo::calculator_key
