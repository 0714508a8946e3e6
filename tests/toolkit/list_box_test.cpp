#include "toolkit/widgets/list_box.h"

#include <gtest/gtest.h>

#include "toolkit/core/scroll_bar.h"
#include "toolkit_fixture.h"
#include "widget_helpers.h"

namespace tk {
namespace {

using namespace testing;

constexpr uint8_t kNormal = 0x30;
constexpr uint8_t kFocused = 0x2F;

std::vector<std::string> Numbered(int count, int first = 1) {
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) items.push_back("Item " + std::to_string(first + i));
  return items;
}

// Remembers what was chosen instead of telling the owner.
class RecordingListBox : public ListBox {
 public:
  using ListBox::ListBox;
  std::vector<int> chosen;

 protected:
  void selectItem(int index) override { chosen.push_back(index); }
};

// A dialog-coloured window at the desktop's top-left corner (screen row 1)
// with a list box of six rows at window (1, 1) and its scroll bar.
struct ListFixture : testing::TestProgramOnScreen {
  explicit ListFixture(int columns, int width = 26) {
    window = new Window(Rect(0, 0, width + 3, 8), "Liste", kNoWindowNumber, WindowScheme::Dialog);
    bar = new ScrollBar(Rect(width + 1, 1, width + 2, 7));
    window->insert(bar);
    list = new RecordingListBox(Rect(1, 1, width + 1, 7), columns, bar);
    window->insert(list);
    program.insertWindow(window);
  }
  // Screen row of list row y.
  static int Row(int y) { return 2 + y; }

  Window* window;
  ScrollBar* bar;
  RecordingListBox* list;
};

TEST(ListBoxTest, KeysMoveTheFocusAndScroll) {
  ListFixture f(1);
  f.list->setItems(Numbered(20));
  struct Step {
    KeyCode key;
    int focused;
    int top;
  };
  const Step steps[] = {
      {key::Up, 0, 0},     {key::Down, 1, 0},  {key::PgDn, 7, 2},  {key::Down, 8, 3},
      {key::PgDn, 14, 9},  {key::End, 19, 14}, {key::Down, 19, 14}, {key::PgUp, 13, 13},
      {key::Home, 0, 0},   {key::CtrlPgDn, 19, 14}, {key::CtrlPgUp, 0, 0},
      {key::Right, 0, 0},  // one column: Left and Right are not the list's
  };
  for (const Step& step : steps) {
    Event event = Event::KeyPress(step.key);
    f.program.handleEvent(event);
    EXPECT_EQ(f.list->focusedIndex(), step.focused) << std::hex << step.key;
    EXPECT_EQ(f.list->topIndex(), step.top) << std::hex << step.key;
    EXPECT_EQ(f.bar->value(), step.focused) << std::hex << step.key;
  }
  // Left and Right of a one-column list stay unhandled.
  Event right = Event::KeyPress(key::Right);
  f.list->handleEvent(right);
  EXPECT_TRUE(right.isKey());
}

TEST(ListBoxTest, DrawsTheFocusedItemWithTheCursorAtItsText) {
  ListFixture f(1);
  f.list->setItems(Numbered(20), 9);
  f.list->select();
  // Item 10 (index 9) is the last visible row; rows 4..9 show.
  EXPECT_EQ(f.terminal.text(1, ListFixture::Row(0), 26), " Item 5                   ");
  EXPECT_EQ(f.terminal.text(1, ListFixture::Row(5), 26), " Item 10                  ");
  EXPECT_EQ(Attributes(f.terminal, 1, ListFixture::Row(5), 3),
            (std::vector<uint8_t>{kFocused, kFocused, kFocused}));
  EXPECT_EQ(f.terminal.cell(1, ListFixture::Row(4)).attribute, kNormal);
  EXPECT_EQ(f.list->cursor(), (Point{1, 5}));
  EXPECT_EQ(f.list->focusedTextOrigin(), (Point{1, 5}));
  EXPECT_EQ(f.list->itemText(9), "Item 10");
  // A type-ahead list shows its cursor behind the matched characters.
  f.list->showCursor();
  f.list->setCursorInFocusedItem(3);
  EXPECT_EQ(f.terminal.cursorX(), 1 + 1 + 3);
  EXPECT_EQ(f.terminal.cursorY(), ListFixture::Row(5));
  EXPECT_NE(f.terminal.cursorShape(), CursorShape::Hidden);
  EXPECT_EQ(f.list->itemText(20), "");
}

TEST(ListBoxTest, ColumnsFillDownThenAcross) {
  ListFixture f(3);  // 26 columns: three of 8, the last one 10 wide
  f.list->setItems(Numbered(40, 1990));
  f.list->select();
  EXPECT_EQ(f.terminal.text(1, ListFixture::Row(0), 26), " Item 1│ Item 1│ Item 2002");
  EXPECT_EQ(f.list->itemAt(Point{9, 2}), 8);
  EXPECT_EQ(f.list->itemAt(Point{20, 5}), 17);

  struct Step {
    KeyCode key;
    int focused;
    int top;
  };
  const Step steps[] = {
      {key::Right, 6, 0},  {key::Right, 12, 0}, {key::Right, 18, 6},  // a new row of columns
      {key::Left, 12, 6},  {key::PgDn, 30, 18}, {key::End, 39, 24},
      {key::PgUp, 21, 18}, {key::Home, 0, 0},   {key::Left, 0, 0},
  };
  for (const Step& step : steps) {
    Event event = Event::KeyPress(step.key);
    f.program.handleEvent(event);
    EXPECT_EQ(f.list->focusedIndex(), step.focused) << std::hex << step.key;
    EXPECT_EQ(f.list->topIndex(), step.top) << std::hex << step.key;
  }
  // The cursor stands at the focused item's first text column.
  f.list->focusItem(8);
  EXPECT_EQ(f.list->focusedTextOrigin(), (Point{9, 2}));
}

TEST(ListBoxTest, MouseFocusesAndDoubleClickAndEnterChoose) {
  ListFixture f(1);
  f.list->setItems(Numbered(20));
  Click(f.program, f.terminal, {5, ListFixture::Row(3)});
  EXPECT_EQ(f.list->focusedIndex(), 3);
  EXPECT_TRUE(f.list->chosen.empty());
  Click(f.program, f.terminal, {5, ListFixture::Row(1)}, true);
  Event enter = Event::KeyPress(key::Enter);
  f.program.handleEvent(enter);
  EXPECT_EQ(f.list->chosen, (std::vector<int>{1, 1}));
  // The scroll bar's lower arrow moves the focus on by one.
  Click(f.program, f.terminal, {27, ListFixture::Row(5)});
  EXPECT_EQ(f.list->focusedIndex(), 2);
  // Dragging below the list scrolls it.
  f.terminal.pushMouse(MouseAction::Move, 5, ListFixture::Row(6));
  f.terminal.pushMouse(MouseAction::Move, 5, ListFixture::Row(7));
  Click(f.program, f.terminal, {5, ListFixture::Row(5)});
  EXPECT_EQ(f.list->focusedIndex(), 7);
  EXPECT_EQ(f.list->topIndex(), 2);
}

TEST(ListBoxTest, WheelMovesTheFocusByThree) {
  ListFixture f(1);
  f.list->setItems(Numbered(20));
  f.terminal.pushClick(5, ListFixture::Row(3));
  f.terminal.pushWheel(5, ListFixture::Row(3), false);
  f.program.run();
  EXPECT_EQ(f.list->focusedIndex(), 6);
}

TEST(ListBoxTest, PlainListBoxTellsItsOwnerWhatWasChosen) {
  ListFixture f(1);
  auto* plain = new ListBox(Rect(1, 1, 10, 3), 1, nullptr);
  struct Listener : public Group {
    using Group::Group;
    View* chosen = nullptr;
    void handleEvent(Event& event) override {
      if (event.isBroadcast(cm::ListItemSelected)) chosen = static_cast<View*>(event.message.info);
      Group::handleEvent(event);
    }
  };
  auto* group = new Listener(Rect(40, 5, 60, 10));
  group->insert(plain);
  f.program.desktop()->insert(group);
  plain->setItems({"a", "b"});
  Event enter = Event::KeyPress(key::Enter);
  plain->handleEvent(enter);
  EXPECT_EQ(group->chosen, plain);
}

TEST(ListBoxTest, DataRecordCarriesTheListAndTheFocusedIndex) {
  ListFixture f(1);
  DataRecord record{ListData{{"1994", "1995", "2001"}, 2}};
  f.window->setData(record);
  EXPECT_EQ(f.list->itemCount(), 3);
  EXPECT_EQ(f.list->focusedIndex(), 2);
  f.list->focusItem(1);
  DataRecord out;
  f.window->getData(out);
  EXPECT_EQ(out.list(0), (ListData{{"1994", "1995", "2001"}, 1}));

  // A focused index beyond the list is kept within it.
  f.window->setData(DataRecord{ListData{{"a"}, 5}});
  EXPECT_EQ(f.list->focusedIndex(), 0);
}

}  // namespace
}  // namespace tk
