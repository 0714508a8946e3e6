#include "toolkit/editor/editor_text.h"

#include <gtest/gtest.h>

#include <random>

#include "codepage/codepage.h"

namespace tk {
namespace {

constexpr uint8_t kShift = modifier::Shift;

// Keys typed as text: every byte is a character key, "\r" is Enter.
void Type(EditorText& editor, std::string_view bytes) {
  for (char byte : bytes) {
    if (byte == '\r') {
      editor.handleKey(key::Enter, 0);
    } else {
      editor.handleKey(KeyCodeOfCharacter(static_cast<uint8_t>(byte)), 0);
    }
  }
}

void Press(EditorText& editor, KeyCode code, int times = 1, uint8_t modifiers = 0) {
  for (int i = 0; i < times; ++i) editor.handleKey(code, modifiers);
}

TEST(EditorTextTest, EnterInsertsCrLfAndTextRoundTripsByteForByte) {
  EditorText editor(8191);
  Type(editor, Cp850FromUtf8("Grüße\rÄrger"));
  EXPECT_EQ(editor.text(), Cp850FromUtf8("Grüße\r\nÄrger"));
  EXPECT_EQ(editor.lineCount(), 2u);

  // Every byte value survives setText and getText unchanged, lone CR and LF
  // included.
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  all += "\r\n\n\r";
  editor.setText(all.data(), all.size());
  char out[8191];
  size_t length = editor.getText(out, sizeof out);
  EXPECT_EQ(std::string(out, length), all);
}

TEST(EditorTextTest, SetTextCutsAtCapacity) {
  EditorText editor(5);
  editor.setText("abcdefgh", 8);
  EXPECT_EQ(editor.text(), "abcde");
}

TEST(EditorTextTest, LineBreaksAreOneUnit) {
  EditorText editor(100);
  editor.setViewSize(20, 5);
  editor.setText("ab\r\ncd");
  Press(editor, key::End);                       // end of line 0
  EXPECT_EQ(editor.cursor(), 2u);
  Press(editor, key::Right);                     // over the whole break
  EXPECT_EQ(editor.cursor(), 4u);
  Press(editor, key::Left);
  EXPECT_EQ(editor.cursor(), 2u);
  Press(editor, key::Del);                       // joins the lines
  EXPECT_EQ(editor.text(), "abcd");
  Press(editor, key::Enter);
  EXPECT_EQ(editor.text(), "ab\r\ncd");
  EXPECT_EQ(editor.cursor(), 4u);
  Press(editor, key::Backspace);                 // removes CR and LF
  EXPECT_EQ(editor.text(), "abcd");

  // A position between CR and LF is never taken.
  editor.setText("ab\r\ncd");
  editor.setCursor(3, false);
  EXPECT_EQ(editor.cursor(), 2u);
  editor.setCursor(4, false);
  editor.pointAt(10, 0, false);                  // beyond the end of line 0
  EXPECT_EQ(editor.cursor(), 2u);

  // Lone CR and lone LF end lines too.
  editor.setText("a\rb\nc");
  EXPECT_EQ(editor.lineCount(), 3u);
  EXPECT_EQ(editor.lineEnd(0), 1u);
  EXPECT_EQ(editor.lineStart(2), 4u);
}

TEST(EditorTextTest, CursorMovement) {
  EditorText editor(200);
  editor.setViewSize(20, 2);
  editor.setText("one two\r\n\tx\r\nthree, four\r\nz");
  struct Step {
    KeyCode key;
    uint8_t modifiers;
    size_t cursor;
  };
  const Step steps[] = {
      {key::CtrlRight, 0, 4},   // start of "two"
      {key::CtrlRight, 0, 10},  // over the break and the tab to "x"
      {key::CtrlLeft, 0, 4},
      {key::CtrlLeft, 0, 0},
      {key::End, 0, 7},
      {key::Down, 0, 9},        // column 7 lies inside the tab: on the tab
      {key::Down, 0, 20},       // the goal column 7 again on line 2
      {key::Up, 0, 9},
      {key::End, 0, 11},
      {key::Home, 0, 9},
      {key::CtrlEnd, 0, 27},
      {key::CtrlHome, 0, 0},
      {key::PgDn, 0, 13},       // two rows down
      {key::PgDn, 0, 26},
      {key::PgUp, 0, 9},
      {key::Left, kShift, 7},   // Shift still moves, over the whole break
  };
  for (const Step& step : steps) {
    editor.handleKey(step.key, step.modifiers);
    EXPECT_EQ(editor.cursor(), step.cursor) << "key " << std::hex << step.key;
  }
}

TEST(EditorTextTest, TabsExpandToStopsOfEight) {
  EditorText editor(100);
  editor.setText("a\tb\t\tc");
  EXPECT_EQ(editor.columnOf(1), 1);
  EXPECT_EQ(editor.columnOf(2), 8);   // b
  EXPECT_EQ(editor.columnOf(4), 16);
  EXPECT_EQ(editor.columnOf(5), 24);  // c
  EXPECT_EQ(editor.positionAtColumn(0, 5), 1u);   // inside the first tab
  EXPECT_EQ(editor.positionAtColumn(0, 8), 2u);
  EXPECT_EQ(editor.positionAtColumn(0, 99), 6u);
  EXPECT_EQ(editor.widestLine(), 25);
}

TEST(EditorTextTest, WindowFollowsTheCursorSidewaysAndDown) {
  EditorText editor(1000);
  editor.setViewSize(10, 3);
  editor.setText(std::string(30, 'x') + "\r\n1\r\n2\r\n3\r\n4");
  Press(editor, key::End);
  EXPECT_EQ(editor.leftColumn(), 21);  // column 30 is the last visible one
  Press(editor, key::Home);
  EXPECT_EQ(editor.leftColumn(), 0);
  Press(editor, key::Down, 4);
  EXPECT_EQ(editor.topLine(), 2u);
  editor.scrollTo(0, 0);               // a scroll bar moves the window only
  EXPECT_EQ(editor.cursorLine(), 4u);
  editor.pointAt(0, 1, false);
  EXPECT_EQ(editor.cursorLine(), 1u);
}

TEST(EditorTextTest, SelectionAndClipboard) {
  Clipboard clipboard;
  EditorText editor(100, &clipboard);
  editor.setText("Hallo Welt");
  Press(editor, key::Right, 5, kShift);
  EXPECT_EQ(editor.selectedText(), "Hallo");
  Press(editor, key::CtrlIns);
  EXPECT_EQ(clipboard.text(), "Hallo");
  Press(editor, key::CtrlEnd);
  EXPECT_FALSE(editor.hasSelection());
  Press(editor, key::ShiftIns);
  EXPECT_EQ(editor.text(), "Hallo WeltHallo");

  Press(editor, key::Left, 5, kShift);
  Press(editor, key::ShiftDel);        // cut
  EXPECT_EQ(editor.text(), "Hallo Welt");
  EXPECT_EQ(clipboard.text(), "Hallo");

  // Typing replaces a selection; Del removes one.
  Press(editor, key::CtrlHome);
  Press(editor, key::CtrlRight, 1, kShift);
  EXPECT_EQ(editor.selectedText(), "Hallo ");
  Type(editor, "X");
  EXPECT_EQ(editor.text(), "XWelt");
  Press(editor, key::End, 1, kShift);
  Press(editor, key::Del);
  EXPECT_EQ(editor.text(), "X");

  // The mouse selects: click, then drag with extend.
  editor.setText("abc\r\ndef");
  editor.setViewSize(10, 5);
  editor.pointAt(1, 0, false);
  editor.pointAt(2, 1, true);
  EXPECT_EQ(editor.selectedText(), "bc\r\nde");

  // Copy with nothing selected keeps the clipboard.
  editor.setCursor(0, false);
  EXPECT_EQ(editor.handleKey(key::CtrlIns, 0), EditorText::KeyResult::Refused);
  EXPECT_EQ(clipboard.text(), "Hallo");
}

TEST(EditorTextTest, OverwriteModeKeepsLineBreaks) {
  EditorText editor(100);
  editor.setText("ab\r\ncd");
  Press(editor, key::Ins);
  EXPECT_TRUE(editor.overwrite());
  Type(editor, "XYZ");  // replaces a, b, then inserts before the break
  EXPECT_EQ(editor.text(), "XYZ\r\ncd");
}

TEST(EditorTextTest, UndoTheLastEdit) {
  EditorText editor(100);
  editor.setText("Tag");
  Press(editor, key::End);
  Type(editor, "eszeit");
  Press(editor, 0x0E00);  // Alt-Backspace: the whole typing run
  EXPECT_EQ(editor.text(), "Tag");
  EXPECT_EQ(editor.cursor(), 3u);
  Press(editor, 0x0E00);  // again: the run is back
  EXPECT_EQ(editor.text(), "Tageszeit");

  Press(editor, key::Backspace, 4);
  EXPECT_EQ(editor.text(), "Tages");
  Press(editor, 0x1615);  // Ctrl-U
  EXPECT_EQ(editor.text(), "Tageszeit");

  // A movement ends the run: only the part after it is undone.
  editor.setText("");
  Type(editor, "ab");
  Press(editor, key::Left);
  Press(editor, key::Right);
  Type(editor, "cd");
  Press(editor, 0x0E00);
  EXPECT_EQ(editor.text(), "ab");

  // Overwritten characters come back.
  editor.setText("abcd");
  editor.setOverwrite(true);
  Type(editor, "XY");
  Press(editor, 0x0E00);
  EXPECT_EQ(editor.text(), "abcd");

  // A cut of several lines is one edit.
  editor.setOverwrite(false);
  editor.setText("1\r\n2\r\n3");
  Press(editor, key::CtrlEnd, 1, kShift);
  Press(editor, key::ShiftDel);
  EXPECT_EQ(editor.text(), "");
  Press(editor, 0x0E00);
  EXPECT_EQ(editor.text(), "1\r\n2\r\n3");

  editor.setText("x");
  EXPECT_EQ(editor.undo(), EditorText::KeyResult::Refused);  // new text: nothing to undo
}

TEST(EditorTextTest, FullBufferRefusesInputWhole) {
  Clipboard clipboard;
  EditorText editor(8, &clipboard);
  editor.setText("abcdefg");  // one byte free
  Press(editor, key::CtrlEnd);
  EXPECT_EQ(editor.handleKey(key::Enter, 0), EditorText::KeyResult::Refused);  // needs two
  EXPECT_EQ(editor.handleKey(KeyCodeOfCharacter('h'), 0), EditorText::KeyResult::Edited);
  EXPECT_EQ(editor.handleKey(KeyCodeOfCharacter('i'), 0), EditorText::KeyResult::Refused);
  EXPECT_EQ(editor.text(), "abcdefgh");

  clipboard.setText("XY");
  EXPECT_EQ(editor.paste(), EditorText::KeyResult::Refused);
  EXPECT_EQ(editor.text(), "abcdefgh");
  // A paste fits when the selection it replaces makes room.
  Press(editor, key::Left, 2, kShift);
  EXPECT_EQ(editor.paste(), EditorText::KeyResult::Edited);
  EXPECT_EQ(editor.text(), "abcdefXY");
  clipboard.setText("123");
  Press(editor, key::Left, 2, kShift);
  EXPECT_EQ(editor.paste(), EditorText::KeyResult::Refused);
  EXPECT_EQ(editor.text(), "abcdefXY");

  // Overwriting needs no room.
  Press(editor, key::Home);
  editor.setOverwrite(true);
  EXPECT_EQ(editor.handleKey(KeyCodeOfCharacter('A'), 0), EditorText::KeyResult::Edited);
  EXPECT_EQ(editor.text(), "AbcdefXY");
}

TEST(EditorTextTest, LineTableStaysRightThroughRandomEdits) {
  // Edits anywhere, with breaks made and broken up, against a table built
  // from scratch after every step.
  std::mt19937 random(7);
  EditorText editor(300);
  editor.setViewSize(20, 5);
  const std::string pieces[] = {"a", "\r", "\n", "\r\n", "xy", "\t"};
  for (int step = 0; step < 2000; ++step) {
    editor.setCursor(random() % (editor.length() + 1), false);
    switch (random() % 4) {
      case 0:
      case 1: editor.insertText(pieces[random() % 6]); break;
      case 2: editor.backspace(); break;
      case 3: editor.deleteForward(); break;
    }
    std::string text = editor.text();
    std::vector<size_t> expected{0};
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (text[i] == '\r' || text[i] == '\n') expected.push_back(i + 1);
    }
    ASSERT_EQ(editor.lineCount(), expected.size()) << "step " << step;
    for (size_t line = 0; line < expected.size(); ++line) {
      ASSERT_EQ(editor.lineStart(line), expected[line]) << "step " << step << " line " << line;
    }
  }
}

}  // namespace
}  // namespace tk
