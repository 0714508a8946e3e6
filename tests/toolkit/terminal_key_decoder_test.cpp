#include "toolkit/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace tk {
namespace {

// One decoded input as short text, so that a table row reads like what the
// user pressed: "key 2D00/08" is code 0x2D00 with modifiers 0x08.
std::string Describe(const TerminalInput& input) {
  char text[80];
  if (input.kind == InputKind::Key) {
    std::snprintf(text, sizeof text, "key %04X/%02X", input.key.code, input.key.modifiers);
    return text;
  }
  if (input.kind == InputKind::Mouse) {
    static const char* const kActions[] = {"press", "release", "move", "wheelup", "wheeldown"};
    std::snprintf(text, sizeof text, "mouse %s %d,%d b%X/%02X",
                  kActions[static_cast<int>(input.mouse.action)], input.mouse.x, input.mouse.y,
                  input.mouse.buttons, input.mouse.modifiers);
    return text;
  }
  if (input.kind == InputKind::Refused) {
    std::snprintf(text, sizeof text, "refused U+%04X", static_cast<unsigned>(input.character));
    return text;
  }
  return "other";
}

std::string Printable(const std::vector<std::string>& pieces) {
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += " | ";
    for (unsigned char ch : pieces[i]) {
      if (ch == 0x1b) {
        out += "ESC ";
      } else if (ch < 0x20 || ch >= 0x7f) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", ch);
        out += hex;
      } else {
        out += static_cast<char>(ch);
      }
    }
  }
  return out;
}

std::string DrainAll(KeyDecoder& decoder) {
  std::string out;
  while (decoder.hasInput()) {
    if (!out.empty()) out += "; ";
    out += Describe(decoder.takeInput());
  }
  return out;
}

struct Case {
  std::vector<std::string> pieces;  // fed one after another without a pause
  bool pause_at_end;                // then the escape timeout runs out
  std::string expected;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& test : cases) {
    KeyDecoder decoder;
    for (const std::string& piece : test.pieces) decoder.feed(piece);
    if (test.pause_at_end) decoder.inputPaused();
    EXPECT_EQ(DrainAll(decoder), test.expected)
        << "input: " << Printable(test.pieces) << (test.pause_at_end ? " (pause)" : "");
  }
}

TEST(KeyDecoder, FunctionKeysInXtermAndTmuxForms) {
  RunCases({
      {{"\x1bOP"}, false, "key 3B00/00"},         // F1
      {{"\x1bOS"}, false, "key 3E00/00"},         // F4
      {{"\x1b[15~"}, false, "key 3F00/00"},       // F5
      {{"\x1b[21~"}, false, "key 4400/00"},       // F10
      {{"\x1b[1;2P"}, false, "key 5400/03"},      // Shift-F1
      {{"\x1b[21;2~"}, false, "key 5D00/03"},     // Shift-F10
      {{"\x1b[15;5~"}, false, "key 6200/04"},     // Ctrl-F5
      {{"\x1b[1;5P"}, false, "key 5E00/04"},      // Ctrl-F1
      {{"\x1b[1;3R"}, false, "key 6A00/08"},      // Alt-F3
      {{"\x1b[17;3~"}, false, "key 6D00/08"},     // Alt-F6
      {{"\x1b[24~"}, false, "key 8600/00"},       // F12
      {{"\x1bO2P"}, false, "key 5400/03"},        // Shift-F1, older xterm form
      {{"\x1b[11~"}, false, "key 3B00/00"},       // F1, rxvt
      {{"\x1b[13$"}, false, "key 5600/03"},       // Shift-F3, rxvt
      {{"\x1b[[A"}, false, "key 3B00/00"},        // F1, Linux console
      {{"\x1b[[E"}, false, "key 3F00/00"},        // F5, Linux console
  });
}

TEST(KeyDecoder, CursorAndEditingKeysWithShiftAndCtrl) {
  RunCases({
      {{"\x1b[A"}, false, "key 4800/00"},
      {{"\x1bOA"}, false, "key 4800/00"},  // application cursor mode
      {{"\x1bOD"}, false, "key 4B00/00"},
      {{"\x1b[1;2A"}, false, "key 4800/03"},  // Shift-Up keeps Up, carries Shift
      {{"\x1b[1;2D"}, false, "key 4B00/03"},
      {{"\x1b[1;5D"}, false, "key 7300/04"},  // Ctrl-Left
      {{"\x1b[1;5C"}, false, "key 7400/04"},  // Ctrl-Right
      {{"\x1b[1;6C"}, false, "key 7400/07"},  // Ctrl-Shift-Right
      {{"\x1b[1~"}, false, "key 4700/00"},    // tmux Home
      {{"\x1b[4~"}, false, "key 4F00/00"},    // tmux End
      {{"\x1b[H"}, false, "key 4700/00"},
      {{"\x1b[F"}, false, "key 4F00/00"},
      {{"\x1b[1;2H"}, false, "key 4700/03"},  // Shift-Home
      {{"\x1b[1;5H"}, false, "key 7700/04"},  // Ctrl-Home
      {{"\x1b[1;5F"}, false, "key 7500/04"},  // Ctrl-End
      {{"\x1b[5~"}, false, "key 4900/00"},
      {{"\x1b[6~"}, false, "key 5100/00"},
      {{"\x1b[5;5~"}, false, "key 8400/04"},  // Ctrl-PgUp
      {{"\x1b[6;5~"}, false, "key 7600/04"},  // Ctrl-PgDn
      {{"\x1b[2~"}, false, "key 5200/00"},
      {{"\x1b[3~"}, false, "key 5300/00"},
      {{"\x1b[2;2~"}, false, "key 0500/03"},  // Shift-Ins: paste
      {{"\x1b[2;5~"}, false, "key 0400/04"},  // Ctrl-Ins: copy
      {{"\x1b[3;2~"}, false, "key 0700/03"},  // Shift-Del: cut
      {{"\x1b[3;5~"}, false, "key 0600/04"},
      {{"\x1b[Z"}, false, "key 0F00/03"},     // Shift-Tab
      {{"\x1b[a"}, false, "key 4800/03"},     // rxvt Shift-Up
      {{"\x1bOd"}, false, "key 7300/04"},     // rxvt Ctrl-Left
      {{"\x1b[7~"}, false, "key 4700/00"},    // rxvt Home
  });
}

TEST(KeyDecoder, ControlCharactersAndText) {
  RunCases({
      {{"\t"}, false, "key 0F09/00"},
      {{"\r"}, false, "key 1C0D/00"},
      {{"\n"}, false, "key 1C0A/04"},
      {{"\x7f"}, false, "key 0E08/00"},
      {{"\x08"}, false, "key 0E08/00"},
      {{"\x01"}, false, "key 1E01/04"},  // Ctrl-A
      {{"\x11"}, false, "key 1011/04"},  // Ctrl-Q
      {{"\x19"}, false, "key 1519/04"},  // Ctrl-Y
      {{"aZ "}, false, "key 1E61/00; key 2C5A/00; key 3920/00"},
      {{"+-"}, false, "key 0D2B/00; key 0C2D/00"},  // the main keyboard's
      {{"\x1bOk\x1bOm"}, false, "key 4E2B/00; key 4A2D/00"},  // the keypad's
      {{"\x1bOM"}, false, "key 1C0D/00"},  // keypad Enter
      {{"\x1bOq"}, false, "key 4F31/00"},  // keypad 1
      {{"äöüÄÖÜß"}, false,
       "key 0084/00; key 0094/00; key 0081/00; key 008E/00; key 0099/00; key 009A/00; key 00E1/00"},
      {{"a€b"}, false, "key 1E61/00; key 00D5/00; key 3062/00"},  // the euro sign of 858
      {{"\xff" "a"}, false, "key 1E61/00"},          // invalid UTF-8 is dropped
      {{"\xc3" "a"}, false, "key 1E61/00"},
  });
}

// Typed or pasted characters that the code page lacks: a typographic one
// comes as the keys of its plain form, any other is reported as refused,
// never dropped unseen.
TEST(KeyDecoder, TypographicCharactersComeAsTheirPlainFormsOthersAreRefused) {
  RunCases({
      {{"„“”″"}, false, "key 2822/00; key 2822/00; key 2822/00; key 2822/00"},
      {{"‚‘’′"}, false, "key 2827/00; key 2827/00; key 2827/00; key 2827/00"},
      {{"–—‑‒−"}, false, "key 0C2D/00; key 0C2D/00; key 0C2D/00; key 0C2D/00; key 0C2D/00"},
      {{"…"}, false, "key 342E/00; key 342E/00; key 342E/00"},
      {{"\u202f\u2009"}, false, "key 3920/00; key 3920/00"},  // narrow no-break, thin space
      {{"\u00a0«»"}, false, "key 00FF/00; key 00AE/00; key 00AF/00"},  // in code page 850
      {{"a😀b"}, false, "key 1E61/00; refused U+1F600; key 3062/00"},
      {{"中"}, false, "refused U+4E2D"},
      // Pasted in pieces: the character is whole only with its last byte.
      {{"\xe2\x80", "\xa6"}, false, "key 342E/00; key 342E/00; key 342E/00"},
      {{"\xf0\x9f", "\x98\x80"}, false, "refused U+1F600"},
  });
}

TEST(KeyDecoder, AltLettersAndDigits) {
  RunCases({
      {{"\x1bx"}, false, "key 2D00/08"},
      {{"\x1bX"}, false, "key 2D00/08"},
      {{"\x1b" "a"}, false, "key 1E00/08"},
      {{"\x1b" "1"}, false, "key 7800/08"},
      {{"\x1b" "9"}, false, "key 8000/08"},
      {{"\x1b" "0"}, false, "key 8100/08"},
      {{"\x1b\r"}, false, "key 1C00/08"},
      {{"\x1b "}, false, "key 3900/08"},  // Alt-Space, the system menu's key
      {{"\x1bä"}, false, "key 0084/08"},
      // Alt-minus and Alt-plus (the mood keys without a keypad); "=" shares
      // the plus key on US layouts.
      {{"\x1b-"}, false, "key 8200/08"},
      {{"\x1b+"}, false, "key 8300/08"},
      {{"\x1b="}, false, "key 8300/08"},
      {{"\x1b+", "\x1b-"}, false, "key 8300/08; key 8200/08"},
  });
}

TEST(KeyDecoder, MouseReports) {
  RunCases({
      {{"\x1b[<0;5;3M"}, false, "mouse press 4,2 b1/00"},
      {{"\x1b[<0;5;3m"}, false, "mouse release 4,2 b1/00"},
      {{"\x1b[<2;80;25M"}, false, "mouse press 79,24 b2/00"},
      {{"\x1b[<1;1;1M"}, false, "mouse press 0,0 b4/00"},
      {{"\x1b[<32;6;3M"}, false, "mouse move 5,2 b1/00"},
      {{"\x1b[<64;10;4M"}, false, "mouse wheelup 9,3 b0/00"},
      {{"\x1b[<65;10;4M"}, false, "mouse wheeldown 9,3 b0/00"},
      {{"\x1b[<20;1;1M"}, false, "mouse press 0,0 b1/07"},  // with Shift and Ctrl
      {{"\x1b[<8;1;1M"}, false, "mouse press 0,0 b1/08"},   // with Alt
      {{"\x1b[<0;120;300M"}, false, "mouse press 119,299 b1/00"},  // past X10's reach
      // X10 form: a release does not say which button; it is the one held.
      {{"\x1b[M\"%#", "\x1b[M#%#"}, false, "mouse press 4,2 b2/00; mouse release 4,2 b2/00"},
      {{"\x1b[Ma!!"}, false, "mouse wheeldown 0,0 b0/00"},
  });
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
  RunCases({
      {{"\x1b", "[1", ";2P"}, false, "key 5400/03"},
      {{"\x1b", "O", "k"}, false, "key 4E2B/00"},
      {{"\x1b[<0;5", ";3M"}, false, "mouse press 4,2 b1/00"},
      {{"\x1b[M", " !", "!"}, false, "mouse press 0,0 b1/00"},
      {{"\xc3", "\xa4"}, false, "key 0084/00"},
      {{"\x1b", "x"}, false, "key 2D00/08"},
      {{"a\x1b[2", "1~b"}, false, "key 1E61/00; key 4400/00; key 3062/00"},
  });
}

TEST(KeyDecoder, PauseDecidesWhatAnEscapeMeant) {
  RunCases({
      {{"\x1b"}, false, ""},  // may still become a sequence
      {{"\x1b"}, true, "key 011B/00"},
      {{"\x1b\x1b"}, true, "key 011B/00; key 011B/00"},
      {{"\x1b\x1b[A"}, false, "key 011B/00; key 4800/00"},
      {{"\x1b["}, true, "key 1A00/08"},  // Alt-[
      {{"\x1bO"}, true, "key 1800/08"},  // Alt-O
      {{"\x1b[1;"}, true, ""},           // broken off: dropped
      {{"\xc3"}, true, ""},
  });
}

TEST(KeyDecoder, EscapeFollowedByAKeyAfterThePauseStaysEsc) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_TRUE(decoder.waitingForMore());
  EXPECT_FALSE(decoder.hasInput());
  decoder.inputPaused();
  EXPECT_FALSE(decoder.waitingForMore());
  decoder.feed("x");
  EXPECT_EQ(DrainAll(decoder), "key 011B/00; key 2D78/00");
  EXPECT_EQ(decoder.takeInput().kind, InputKind::None);
}

TEST(KeyDecoder, UnknownSequencesAndRepliesAreSkippedWhole) {
  RunCases({
      {{"\x1b[99~a"}, false, "key 1E61/00"},
      {{"\x1b[?1;2cb"}, false, "key 3062/00"},  // a device attributes reply
      {{"\x1b[E"}, false, ""},                  // keypad 5 without Num Lock
      {{"\x1b[12\x1b[A"}, false, "key 4800/00"},  // a broken sequence, then Up
      {{std::string("\x1b[") + std::string(60, '1') + "~x"}, false, "key 2D78/00"},
  });
}

TEST(KeyDecoder, EndlessGarbageIsNotHeldForEver) {
  KeyDecoder decoder;
  decoder.feed("\x1b[");
  for (int i = 0; i < 100; ++i) decoder.feed("1;");
  EXPECT_FALSE(decoder.waitingForMore());
  decoder.feed("1~q");  // the end of the garbage, then a key
  EXPECT_EQ(DrainAll(decoder), "key 1071/00");
}

// However the bytes are cut into reads, the same input comes out: a
// sequence is never half taken as text because it arrived in two pieces.
TEST(KeyDecoder, ReadBoundariesDoNotChangeTheResult) {
  static const char* const kFragments[] = {
      "\x1b", "[", "O", "<", "1", "2", "5", ";", "~", "M", "m", "A", "P", "Z", "k",
      "x", "\xc3", "\xa4", "\xe2\x82\xac", "\r", "\x7f", "$", "?", " ", "[[",
  };
  std::mt19937 random(20241216);
  std::uniform_int_distribution<size_t> pick(0, std::size(kFragments) - 1);
  std::uniform_int_distribution<int> length(1, 30);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    for (int i = length(random); i > 0; --i) bytes += kFragments[pick(random)];

    KeyDecoder whole;
    whole.feed(bytes);
    KeyDecoder piecewise;
    std::uniform_int_distribution<size_t> cut(1, 4);
    for (size_t position = 0; position < bytes.size();) {
      size_t size = std::min(cut(random), bytes.size() - position);
      piecewise.feed(std::string_view(bytes).substr(position, size));
      position += size;
    }
    EXPECT_EQ(whole.waitingForMore(), piecewise.waitingForMore()) << Printable({bytes});
    whole.inputPaused();
    piecewise.inputPaused();
    ASSERT_EQ(DrainAll(whole), DrainAll(piecewise)) << Printable({bytes});
    EXPECT_FALSE(whole.waitingForMore());
  }
}

}  // namespace
}  // namespace tk
