// A small program on the toolkit for the real-terminal scenarios: a menu
// bar, a status line, a window and a dialog, on the ncursesw backend.
#include <cstdio>
#include <string>

#include "toolkit/widgets/button.h"
#include "toolkit/widgets/check_boxes.h"
#include "toolkit/core/desktop.h"
#include "toolkit/core/dialog.h"
#include "toolkit/widgets/input_line.h"
#include "toolkit/core/menu_bar.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/core/program.h"
#include "toolkit/widgets/static_text.h"
#include "toolkit/core/status_line.h"
#include "codepage/codepage.h"
#include "toolkit/terminal/curses_terminal.h"
#include "toolkit/core/window.h"

namespace {

using tk::Cp850FromUtf8;

// Command numbers for the demo's own menu and status entries. handleEvent matches them first and
// passes every other command on to Program.
constexpr tk::Command kOpenDialog = 1000;
constexpr tk::Command kNewWindow = 1001;
constexpr tk::Command kAbout = 1002;

class DemoProgram : public tk::Program {
 public:
  explicit DemoProgram(tk::Terminal& terminal) : Program(terminal) {}

  // Each of the three own commands is cleared before its action runs, so Program::handleEvent
  // never sees it. Non-command events and unmatched commands fall through to Program::handleEvent.
  void handleEvent(tk::Event& event) override {
    if (event.isCommand()) {
      switch (event.message.command) {
        case kOpenDialog:
          clearEvent(event);
          runDialog();
          return;
        case kNewWindow:
          clearEvent(event);
          openWindow();
          return;
        case kAbout:
          clearEvent(event);
          // The text goes through Cp850FromUtf8, so "ü" becomes a single byte. A \x03 centres its
          // line, and \r starts the next one.
          tk::MessageBox(*this, Cp850FromUtf8("\x03" "Demo des Werkzeugkastens\r\x03" "Grüße!"),
                         tk::message_box::Information | tk::message_box::OKButton);
          return;
        default:
          break;
      }
    }
    Program::handleEvent(event);
  }

  void openWindow() {
    ++windows_;
    // The offset cycles 0..7, so window 3 gets offset 2 and Rect(6, 3, 46, 13). Window 9 lands on
    // window 1's place again.
    int offset = (windows_ - 1) % 8;
    auto* window = new tk::Window(tk::Rect(2 + offset * 2, 1 + offset, 42 + offset * 2, 11 + offset),
                                  Cp850FromUtf8("Fenster " + std::to_string(windows_)), windows_ % 10);
    window->insert(new tk::StaticText(tk::Rect(2, 2, 37, 5),
                                      Cp850FromUtf8("Ein Fenster mit Text.\rF6 wechselt, Alt-F3 schließt.")));
    insertWindow(window);
  }

  void runDialog() {
    // The dialog is built at the origin; the Centred option places it. Controls take the focus
    // with Tab in insertion order.
    auto* dialog = new tk::Dialog(tk::Rect(0, 0, 40, 12), Cp850FromUtf8("Einstellungen"));
    dialog->addOptions(tk::option::Centred);
    auto* boxes = new tk::CheckBoxes(tk::Rect(3, 2, 36, 4),
                                     {Cp850FromUtf8("~K~ompression"), Cp850FromUtf8("~A~utomatisch speichern")});
    dialog->insert(boxes);
    auto* input = new tk::InputLine(tk::Rect(20, 5, 36, 6), 30);
    dialog->insert(input);
    // The label is inserted after the input line it names, so a click on the label focuses that
    // line.
    dialog->insert(new tk::Label(tk::Rect(3, 5, 19, 6), Cp850FromUtf8("~N~ame:"), input));
    dialog->insert(new tk::Button(tk::Rect(6, 8, 18, 10), Cp850FromUtf8("~O~k"), tk::cm::OK,
                                  tk::button_flag::Default));
    dialog->insert(new tk::Button(tk::Rect(21, 8, 33, 10), Cp850FromUtf8("Abbruch"), tk::cm::Cancel));
    // settings_ fills the check boxes and the input line, in insertion order. It is written back
    // only when the dialog ends with OK, so the next run starts from the last accepted values.
    executeDialog(dialog, &settings_);
  }

 protected:
  tk::MenuBar* initMenuBar(const tk::Rect& bounds) override {
    // The system menu title is byte 0xF0. With the CP437 glyph set it shows as ≡, not as CP850's
    // glyph for that byte.
    tk::MenuItem system = tk::SubMenu(std::string(1, '\xF0'), 0,
                                      {tk::MenuCommand(Cp850FromUtf8("Über ~D~emo"), kAbout)});
    system.glyphs = tk::GlyphSet::Cp437;
    return new tk::MenuBar(
        bounds, {system,
                 tk::SubMenu(Cp850FromUtf8("~D~atei"), 0,
                             {tk::MenuCommand(Cp850FromUtf8("~E~instellungen"), kOpenDialog, tk::key::F8, "F8"),
                              tk::MenuCommand(Cp850FromUtf8("~N~eues Fenster"), kNewWindow, tk::key::F3, "F3"),
                              tk::MenuSeparator(),
                              tk::MenuCommand(Cp850FromUtf8("~E~nde"), tk::cm::Quit, tk::key::AltX, "ALT-X")}),
                 tk::SubMenu(Cp850FromUtf8("~F~enster"), 0,
                             {tk::MenuCommand(Cp850FromUtf8("~N~ächstes"), tk::cm::Next, tk::key::F6, "F6"),
                              tk::MenuCommand(Cp850FromUtf8("~S~chließen"), tk::cm::Close, tk::key::AltFunctionKey(3),
                                              "ALT-F3")})});
  }
  tk::StatusLine* initStatusLine(const tk::Rect& bounds) override {
    std::vector<tk::StatusItem> items = {
        tk::StatusKey(Cp850FromUtf8("~Alt-X~ Ende"), tk::key::AltX, tk::cm::Quit),
        tk::StatusKey(Cp850FromUtf8("~F3~ Fenster"), tk::key::F3, kNewWindow),
        tk::StatusKey(Cp850FromUtf8("~F10~ Menü"), tk::key::F10, tk::cm::Menu)};
    // The standard hidden keys are appended after the three visible ones.
    for (const tk::StatusItem& hidden : tk::StandardHiddenStatusKeys()) items.push_back(hidden);
    return new tk::StatusLine(bounds, {tk::StatusDefinition{0, 0xFFFF, items}});
  }

 private:
  int windows_ = 0;
  tk::DataRecord settings_{0u, std::string()};
};

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<tk::Terminal> terminal = tk::OpenSystemTerminal(&error);
  if (!terminal) {
    std::fprintf(stderr, "toolkit_demo: %s\n", error.c_str());
    return 2;
  }
  tk::Command end;
  {
    // The program lives in its own block, so it is destroyed before the terminal is released. Only
    // after that is the ending command printed.
    DemoProgram program(*terminal);
    // setUp runs before the first window is inserted. run then loops until a command ends the
    // program, and returns that command.
    program.setUp();
    program.openWindow();
    end = program.run();
  }
  terminal.reset();
  std::printf("toolkit_demo: ended with command %u\n", static_cast<unsigned>(end));
  return 0;
}
