#include "toolkit/editor/editor.h"

#include <gtest/gtest.h>

#include "toolkit/core/scroll_bar.h"
#include "toolkit_fixture.h"
#include "widget_helpers.h"

namespace tk {
namespace {

using testing::Attributes;
using testing::Click;
using testing::Cp;
using testing::TestProgram;

// Blue window colours: text yellow on blue, selection blue on grey.
constexpr uint8_t kText = 0x1E;
constexpr uint8_t kSelected = 0x71;

class CountingEditor : public Editor {
 public:
  using Editor::Editor;
  int edits = 0;

 protected:
  void textEdited() override { ++edits; }
};

// A window at the desktop's top-left corner with an editor of 20 columns
// and 5 rows at screen (1, 2) and a vertical scroll bar at column 21.
struct EditorFixture : testing::TestProgramOnScreen {
  explicit EditorFixture(size_t capacity = 8191) {
    window = new Window(Rect(0, 0, 23, 7), "Text", 1);
    bar = new ScrollBar(Rect(21, 1, 22, 6));
    window->insert(bar);
    editor = new CountingEditor(Rect(1, 1, 21, 6), nullptr, bar, capacity);
    window->insert(editor);
    program.insertWindow(window);
  }
  void press(KeyCode code, uint8_t modifiers = 0, int times = 1) {
    for (int i = 0; i < times; ++i) {
      Event event = Event::KeyPress(code, modifiers);
      program.handleEvent(event);
    }
  }
  void type(const char* utf8) {
    for (unsigned char c : Cp(utf8)) {
      press(c == '\r' ? key::Enter : c == '\t' ? key::Tab : KeyCodeOfCharacter(c));
    }
  }
  std::string row(int y) { return terminal.text(1, 2 + y, 20); }

  Window* window;
  ScrollBar* bar;
  CountingEditor* editor;
};

TEST(EditorTest, TypingShowsTextWithTabsAndCursor) {
  EditorFixture f;
  f.type("Grüße\r\tEins\rx");
  EXPECT_EQ(f.editor->text(), Cp("Grüße\r\n\tEins\r\nx"));
  EXPECT_EQ(f.row(0), "Grüße               ");
  EXPECT_EQ(f.row(1), "        Eins        ");
  EXPECT_EQ(f.row(2), "x                   ");
  EXPECT_EQ(f.terminal.cell(1, 2).attribute, kText);
  EXPECT_EQ(f.editor->cursor(), (Point{1, 2}));
  EXPECT_EQ(f.terminal.cursorX(), 2);
  EXPECT_EQ(f.terminal.cursorY(), 4);
  EXPECT_EQ(f.editor->edits, 13);

  // Moving the cursor changes nothing and is no edit.
  f.press(key::Up);
  EXPECT_EQ(f.editor->cursor(), (Point{0, 1}));  // column 1 lies inside the tab: on it
  EXPECT_EQ(f.editor->edits, 13);
}

TEST(EditorTest, LongLinesScrollSideways) {
  EditorFixture f;
  f.type("abcdefghijklmnopqrstuvwxyz");
  // The cursor behind the "z" is in the last column.
  EXPECT_EQ(f.row(0), "hijklmnopqrstuvwxyz ");
  EXPECT_EQ(f.editor->cursor(), (Point{19, 0}));
  f.press(key::Home);
  EXPECT_EQ(f.row(0), "abcdefghijklmnopqrst");
}

TEST(EditorTest, SelectionIsDrawnAndCutPasteWorks) {
  EditorFixture f;
  const std::string text = Cp("Tagebuch\r\nEintrag");
  f.editor->setText(text.data(), text.size());
  f.press(key::Right, modifier::Shift, 4);
  EXPECT_EQ(Attributes(f.terminal, 1, 2, 5),
            (std::vector<uint8_t>{kSelected, kSelected, kSelected, kSelected, kText}));
  f.press(key::ShiftDel);
  EXPECT_EQ(f.row(0), "buch                ");
  f.press(key::CtrlEnd);
  f.press(key::ShiftIns);
  EXPECT_EQ(f.row(1), "EintragTage         ");

  // A selected line break shows as one selected cell behind its line.
  f.press(key::CtrlHome);
  f.press(key::End);
  f.press(key::Right, modifier::Shift);
  EXPECT_EQ(f.terminal.cell(1 + 4, 2).attribute, kSelected);
  EXPECT_EQ(f.terminal.cell(1 + 5, 2).attribute, kText);
}

// The clipboard belongs to the program: what one editor cuts, another of
// the same program pastes, while a second program (a second test in the
// same process) starts with an empty one.
TEST(EditorTest, EditorsShareTheClipboardOfTheirProgramOnly) {
  EditorFixture f;
  auto* second = new Editor(Rect(1, 1, 21, 6), nullptr, nullptr, 100);
  auto* window = new Window(Rect(30, 0, 53, 7), "Zwei", 2);
  window->insert(second);
  f.program.insertWindow(window);
  const std::string text = Cp("Tagebuch");
  f.editor->setText(text.data(), text.size());
  f.window->select();
  f.press(key::Right, modifier::Shift, 4);
  f.press(key::CtrlIns);  // copy
  EXPECT_EQ(f.program.clipboard().text(), "Tage");
  window->select();
  f.press(key::ShiftIns);
  EXPECT_EQ(second->text(), "Tage");

  EditorFixture other;
  other.press(key::ShiftIns);
  EXPECT_EQ(other.editor->text(), "");
  EXPECT_TRUE(other.program.clipboard().empty());
}

TEST(EditorTest, ColourIndexesForDialogs) {
  EditorFixture f;
  f.window->setScheme(WindowScheme::Dialog);
  f.editor->setColourIndexes(19, 20);  // the dialog's input line colours
  f.editor->setText("ab", 2);
  f.press(key::Right, modifier::Shift);
  EXPECT_EQ(Attributes(f.terminal, 1, 2, 2), (std::vector<uint8_t>{0x2F, 0x1F}));
}

TEST(EditorTest, ScrollBarFollowsAndMovesTheWindow) {
  EditorFixture f;
  std::string text;
  for (int i = 0; i < 30; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
  f.editor->setText(text.data(), text.size());
  EXPECT_EQ(f.bar->maximum(), 31 - 5);
  f.press(key::CtrlEnd);
  EXPECT_EQ(f.bar->value(), 26);
  EXPECT_EQ(f.row(4), "                    ");
  EXPECT_EQ(f.row(3), "Zeile 29            ");
  f.press(key::PgUp);
  EXPECT_EQ(f.bar->value(), 21);

  // Moving the bar scrolls the text and leaves the cursor where it is.
  f.bar->setValue(0);
  EXPECT_EQ(f.row(0), "Zeile 0             ");
  EXPECT_EQ(f.editor->model().cursorLine(), 25u);
}

TEST(EditorTest, MouseClickPlacesTheCursorAndDragSelects) {
  EditorFixture f;
  const std::string text = "eins\r\nzwei\r\ndrei";
  f.editor->setText(text.data(), text.size());
  Click(f.program, f.terminal, {3, 3});  // "zwei", column 2
  EXPECT_EQ(f.editor->model().cursor(), 8u);
  f.terminal.pushMouse(MouseAction::Move, 4, 4);
  Click(f.program, f.terminal, {2, 2});
  EXPECT_EQ(f.editor->model().selectedText(), "ins\r\nzwei\r\ndre");
  // Beyond the end of a line the cursor stays at its end.
  Click(f.program, f.terminal, {15, 2});
  EXPECT_EQ(f.editor->model().cursor(), 4u);
  // Shift extends the selection; a double click selects a word.
  f.terminal.pushMouse(MouseAction::Release, 2, 3);
  Event shifted;
  shifted.what = ev::MouseDown;
  shifted.mouse.where = {2, 3};
  shifted.mouse.modifiers = modifier::Shift;
  f.program.handleEvent(shifted);
  EXPECT_EQ(f.editor->model().selectedText(), "\r\nz");
  Click(f.program, f.terminal, {3, 3}, true);
  EXPECT_EQ(f.editor->model().selectedText(), "zwei");
}

TEST(EditorTest, FullBufferRefusesTypingAndTextRoundTrips) {
  EditorFixture f;
  std::string text;
  while (text.size() + 100 <= 8191) text += std::string(98, '\x84') + "\r\n";  // ä
  text += std::string(8191 - text.size(), '\x99');                             // Ö
  f.editor->setText(text.data(), text.size());
  f.press(key::CtrlEnd);
  f.type("x");
  f.press(key::Enter);
  EXPECT_EQ(f.editor->edits, 0);
  char out[8191];
  ASSERT_EQ(f.editor->getText(out, sizeof out), 8191u);
  EXPECT_EQ(std::string(out, 8191), text);
  // Room again after a Backspace, for one character only.
  f.press(key::Backspace);
  f.type("xy");
  EXPECT_EQ(f.editor->length(), 8191u);
  EXPECT_EQ(f.editor->text().back(), 'x');
}

}  // namespace
}  // namespace tk
