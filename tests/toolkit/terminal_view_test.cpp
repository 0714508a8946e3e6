#include "toolkit/widgets/terminal_view.h"

#include <gtest/gtest.h>

#include "toolkit/core/scroll_bar.h"
#include "toolkit_fixture.h"

namespace tk {
namespace {

using testing::TestProgram;

// A window of 22 x 6 at the desktop's corner with standard scroll bars that
// handle the keyboard; the view (20 x 4) starts at screen (1, 2).
struct TerminalFixture : testing::TestProgramOnScreen {
  explicit TerminalFixture(size_t capacity = kTerminalBufferSize) {
    window = new Window(Rect(0, 0, 22, 6), "Text", 1);
    vertical = window->standardScrollBar(true);
    horizontal = window->standardScrollBar(false);
    vertical->setKeyboardHandling(true);
    horizontal->setKeyboardHandling(true);
    view = new TerminalView(Rect(1, 1, 21, 5), horizontal, vertical, capacity);
    window->insert(view);
    program.insertWindow(window);
  }
  void press(KeyCode code) {
    Event event = Event::KeyPress(code);
    program.handleEvent(event);
  }
  std::string row(int y) { return terminal.text(1, 2 + y, 20); }

  Window* window;
  ScrollBar* vertical;
  ScrollBar* horizontal;
  TerminalView* view;
};

TEST(TerminalViewTest, ShowsLfLinesAndScrollsWithTheBarsKeys) {
  TerminalFixture f;
  std::string text;
  for (int i = 1; i <= 10; ++i) text += "Zeile " + std::to_string(i) + "\n";
  text += "\tTab und eine lange Zeile\n";
  f.view->setText(text);
  EXPECT_EQ(f.view->lineCount(), 11u);  // the final LF starts no line
  EXPECT_EQ(f.view->limit(), (Point{32, 11}));
  EXPECT_EQ(f.row(0), "Zeile 1             ");
  EXPECT_EQ(f.row(3), "Zeile 4             ");

  f.press(key::Down);
  EXPECT_EQ(f.view->delta(), (Point{0, 1}));
  EXPECT_EQ(f.row(0), "Zeile 2             ");
  f.press(key::PgDn);
  f.press(key::PgDn);
  f.press(key::PgDn);
  EXPECT_EQ(f.view->delta(), (Point{0, 7}));  // the last line at the bottom
  EXPECT_EQ(f.row(3), "        Tab und eine");
  f.press(key::Right);
  EXPECT_EQ(f.row(3), "       Tab und eine ");
  f.press(key::Home);
  EXPECT_EQ(f.view->delta().x, 0);

  // The owner sets the limits and the position itself, as a viewer does.
  f.view->setLimit(78, 11);
  f.view->scrollTo(0, 5);
  EXPECT_EQ(f.row(0), "Zeile 6             ");
  EXPECT_EQ(f.vertical->value(), 5);
  f.view->scrollTo(0, 100);
  EXPECT_EQ(f.view->delta().y, 7);
  EXPECT_EQ(f.view->line(10), "\tTab und eine lange Zeile");
  EXPECT_EQ(f.view->line(11), "");
}

TEST(TerminalViewTest, BufferIsARingOfWholeLines) {
  TerminalFixture f(20);
  f.view->append("eins\nzwei\n");
  f.view->append("drei\nvier\n");
  EXPECT_EQ(f.view->text(), "eins\nzwei\ndrei\nvier\n");
  f.view->append("fuenf\n");  // 26 bytes: "eins\n" and "zwei\n" go
  EXPECT_EQ(f.view->text(), "drei\nvier\nfuenf\n");
  EXPECT_EQ(f.row(0), "drei                ");
  f.view->append("sechs\nsieben\n");  // the view follows the end
  EXPECT_EQ(f.view->text(), "fuenf\nsechs\nsieben\n");
  // A text longer than the buffer keeps its end, from a line start on.
  f.view->append("aaaaaaaaaa\nbbbbbbbbbb\ncccc\n");
  EXPECT_EQ(f.view->text(), "bbbbbbbbbb\ncccc\n");
}

TEST(TerminalViewTest, TextIsCutAtTheLargestBuffer) {
  TerminalFixture f(100000);
  EXPECT_EQ(f.view->capacity(), 65520u);
  f.view->setText(std::string(70000, 'x'));
  EXPECT_EQ(f.view->text().size(), 65520u);
  EXPECT_EQ(f.view->limit(), (Point{65520, 1}));
}

}  // namespace
}  // namespace tk
