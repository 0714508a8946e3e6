#include <gtest/gtest.h>

#include "toolkit_fixture.h"

namespace tk {
namespace {

using testing::Attributes;
using testing::Cp;
using testing::TestProgram;

class MenuTest : public testing::TestProgramTest {};

TEST_F(MenuTest, F10OpensFirstMenuArrowsMoveEscCloses) {
  terminal.pushKey(key::F10);
  terminal.pushKey(key::Right);
  terminal.pushKey(key::Esc);
  program.run();
  // After Esc the box is gone and the desktop shows again.
  EXPECT_EQ(terminal.text(4, 2, 6), "░░░░░░");
  EXPECT_EQ(terminal.text(0, 0, 14), "  ≡  Tag  Ende");
  EXPECT_TRUE(program.seen.empty());
}

// A program that keeps a copy of the screen whenever the idle hook runs, so
// a test can look at an open menu.
class SnapshotProgram : public TestProgram {
 public:
  explicit SnapshotProgram(MemoryTerminal& terminal) : TestProgram(terminal), memory_(terminal) {}
  struct Shot {
    std::vector<std::string> rows;
    std::vector<std::vector<uint8_t>> attributes;
    uint16_t help_context = 0;
  };
  std::vector<Shot> shots;
  void idle() override {
    TestProgram::idle();
    Shot shot;
    for (int y = 0; y < memory_.rows(); ++y) {
      shot.rows.push_back(memory_.rowText(y));
      shot.attributes.push_back(memory_.rowAttributes(y));
    }
    shot.help_context = currentHelpContext();
    shots.push_back(std::move(shot));
  }

 private:
  MemoryTerminal& memory_;
};

TEST(Menu, OpenMenuShowsItemsKeysSeparatorAndShadow) {
  MemoryTerminal terminal(80, 25);
  SnapshotProgram program(terminal);
  terminal.pushKey(key::AltT);
  terminal.pushIdle();
  terminal.pushKey(key::Down);
  terminal.pushKey(key::Down);
  terminal.pushIdle();
  terminal.pushKey(key::Esc);
  program.run();
  ASSERT_GE(program.shots.size(), 2u);
  const auto& open = program.shots[0];
  // The box opens under its title ("Tag" starts at column 4).
  EXPECT_EQ(open.rows[1].substr(0, 3 * 4), "░░░░");
  const char* expected[] = {"┌───────────────────────┐", "│ Heute          ALT-F2 │",
                            "├───────────────────────┤", "│ Tag speichern      F2 │",
                            "│ Mehr                ► │", "└───────────────────────┘"};
  for (int i = 0; i < 6; ++i) {
    // Column 4 onwards; the box is 25 columns wide.
    std::string row = open.rows[1 + i];
    size_t start = row.find(expected[i]);
    EXPECT_NE(start, std::string::npos) << "row " << 1 + i << ": " << row;
  }
  // The title is highlighted in the selected colours, its hot key too.
  EXPECT_EQ(open.attributes[0][4], 0x20);
  EXPECT_EQ(open.attributes[0][5], 0x24);
  // The first item is highlighted; the frame keeps the menu colour.
  EXPECT_EQ(open.attributes[2][4], 0x70);
  EXPECT_EQ(open.attributes[2][5], 0x20);
  EXPECT_EQ(open.attributes[2][6], 0x24);
  EXPECT_EQ(open.attributes[2][7], 0x20);
  // The box casts a shadow onto the desktop: two columns to the right.
  EXPECT_EQ(open.attributes[2][29], 0x08);
  EXPECT_EQ(open.attributes[2][30], 0x08);
  EXPECT_EQ(open.attributes[2][31], 0x71);
  // The highlighted item's help context is the current one: Heute (12),
  // then two steps down, past the separator, Mehr (41).
  EXPECT_EQ(open.help_context, 12);
  EXPECT_EQ(program.shots[1].help_context, 41);
  // Closed again, the focused view's context applies.
  EXPECT_EQ(program.currentHelpContext(), 0);
}

TEST_F(MenuTest, EnterChoosesTheFirstItem) {
  terminal.pushKey(key::AltT);
  terminal.pushKey(key::Enter);
  program.run();
  EXPECT_EQ(program.seen, (std::vector<tk::Command>{1004}));
}

// A window whose focused view takes every key it sees.
class KeyEater : public View {
 public:
  explicit KeyEater(const Rect& bounds) : View(bounds) { options_ |= option::Selectable; }
  std::vector<KeyCode> eaten;
  void handleEvent(Event& event) override {
    View::handleEvent(event);
    if (event.isKey()) {
      eaten.push_back(event.key.code);
      clearEvent(event);
    }
  }
};

// The menu bar sees keys before the focused view, so its titles and item
// keys work whatever has the focus; other keys still reach the view.
TEST_F(MenuTest, MenuKeysComeFirstEvenWhenTheFocusedViewTakesEveryKey) {
  auto* window = new Window(Rect(5, 3, 40, 12), "Esser", 1);
  auto* eater = new KeyEater(Rect(1, 1, 10, 2));
  window->insert(eater);
  program.desktop()->insert(window);
  ASSERT_TRUE(eater->focused());
  terminal.pushKey(KeyCodeOfCharacter('a'));
  terminal.pushKey(key::AltFunctionKey(2));          // item key: "Heute"
  terminal.pushKey(key::AltT);                       // title: opens "Tag"
  terminal.pushKey(KeyCodeOfCharacter('s'));         // chooses "Tag speichern"
  terminal.pushKey(KeyCodeOfCharacter('b'));
  program.run();
  EXPECT_EQ(program.seen, (std::vector<tk::Command>{1004, 100}));
  EXPECT_EQ(eater->eaten,
            (std::vector<KeyCode>{KeyCodeOfCharacter('a'), KeyCodeOfCharacter('b')}));
}

TEST_F(MenuTest, ItemsAreChosenByEnterHotKeyOrTheirKey) {
  struct Case {
    std::vector<KeyCode> keys;
    tk::Command expected;
  } cases[] = {
      {{key::F10, key::Right, key::Enter}, 1004},            // Tag > Heute
      {{key::AltT, KeyCodeOfCharacter('s')}, 100},            // hot key letter
      {{key::AltT, KeyCodeOfCharacter('m'), key::Enter}, 1002},
      {{key::AltFunctionKey(2)}, 1004},                       // item key, menu closed
      {{key::F10, key::Left, key::Enter}, cm::Quit},          // wraps to Ende
      {{key::AltSpace, key::Enter}, 1000},                    // the ≡ menu
      {{key::AltT, key::AltSpace, key::Enter}, 1000},         // switched to from Tag
  };
  for (const Case& c : cases) {
    MemoryTerminal t(80, 25);
    TestProgram p(t);
    for (KeyCode k : c.keys) t.pushKey(k);
    tk::Command end = p.run();
    std::vector<tk::Command> got = p.seen;
    if (c.expected == cm::Quit) {
      EXPECT_EQ(end, cm::Quit);
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_EQ(got.size(), 1u) << "case with first key " << c.keys[0];
      EXPECT_EQ(got[0], c.expected) << "case with first key " << c.keys[0];
    }
  }
}

TEST_F(MenuTest, SubmenuOpensWithEnterAndChooses) {
  terminal.pushKey(key::AltT);
  terminal.pushKey(key::Up);  // wraps to "Mehr"
  terminal.pushKey(key::Enter);
  terminal.pushKey(key::Enter);
  program.run();
  EXPECT_EQ(program.seen, (std::vector<tk::Command>{1002}));
}

TEST_F(MenuTest, DisabledItemIsGreyAndCannotBeChosen) {
  program.disableCommand(100);
  // Greyed at once on the status line: the key text and its label.
  EXPECT_EQ(Attributes(terminal, 12, 24, 4), (std::vector<uint8_t>{0x78, 0x78, 0x78, 0x78}));
  terminal.pushKey(key::AltT);
  terminal.pushKey(KeyCodeOfCharacter('s'));
  terminal.pushKey(key::Esc);
  terminal.pushKey(key::F2);  // the status key does nothing either
  program.run();
  EXPECT_TRUE(program.seen.empty());
  program.enableCommand(100);
  EXPECT_EQ(Attributes(terminal, 12, 24, 4), (std::vector<uint8_t>{0x70, 0x74, 0x74, 0x70}));
}

TEST(Menu, DisabledItemIsDrawnGreyInTheOpenBox) {
  MemoryTerminal terminal(80, 25);
  SnapshotProgram program(terminal);
  program.setUp();
  program.disableCommand(100);
  terminal.pushKey(key::AltT);
  terminal.pushIdle();
  terminal.pushKey(key::Esc);
  program.run();
  ASSERT_FALSE(program.shots.empty());
  const auto& row = program.shots[0].attributes[4];
  // "Tag speichern" in the disabled colour, its hot key too; the frame stays
  // in the normal menu colour.
  EXPECT_EQ(row[4], 0x70);
  EXPECT_EQ(row[6], 0x78);
  EXPECT_EQ(row[10], 0x78);
}

TEST_F(MenuTest, ClickOnTitleOpensAndClickOnItemChooses) {
  terminal.pushClick(5, 0);   // "Tag"
  terminal.pushClick(6, 2);   // "Heute"
  program.run();
  EXPECT_EQ(program.seen, (std::vector<tk::Command>{1004}));
}

TEST_F(MenuTest, ClickOutsideClosesWithoutChoice) {
  terminal.pushClick(5, 0);
  terminal.pushClick(60, 20);
  program.run();
  EXPECT_TRUE(program.seen.empty());
  EXPECT_EQ(terminal.text(4, 2, 3), "░░░");
}

}  // namespace
}  // namespace tk
