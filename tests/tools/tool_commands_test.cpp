// The application runs the manual and calculator commands; the manual that
// the build makes opens wrapped to the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/app_test_support.h"
#include "store/temp_directory.h"
#include "toolkit/core/desktop.h"
#include "toolkit/widgets/terminal_view.h"
#include "tools/calculator_dialog.h"
#include "tools/calculator_display.h"
#include "tools/manual_window.h"
#include "shared/journal_commands.h"

namespace velmo {
namespace {

class ToolCommandsTest : public testing::AppOnScreenTest {
 protected:
  void PrepareJournal() override {
    journal.journal_dir = dir.path();
    journal.today = {16, 12, 2026};
    manual_and_help.manual_path = std::string(VELMO_BUILD_DIR) + "/VELMO.DOC";
  }
  void Command(tk::Command command) {
    tk::Event event = tk::Event::Message(tk::ev::Command, command);
    app->handleEvent(event);
  }

  store::testing::TempDirectory dir;
};

TEST_F(ToolCommandsTest, ReadManualOpensTheBuiltManualWrappedToTheScreen) {
  Command(cmReadManual);
  ManualWindow* manual = FindManualWindow(*app);
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(manual->title(), "VELMO.DOC");
  const tk::TerminalView* view = manual->view();
  EXPECT_EQ(manual->bounds(), tk::Rect(0, 0, std::min(view->limit().x, 77) + 3, 23));
  EXPECT_GT(view->lineCount(), 100u);
  EXPECT_EQ(view->limit().y, static_cast<int>(view->lineCount()));
  for (size_t i = 0; i < view->lineCount(); ++i) {
    ASSERT_LE(view->line(i).size(), 78u) << i;
    ASSERT_EQ(view->line(i).find_first_of("\r\t"), std::string_view::npos) << i;
  }
  Command(cmReadManual);
  int manuals = 0;
  for (tk::View* view_on_desktop : app->desktop()->subviews()) {
    if (dynamic_cast<ManualWindow*>(view_on_desktop)) ++manuals;
  }
  EXPECT_EQ(manuals, 1);
}

TEST_F(ToolCommandsTest, CalculatorOpensBesideTheWindowsWithoutRunningModally) {
  Command(cmCalculator);
  CalculatorDialog* calculator = FindCalculator(*app);
  ASSERT_NE(calculator, nullptr);
  EXPECT_FALSE(calculator->getState(tk::state::Modal));
  EXPECT_EQ(app->desktop()->current(), calculator);
  EXPECT_TRUE(calculator->display()->focused());
  Command(cmCalculator);
  EXPECT_EQ(FindCalculator(*app), calculator);
}

// The calculator's display takes every key it sees; the menu bar sees them
// first, so the menus and their keys work while it has the focus.
TEST_F(ToolCommandsTest, MenuKeysWorkWhileTheCalculatorHasTheFocus) {
  Command(cmCalculator);
  CalculatorDialog* calculator = FindCalculator(*app);
  ASSERT_NE(calculator, nullptr);
  ASSERT_TRUE(calculator->display()->focused());
  terminal.pushTerminalBytes("12");
  terminal.pushKey(tk::key::AltB);
  terminal.pushKey(tk::key::Esc);
  terminal.pushKey(tk::key::F8);
  terminal.pushKey(tk::key::Esc);
  terminal.pushTerminalBytes("3");
  terminal.on_wait = [&] {
    if (terminal.screens.back().contains("Tagebuch-Einstellungen")) {
      // The dialog runs over the calculator, which keeps its place.
      EXPECT_EQ(FindCalculator(*app), calculator);
    }
  };
  app->run();
  const testing::Screen* menu = terminal.FirstShowing("│ Einstellungen    F8 │");
  ASSERT_NE(menu, nullptr);
  // The "Tagebuch" title is highlighted: its menu is the one open.
  EXPECT_EQ(menu->attributes[0][37], 0x20) << menu->text();
  EXPECT_NE(terminal.FirstShowing("Tagebuch-Einstellungen"), nullptr);
  // Typed digits still reach the display, before and after the menus.
  EXPECT_NE(calculator->display()->ShownText().find("123"), std::string::npos)
      << calculator->display()->ShownText();
}

}  // namespace
}  // namespace velmo
