// Window management: slots, refusals, the save commands' state, finding
// open days; and moving between days: today, yesterday, the step messages,
// the remote control and the date dialog.
#include <gtest/gtest.h>


#include "windows/entry_texts.h"
#include "windows/remote_control_dialog.h"
#include "windows_fixture.h"

namespace velmo::testing {
namespace {

using store::Date;

// The first line of each message as the 40-column box wraps it.
const char kTooMany[] = "Bitte zuerst ein Tagebuch-Fenster";
const char kNoMemory[] = "Leider ist kein Speicher für ein";
const char kInvalidDate[] = "Das Datum ist ungültig !";

bool SaveCommandsEnabled(const tk::Program& program) {
  bool day = program.commandEnabled(cmSaveDay);
  EXPECT_EQ(day, program.commandEnabled(cmSaveAll)) << "the save commands go together";
  return day;
}

TEST_F(WindowsTest, NineWindowsAtMostAndTheTenthIsRefused) {
  for (int i = 1; i <= 9; ++i) {
    EntryWindow* window = Open({i, 3, 1994});
    ASSERT_NE(window, nullptr) << i;
    EXPECT_EQ(window->number(), i);
  }
  EntryWindow* front = Focused();
  terminal.pushKey(tk::key::Enter);  // closes the box
  EXPECT_FALSE(program.windows.OpenDay({10, 3, 1994}));
  EXPECT_EQ(terminal.Seen(kTooMany), 1);
  EXPECT_EQ(terminal.Seen("Error"), 1);
  EXPECT_EQ(program.windows.OpenCount(), 9);
  EXPECT_EQ(EntryWindowsOnDesktop(), 9);
  EXPECT_EQ(Focused(), front);
  // Today is not open, so "Heute" has to open a window and is refused too.
  terminal.pushKey(tk::key::Enter);
  Command(cmToday);
  EXPECT_EQ(terminal.Seen(kTooMany), 2);
  EXPECT_EQ(EntryWindowsOnDesktop(), 9);
}

TEST_F(WindowsTest, ShortMemoryRefusesAWindow) {
  uint64_t free_bytes = DayWindows::kMemoryReserve + DayWindows::kWindowBytes - 1;
  program.windows.SetFreeMemoryProbe([&free_bytes] { return free_bytes; });
  terminal.pushKey(tk::key::Enter);
  EXPECT_FALSE(program.windows.OpenDay({7, 3, 1994}));
  EXPECT_EQ(terminal.Seen(kNoMemory), 1);
  EXPECT_EQ(EntryWindowsOnDesktop(), 0);
  free_bytes += 1;
  EXPECT_TRUE(program.windows.OpenDay({7, 3, 1994}));
}

TEST_F(WindowsTest, ClosingWindowThreeOfFiveFreesItsNumberForTheNextWindow) {
  std::vector<EntryWindow*> windows;
  for (int i = 1; i <= 5; ++i) windows.push_back(Open({i, 3, 1994}));
  Close(windows[2]);
  EXPECT_EQ(program.windows.Slot(3), nullptr);
  EXPECT_EQ(program.windows.OpenCount(), 4);
  EntryWindow* next = Open({20, 3, 1994});
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->number(), 3);
  EXPECT_EQ(program.windows.Slot(3), next);
  // The number shows in the frame; Alt-3 selects the window.
  EXPECT_NE(WindowRow(next, 0).find("3"), std::string::npos);
  program.windows.BringForward(windows[0]);
  Key(tk::key::AltDigit(3));
  EXPECT_EQ(Focused(), next);
}

TEST_F(WindowsTest, SaveCommandsGreyAfterTheLastWindowClosesAndComeBackWithADay) {
  Command(cmToday);
  EXPECT_TRUE(SaveCommandsEnabled(program));
  EntryWindow* first = Focused();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->date(), kToday);
  Command(cmYesterday);
  EntryWindow* second = Focused();
  ASSERT_NE(second, nullptr);
  Close(first);
  EXPECT_TRUE(SaveCommandsEnabled(program));
  Close(second);
  EXPECT_EQ(program.windows.OpenCount(), 0);
  EXPECT_FALSE(SaveCommandsEnabled(program));
  std::string text = "07.03.1994";
  program.putEvent(tk::Event::Message(tk::ev::ProgramMessage, cmOpenDayByText, &text));
  Run();
  EXPECT_TRUE(SaveCommandsEnabled(program));
  ASSERT_NE(Focused(), nullptr);
  EXPECT_EQ(Focused()->date(), (Date{7, 3, 1994}));
}

TEST_F(WindowsTest, TodayBringsAnOpenWindowForwardAndOpenDayByTextFindsTheHighestSlot) {
  EntryWindow* today = Open(kToday);
  EntryWindow* other = Open({1, 3, 1994});
  EntryWindow* today_again = Open(kToday);
  program.windows.BringForward(other);
  Command(cmToday);
  EXPECT_EQ(Focused(), today_again);
  EXPECT_EQ(program.windows.OpenCount(), 3);
  program.windows.BringForward(today);
  std::string text = "1.3.1994 Eintrag";
  program.putEvent(tk::Event::Message(tk::ev::ProgramMessage, cmOpenDayByText, &text));
  Run();
  EXPECT_EQ(Focused(), other);
  EXPECT_EQ(program.windows.OpenCount(), 3);
}

TEST_F(WindowsTest, YesterdayStepsANewWindowFromTodaySettlingTodayOnTheWay) {
  journal.settings.Flags = store::Settings::kAutoSave;
  Command(cmYesterday);
  ASSERT_EQ(program.windows.OpenCount(), 1);
  EntryWindow* window = Focused();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->date(), (Date{9, 3, 1994}));
  EXPECT_EQ(tk::Utf8FromCp850(window->title()), "Mittwoch, 9.3.1994");
  // Auto-save stored today's (empty) entry in passing.
  EXPECT_EQ(Stored(kToday).last_edit, kToday);
  // A second time finds the open window.
  Command(cmYesterday);
  EXPECT_EQ(program.windows.OpenCount(), 1);
}

TEST_F(WindowsTest, StepMessagesFollowTheMonthTable) {
  struct Case {
    Date shown;
    tk::Command step;
    Date result;
  };
  const Case cases[] = {
      {{15, 1, 1995}, cmPrevMonth, {15, 12, 1994}}, {{31, 1, 1995}, cmNextMonth, {3, 3, 1995}},
      {{31, 1, 1996}, cmNextMonth, {2, 3, 1996}},   {{30, 1, 1996}, cmNextMonth, {1, 3, 1996}},
      {{29, 2, 1996}, cmNextMonth, {29, 3, 1996}},  {{31, 3, 1995}, cmPrevMonth, {3, 3, 1995}},
      {{29, 3, 1995}, cmPrevMonth, {1, 3, 1995}},   {{31, 5, 1994}, cmPrevMonth, {1, 5, 1994}},
      {{31, 10, 1994}, cmNextMonth, {1, 12, 1994}}, {{31, 12, 1994}, cmPrevMonth, {1, 12, 1994}},
      {{1, 1, 1994}, cmPrevDay, {31, 12, 1993}},    {{31, 12, 1994}, cmNextDay, {1, 1, 1995}},
      // Steps that would leave the days the year files can hold do not happen.
      {{1, 1, 1978}, cmPrevDay, {1, 1, 1978}},      {{15, 1, 1978}, cmPrevMonth, {15, 1, 1978}},
      {{4, 6, 2157}, cmNextDay, {4, 6, 2157}},      {{10, 5, 2157}, cmNextMonth, {10, 5, 2157}},
  };
  for (const Case& c : cases) {
    std::string trace;
    EntryWindow* window = OpenAndStep(c.shown, c.step, trace);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->date(), c.result) << trace;
    EXPECT_EQ(WindowText(window, 21, 1, 10), TwoDigitDate(c.result)) << trace;
    Close(window);
  }
}

// The day count has a 29 February 2100 that the calendar has not: every
// step passes over it, and the day reached loads as it was stored.
TEST_F(WindowsTest, StepsIn2100SkipTheDayThatDoesNotExist) {
  Store({28, 2, 2100}, "Februar", -2);
  Store({1, 3, 2100}, tk::Cp850FromUtf8("März"), 3);
  struct Case {
    Date shown;
    tk::Command step;
    Date result;
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {{28, 2, 2100}, cmNextDay, {1, 3, 2100}, "Montag, 1.3.2100", "März"},
      {{1, 3, 2100}, cmPrevDay, {28, 2, 2100}, "Sonntag, 28.2.2100", "Februar"},
      {{29, 1, 2100}, cmNextMonth, {1, 3, 2100}, "Montag, 1.3.2100", "März"},
      {{31, 12, 2099}, cmNextDay, {1, 1, 2100}, "Freitag, 1.1.2100", ""},
  };
  for (const Case& c : cases) {
    std::string trace;
    EntryWindow* window = OpenAndStep(c.shown, c.step, trace);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->date(), c.result) << trace;
    EXPECT_EQ(tk::Utf8FromCp850(window->title()), c.title) << trace;
    EXPECT_EQ(WindowText(window, 21, 1, 10), TwoDigitDate(c.result)) << trace;
    EXPECT_EQ(tk::Utf8FromCp850(window->editor()->text()), c.text) << trace;
    Close(window);
  }
  EXPECT_EQ(terminal.Seen("Invalid argument"), 0);
  // Typing on the day reached saves there.
  EntryWindow* window = Open({28, 2, 2100});
  Message(cmNextDay);
  Key(tk::key::CtrlEnd);
  Type(" neu");
  Message(cmDoSaveDay);
  EXPECT_EQ(Stored({1, 3, 2100}).text, tk::Cp850FromUtf8("März neu"));
  Close(window);
}

// "Gestern" on 1 March 2100 finds the open 28 February.
TEST_F(WindowsTest, YesterdayOnTheFirstOfMarch2100FindsTheOpenLastOfFebruary) {
  journal.today = {1, 3, 2100};
  EntryWindow* february = Open({28, 2, 2100});
  Open({5, 5, 2100});
  Command(cmYesterday);
  EXPECT_EQ(Focused(), february);
  EXPECT_EQ(program.windows.OpenCount(), 2);
}

TEST_F(WindowsTest, MenuStepWithAnotherWindowFocusedDoesNothing) {
  EntryWindow* window = Open({7, 3, 1994});
  program.desktop()->insert(new tk::Window(tk::Rect(10, 5, 40, 12), "Liste", tk::kNoWindowNumber));
  Command(cmNextDay);
  EXPECT_EQ(window->date(), (Date{7, 3, 1994}));
}

TEST_F(WindowsTest, RemoteControlStepsTheEntryWindowBehindItPastAnotherWindow) {
  EntryWindow* back = Open({6, 3, 1994});
  EntryWindow* window = Open({7, 3, 1994});
  program.desktop()->insert(new tk::Window(tk::Rect(2, 3, 30, 10), "Liste", tk::kNoWindowNumber));
  Command(cmRemoteControl);
  RemoteControlDialog* remote = program.windows.remote_control();
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(remote->bounds(), tk::Rect(32, 7, 51, 16));
  EXPECT_EQ(remote->title(), "RC");
  // Click "->>" under "Tag", then "<<-" under "Monat" twice.
  tk::Point next_day = remote->makeGlobal({12, 2});
  tk::Point day_label = remote->makeGlobal({7, 1});
  EXPECT_EQ(terminal.text(day_label.x, day_label.y, 5), " Tag ");
  terminal.pushClick(next_day.x, next_day.y);
  Run();
  EXPECT_EQ(window->date(), (Date{8, 3, 1994}));
  tk::Point prev_month = remote->makeGlobal({4, 6});
  terminal.pushClick(prev_month.x, prev_month.y);
  terminal.pushClick(prev_month.x, prev_month.y);
  Run();
  EXPECT_EQ(window->date(), (Date{8, 1, 1994}));
  EXPECT_EQ(back->date(), (Date{6, 3, 1994}));
  EXPECT_EQ(program.desktop()->frontmost(), remote);
  // Esc on its focused button leaves it open, as on an entry window.
  ASSERT_TRUE(remote->current() != nullptr && remote->current()->focused());
  terminal.pushKey(tk::key::Esc);
  Run();
  EXPECT_EQ(program.windows.remote_control(), remote);
  EXPECT_EQ(program.desktop()->frontmost(), remote);

  // F9 again brings the same control forward; after closing it, a new one.
  program.windows.BringForward(window);
  Command(cmRemoteControl);
  EXPECT_EQ(program.desktop()->frontmost(), remote);
  int controls = 0;
  for (tk::View* view : program.desktop()->subviews()) {
    if (dynamic_cast<RemoteControlDialog*>(view)) ++controls;
  }
  EXPECT_EQ(controls, 1);
  Command(tk::cm::Close, remote);
  EXPECT_EQ(program.windows.remote_control(), nullptr);
  Command(cmRemoteControl);
  ASSERT_NE(program.windows.remote_control(), nullptr);
  EXPECT_EQ(program.windows.remote_control()->bounds(), tk::Rect(32, 7, 51, 16));
}

TEST_F(WindowsTest, RemoteControlWithoutEntryWindowsDoesNothing) {
  Command(cmRemoteControl);
  RemoteControlDialog* remote = program.windows.remote_control();
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(RemoteControlDialog::DeliverStep(*program.desktop(), cmNextDay), nullptr);
}

TEST_F(WindowsTest, DateDialogOpensATypedDay) {
  struct Case {
    const char* typed;
    Date opened;
  };
  const Case cases[] = {{"5.3.1994", {5, 3, 1994}}, {"05.03.1994", {5, 3, 1994}},
                        {"29.2.2000", {29, 2, 2000}}};
  for (const Case& c : cases) {
    terminal.typeText(c.typed);
    terminal.pushKey(tk::key::Enter);  // to the OK button
    terminal.pushKey(tk::key::Enter);  // presses it
    Command(cmLoadDay);
    EntryWindow* window = Focused();
    ASSERT_NE(window, nullptr) << c.typed;
    EXPECT_EQ(window->date(), c.opened) << c.typed;
  }
  EXPECT_EQ(terminal.Seen(kInvalidDate), 0);
  // The same day again opens a second window.
  EXPECT_EQ(program.windows.OpenCount(), 3);
}

TEST_F(WindowsTest, DateDialogRefusesInvalidDaysWithItsMessage) {
  const char* invalid[] = {"31.04.1994", "29.02.1995", "1.1.1977", "5.6.2157"};
  int shown = 0;
  for (const char* typed : invalid) {
    terminal.typeText(typed);
    terminal.pushKey(tk::key::AltO);
    terminal.pushKey(tk::key::Enter);  // closes the error box
    Command(cmLoadDay);
    EXPECT_EQ(terminal.Seen(kInvalidDate), ++shown) << typed;
    EXPECT_EQ(program.windows.OpenCount(), 0) << typed;
  }
  // An empty field passes the picture but is no date either.
  terminal.pushKey(tk::key::AltO);
  terminal.pushKey(tk::key::Enter);
  Command(cmLoadDay);
  EXPECT_EQ(terminal.Seen(kInvalidDate), shown + 1);
  EXPECT_EQ(program.windows.OpenCount(), 0);
}

TEST_F(WindowsTest, DateDialogKeepsATextThatDoesNotFitThePicture) {
  // "5.3.94": the year must begin with 19, 20 or 21, so the 9 is not taken
  // and OK finds an incomplete date.
  terminal.typeText("5.3.94");
  terminal.pushKey(tk::key::AltO);
  terminal.pushKey(tk::key::Enter);  // closes the picture's message
  terminal.pushKey(tk::key::Esc);    // leaves the dialog
  Command(cmLoadDay);
  EXPECT_GE(terminal.Seen("Input does not conform to picture:"), 1);
  EXPECT_GE(terminal.Seen("#[#].#[#].{19,20,21}##"), 1);
  EXPECT_EQ(terminal.Seen(kInvalidDate), 0);
  EXPECT_EQ(program.windows.OpenCount(), 0);
}

}  // namespace
}  // namespace velmo::testing

namespace velmo::testing {
namespace {

TEST_F(WindowsTest, AClosedWindowIsLeftAloneUntilItsClosingMessageArrives) {
  EntryWindow* first = Open({7, 3, 1994});
  EntryWindow* second = Open({8, 3, 1994});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  tk::Event close = tk::Event::Message(tk::ev::Command, tk::cm::Close);
  program.handleEvent(close);  // closes the focused (second) window
  // The next turn of the loop deletes the window and hands out its message.
  tk::Event closed;
  program.getEvent(closed);
  ASSERT_TRUE(closed.isProgramMessage());
  ASSERT_EQ(closed.message.command, cmEntryWindowClosed);
  EXPECT_EQ(closed.message.info, second);
  EXPECT_EQ(program.windows.FindOpenDay(store::DayNumberOf({8, 3, 1994})), nullptr);
  EXPECT_EQ(program.windows.Slot(2), nullptr);
  EXPECT_TRUE(program.windows.SaveAll().ok());
  EXPECT_EQ(program.windows.OpenCount(), 2);  // the slot is freed by the message only
  program.handleEvent(closed);
  EXPECT_EQ(program.windows.OpenCount(), 1);
  EXPECT_EQ(program.windows.Slot(1), first);
}

}  // namespace
}  // namespace velmo::testing
