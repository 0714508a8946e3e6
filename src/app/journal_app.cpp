#include "app/journal_app.h"

#include <string>

#include "app/app_palette.h"
#include "app/change_password.h"
#include "app/clock_view.h"
#include "app/context_help.h"
#include "app/info_boxes.h"
#include "app/journal_menus.h"
#include "app/list_commands.h"
#include "app/notice_box.h"
#include "app/settings_dialog.h"
#include "app/store_passes.h"
#include "toolkit/core/menu_bar.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/core/status_line.h"
#include "codepage/codepage.h"
#include "tools/calculator_dialog.h"
#include "tools/manual_window.h"
#include "shared/journal_commands.h"
#include "shared/store_error_box.h"

namespace velmo {
namespace {

using tk::Cp;

constexpr char kPleaseWait[] = "Bitte warten Sie einen Moment !";

}  // namespace

JournalApp::JournalApp(tk::Terminal& terminal, store::JournalState& journal,
                       FreeMemorySource free_memory, ManualAndHelp manual_and_help)
    : tk::Program(terminal),
      journal_(journal),
      manual_and_help_(std::move(manual_and_help)),
      free_memory_(std::move(free_memory)),
      days_(*this, journal, free_memory_) {
  // The desktop, its lines and the windows of the start go out as one
  // screen update, at the first wait for input.
  holdFirstFrame();
  setUp();
}

void JournalApp::insertClock(ClockView* clock) {
  clock_ = clock;
  insert(clock);
}

tk::MenuBar* JournalApp::initMenuBar(const tk::Rect& bounds) {
  return new tk::MenuBar(bounds, JournalMenus());
}

tk::StatusLine* JournalApp::initStatusLine(const tk::Rect& bounds) {
  return new tk::StatusLine(bounds, JournalStatusLine());
}

const tk::Palette& JournalApp::palette() const { return AppPalette(screenMode()); }

void JournalApp::getEvent(tk::Event& event) {
  tk::Program::getEvent(event);
  if (event.isCommand(tk::cm::Help) && !help_showing_) {
    // The context is taken now: while a menu is open it is the highlighted
    // item's.
    uint16_t context = currentHelpContext();
    help_showing_ = true;
    ShowContextHelp(*this, *journal_.files, manual_and_help_.help_dir, context);
    help_showing_ = false;
    clearEvent(event);
  }
}

void JournalApp::idle() {
  if (clock_) clock_->drawView();
  tk::Program::idle();
}

bool JournalApp::valid(tk::Command command) {
  if (command == tk::cm::Quit && unattended_quit_) {
    // Nobody may be there to answer a question: the windows are told so,
    // and every entry window saves its changes without asking.
    unattended_quit_ = false;
    return tk::Program::valid(cmUnattendedQuit);
  }
  return tk::Program::valid(command);
}

void JournalApp::handleEvent(tk::Event& event) {
  if (event.isCommand()) {
    if (event.message.command == cmInterruptQuit) {
      unattended_quit_ = true;
      clearEvent(event);
      endModal(tk::cm::Quit);
    } else if (runCommand(event.message.command)) {
      clearEvent(event);
    }
  } else if (event.isProgramMessage()) {
    if (event.message.command == cmEntryWindowClosed) {
      days_.WindowClosed(static_cast<EntryWindow*>(event.message.info));
      clearEvent(event);
    } else if (event.message.command == cmOpenDayByText) {
      const auto* text = static_cast<const std::string*>(event.message.info);
      days_.OpenDayByText(text ? *text : std::string());
      clearEvent(event);
    }
  }
  tk::Program::handleEvent(event);
}

bool JournalApp::runCommand(tk::Command command) {
  switch (command) {
    case cmSaveDay:
      saveWithNotice("Die Eintragung wird gespeichert.", cmDoSaveDay);
      return true;
    case cmSaveAll:
      saveWithNotice("Alle Eintragungen werden gespeichert.", cmDoSaveAll);
      return true;
    case cmLoadDay:
      days_.LoadDay();
      return true;
    case cmSettings:
      EditSettings(*this, journal_.settings);
      return true;
    case cmReorganise:
      reorganise();
      return true;
    case cmAbout:
      AboutBox(*this);
      return true;
    case cmMemoryInfo:
      MemoryInfo(*this, days_.OpenCount(), free_memory_);
      return true;
    case cmToday:
      days_.Today();
      return true;
    case cmYesterday:
      days_.Yesterday();
      return true;
    case cmRemoteControl:
      days_.RemoteControl();
      return true;
    case cmChangePassword:
      ChangeJournalPassword(*this, days_, journal_);
      return true;
    case cmPrevDay:
    case cmNextDay:
    case cmPrevMonth:
    case cmNextMonth:
      // The focused entry window steps when the message reaches it.
      queueProgramMessage(command);
      return true;
    case cmReadManual:
      OpenManual(*this, *journal_.files, manual_and_help_.manual_path,
                 manual_and_help_.manual_search_text, free_memory_);
      return true;
    case cmCalculator:
      OpenCalculator(*this);
      return true;
    case cmYearList:
      YearListCommand(*this);
      return true;
    case cmTotalList:
      TotalListCommand(*this);
      return true;
    case cmFindTerm:
      FindTermCommand(*this);
      return true;
    case cmPrint:
      PrintCommand(*this);
      return true;
    default:
      return false;
  }
}

void JournalApp::saveWithNotice(const char* first_line, tk::Command message) {
  // The box is seen only briefly: the save itself happens when the queued
  // message reaches the entry windows.
  ShownNotice notice(*this, Cp(first_line), "", Cp(kPleaseWait));
  queueProgramMessage(message);
}

void JournalApp::reorganise() {
  // The windows are saved before the notice is shown, so that the error box
  // of a failing save is not hidden under it; nothing is rewritten then.
  if (!days_.SaveAll().ok()) return;
  store::Status status;
  {
    ShownNotice notice(*this, Cp("Die Datenbank wird reorganisiert."), "", Cp(kPleaseWait));
    status = ReorganiseUnderPassLock(journal_.Context());
  }
  if (!status.ok()) ShowStoreError(*this, Cp("Die Reorganisation ist fehlgeschlagen."), status);
}

void JournalApp::queueProgramMessage(tk::Command message) {
  putEvent(tk::Event::Message(tk::ev::ProgramMessage, message));
}

}  // namespace velmo
