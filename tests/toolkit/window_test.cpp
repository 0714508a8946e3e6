#include <gtest/gtest.h>

#include "toolkit/widgets/button.h"
#include "toolkit/core/dialog.h"
#include "toolkit/widgets/static_text.h"
#include "toolkit_fixture.h"

namespace tk {
namespace {

using testing::Cp;
using testing::TestProgram;

// A window that counts the program messages it receives and can refuse to
// close.
class CountingWindow : public Window {
 public:
  CountingWindow(const Rect& bounds, int number) : Window(bounds, Cp("Fenster"), number) {}
  ~CountingWindow() override { ++destroyed; }
  static inline int destroyed = 0;
  int messages = 0;
  int close_checks = 0;
  bool allow_close = true;
  void handleEvent(Event& event) override {
    if (event.isProgramMessage() && event.message.command == 1005) {
      ++messages;
      clearEvent(event);
      return;
    }
    if (event.isBroadcast(2000) && event.message.value == number()) {
      clearEvent(event);
      return;
    }
    Window::handleEvent(event);
  }
  bool valid(Command command) override {
    if (command == cm::Close || command == cm::Quit) {
      ++close_checks;
      return allow_close;
    }
    return Window::valid(command);
  }
};

class WindowTest : public testing::TestProgramTest {
 protected:
  WindowTest() {
    first = new CountingWindow(Rect(0, 0, 30, 10), 1);
    second = new CountingWindow(Rect(10, 5, 40, 15), 2);
    program.insertWindow(first);
    program.insertWindow(second);
  }
  CountingWindow* first;
  CountingWindow* second;
};

TEST_F(WindowTest, ActiveWindowHasDoubleFrameInactiveSingle) {
  EXPECT_EQ(terminal.text(10, 6, 1), "╔");
  // The first window's top left corner is not covered: single frame, no icons.
  EXPECT_EQ(terminal.text(0, 1, 30), "┌───────── Fenster ────1─────┐");
  EXPECT_EQ(terminal.cell(0, 1).attribute, 0x17);
  EXPECT_TRUE(second->focused());
}

TEST_F(WindowTest, ProgramMessagesReachOnlyTheFocusedWindow) {
  terminal.pushKey(key::F6);  // the first window comes to the front
  program.putEvent(Event::Message(ev::ProgramMessage, 1005));
  program.run();
  // The queued message came first, while the second window had the focus.
  EXPECT_EQ(second->messages + first->messages, 1);
  EXPECT_EQ(second->messages, 1);
  Event again = Event::Message(ev::ProgramMessage, 1005);
  program.handleEvent(again);
  EXPECT_EQ(first->messages, 1);
  EXPECT_EQ(second->messages, 1);
}

TEST_F(WindowTest, BroadcastReturnsTheWindowThatAnswered) {
  EXPECT_EQ(tk::Message(program.desktop(), ev::Broadcast, 2000, nullptr, 1), first);
  EXPECT_EQ(tk::Message(program.desktop(), ev::Broadcast, 2000, nullptr, 2), second);
  EXPECT_EQ(tk::Message(program.desktop(), ev::Broadcast, 2000, nullptr, 3), nullptr);
}

TEST_F(WindowTest, F6AndShiftF6CycleAltDigitSelects) {
  Event f6 = Event::Message(ev::Command, cm::Next);
  program.handleEvent(f6);
  EXPECT_TRUE(first->focused());
  EXPECT_EQ(program.desktop()->frontmost(), first);
  Event back = Event::Message(ev::Command, cm::Prev);
  program.handleEvent(back);
  EXPECT_TRUE(second->focused());
  Event alt1 = Event::KeyPress(key::AltDigit(1));
  program.handleEvent(alt1);
  EXPECT_TRUE(first->focused());
  EXPECT_EQ(terminal.text(0, 1, 1), "╔");
  EXPECT_EQ(terminal.text(39, 6, 1), "┐");
}

TEST_F(WindowTest, AltF3ClosesAfterAskingValid) {
  second->allow_close = false;
  Event close = Event::Message(ev::Command, cm::Close);
  program.handleEvent(close);
  EXPECT_EQ(second->close_checks, 1);
  EXPECT_EQ(program.desktop()->frontmost(), second);
  second->allow_close = true;
  terminal.pushKey(key::AltFunctionKey(3));  // through the status line's hidden key
  program.run();
  // The window is gone, the first one has the focus again... then quit
  // asked the first window too.
  EXPECT_GE(first->close_checks, 1);
  EXPECT_EQ(terminal.text(39, 10, 1), "░");
}

TEST_F(WindowTest, ClickOnCloseIconCloses) {
  terminal.pushClick(13, 6);
  terminal.pushIdle();
  int destroyed = CountingWindow::destroyed;
  program.run();
  EXPECT_EQ(CountingWindow::destroyed, destroyed + 1);
  EXPECT_EQ(program.desktop()->frontmost(), first);
  EXPECT_EQ(terminal.text(35, 12, 3), "░░░");
}

TEST_F(WindowTest, DragTitleMovesAndCornerResizes) {
  terminal.pushMouse(MouseAction::Press, 20, 6);
  terminal.pushMouse(MouseAction::Move, 25, 8);
  terminal.pushMouse(MouseAction::Release, 25, 8);
  terminal.pushMouse(MouseAction::Press, 44, 17);  // lower right corner, now at (44,17)
  terminal.pushMouse(MouseAction::Move, 49, 19);
  terminal.pushMouse(MouseAction::Release, 49, 19);
  program.run();
  // Moved by (5, 2), then grown by (5, 2).
  EXPECT_EQ(second->bounds(), Rect(15, 7, 50, 19));
}

TEST_F(WindowTest, KeyboardMoveModeAndZoom) {
  terminal.pushKey(key::CtrlFunctionKey(5));
  terminal.pushKey(key::Right);
  terminal.pushKey(key::Right);
  terminal.pushKey(key::Down);
  terminal.pushKey(key::Right, modifier::Shift);
  terminal.pushKey(key::Enter);
  program.run();
  EXPECT_EQ(second->bounds(), Rect(12, 6, 43, 16));

  Event zoom = Event::Message(ev::Command, cm::Zoom);
  program.handleEvent(zoom);
  EXPECT_EQ(second->bounds(), Rect(0, 0, 80, 23));
  zoom = Event::Message(ev::Command, cm::Zoom);
  program.handleEvent(zoom);
  EXPECT_EQ(second->bounds(), Rect(12, 6, 43, 16));
}

TEST_F(WindowTest, EscInMoveModeRestoresThePlace) {
  terminal.pushKey(key::CtrlFunctionKey(5));
  terminal.pushKey(key::Left);
  terminal.pushKey(key::Esc);
  program.run();
  EXPECT_EQ(second->bounds(), Rect(10, 5, 40, 15));
}

TEST_F(WindowTest, QuitAsksEveryWindowAndCanBeRefused) {
  first->allow_close = false;
  terminal.pushKey(key::AltX);
  terminal.pushKey(key::AltX);
  // Quit is refused while the first window says no; the script's end
  // finally forces the end so the test cannot hang.
  EXPECT_EQ(program.run(), cm::Quit);
  EXPECT_GE(first->close_checks, 2);
}

TEST_F(WindowTest, ResizeReLaysOutAndMovesWindowsIntoView) {
  terminal.pushResize(30, 12);
  program.run();
  EXPECT_EQ(program.desktop()->bounds(), Rect(0, 1, 30, 11));
  EXPECT_EQ(program.statusLine()->bounds(), Rect(0, 11, 30, 12));
  EXPECT_EQ(program.menuBar()->bounds(), Rect(0, 0, 30, 1));
  // The second window (30 x 10 at 10,5) is moved back to fit: 0,0.
  EXPECT_EQ(second->bounds(), Rect(0, 0, 30, 10));
  EXPECT_EQ(terminal.rowText(11).substr(0, 12), " Alt-X Ende ");
  EXPECT_EQ(terminal.text(0, 1, 1), "╔");
}

TEST_F(WindowTest, ViewInsertedDuringACommandIsShownAtOnce) {
  // A notice box: an unselectable, centred window inserted while a command
  // runs and removed before it returns; the screen shows it in between.
  auto* notice = new Window(Rect(22, 8, 57, 15), "Info", kNoWindowNumber);
  notice->setOptions(option::Centred);
  notice->insert(new StaticText(Rect(1, 2, 34, 3), "\x03" "Bitte warten"));
  int flushes = terminal.flushes();
  program.insert(notice);
  EXPECT_GT(terminal.flushes(), flushes);
  EXPECT_EQ(terminal.text(22, 9, 35), "┌───────────── Info ──────────────┐");
  EXPECT_EQ(terminal.text(23, 11, 33), "          Bitte warten           ");
  EXPECT_TRUE(second->focused());  // the focus stayed where it was
  program.destroy(notice);
  EXPECT_EQ(terminal.text(50, 9, 1), "░");
}

TEST_F(WindowTest, AModelessDialogClosesByItsButtonOrCloseKeyButNotByEsc) {
  auto* dialog = new Dialog(Rect(40, 2, 70, 10), "Fernbedienung");
  dialog->insert(new Button(Rect(2, 4, 14, 6), "Schlie~s~sen", cm::Close));
  program.insertWindow(dialog);
  terminal.pushKey(key::AltS);
  terminal.pushIdle();
  int destroyed = CountingWindow::destroyed;
  program.run();
  // The dialog closed by its button; quit then closed the others.
  EXPECT_EQ(program.desktop()->subviews().size(), 3u);
  EXPECT_EQ(CountingWindow::destroyed, destroyed);

  MemoryTerminal t(80, 25);
  TestProgram p(t);
  p.setUp();
  auto* modeless = new Dialog(Rect(40, 2, 70, 10), "Fernbedienung");
  p.insertWindow(modeless);
  EXPECT_EQ(p.desktop()->frontmost(), modeless);
  // Esc becomes cancel, which only a modal dialog answers: this one stays,
  // as a window does.
  Event esc = Event::KeyPress(key::Esc);
  p.handleEvent(esc);
  Event queued;
  p.getEvent(queued);
  ASSERT_TRUE(queued.isCommand(cm::Cancel));
  p.handleEvent(queued);
  EXPECT_EQ(p.desktop()->frontmost(), modeless);
  t.pushKey(key::AltFunctionKey(3));  // the close key, through the status line
  p.getEvent(queued);
  p.handleEvent(queued);
  EXPECT_EQ(p.desktop()->subviews().size(), 1u);  // the background alone
}

TEST_F(WindowTest, MovingKeepsTheSizeOfAWindowBelowTheMinimum) {
  auto* small = new Window(Rect(50, 2, 60, 5), "", kNoWindowNumber);
  program.insertWindow(small);
  terminal.pushKey(key::CtrlFunctionKey(5));
  terminal.pushKey(key::Left);
  terminal.pushKey(key::Enter);
  program.run();
  EXPECT_EQ(small->bounds(), Rect(49, 2, 59, 5));
  // Growing it is held to the minimum size.
  small->growTo(11, 3);
  EXPECT_EQ(small->size(), (Point{16, 6}));
}

}  // namespace
}  // namespace tk
