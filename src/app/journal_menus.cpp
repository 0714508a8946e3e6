/*
 * Builds the journal's menu bar and status line as toolkit data, every label passed through Cp
 * into CP850 with the letter between tildes as its hot key. Each menu command carries its command,
 * a key code with the text shown beside it (0 and "" for none) and the help context that F1 shows
 * for it; every submenu title uses help::SystemMenu. F2 and Ctrl-F2 are bound twice, in the Tag
 * menu and on the status line, to the same commands.
 */
#include "app/journal_menus.h"

#include <string>

#include "codepage/codepage.h"
#include "shared/journal_commands.h"

namespace velmo {
namespace {

using tk::MenuCommand;
using tk::MenuSeparator;
using tk::SubMenu;

using tk::Cp;

// Built with the toolkit's key helpers, so the Tag menu and the status line share one code for
// Ctrl-F2.
constexpr tk::KeyCode kCtrlF2 = tk::key::CtrlFunctionKey(2);
constexpr tk::KeyCode kAltF2 = tk::key::AltFunctionKey(2);

}  // namespace

std::vector<tk::MenuItem> JournalMenus() {
  // The first title is the byte 0xF0, which the PC's own glyphs show as
  // three bars.
  tk::MenuItem system = SubMenu(
      std::string(1, '\xF0'), help::SystemMenu,
      {MenuCommand(Cp("~S~peicherinformation"), cmMemoryInfo, 0, "", help::SystemMenu),
       MenuSeparator(),
       MenuCommand(Cp("Taschen~r~echner"), cmCalculator, 0, "", help::SystemMenu),
       MenuCommand(Cp("Über ~V~elmo"), cmAbout, 0, "", help::About)});
  // Only this menu is set to the CP437 glyph set; all other labels are CP850 text from Cp.
  system.glyphs = tk::GlyphSet::Cp437;

  // The bar shows the menus left to right in this order; Ende holds only the quit command, which
  // Alt-X also runs.
  return {
      system,
      SubMenu(Cp("~T~ag"), help::SystemMenu,
              {MenuCommand(Cp("~H~eute"), cmToday, kAltF2, "ALT-F2", help::Today),
               MenuCommand(Cp("~G~estern"), cmYesterday, 0, "", help::Yesterday),
               MenuSeparator(),
               MenuCommand(Cp("Tag ~l~aden"), cmLoadDay, tk::key::F3, "F3", help::LoadDay),
               MenuCommand(Cp("Tag ~s~peichern"), cmSaveDay, tk::key::F2, "F2", help::SaveDay),
               MenuCommand(Cp("~A~lle Tage speichen"), cmSaveAll, kCtrlF2, "CTRL-F2",
                           help::SaveAll)}),
      SubMenu(Cp("~D~atum ändern"), help::SystemMenu,
              {MenuCommand(Cp("~V~origer Tag"), cmPrevDay, 0, "", help::PrevDay),
               MenuCommand(Cp("~N~ächster Tag"), cmNextDay, 0, "", help::NextDay),
               MenuSeparator(),
               MenuCommand(Cp("V~o~riger Monat"), cmPrevMonth, 0, "", help::PrevMonth),
               MenuCommand(Cp("Nä~c~hster Monat"), cmNextMonth, 0, "", help::NextMonth),
               MenuSeparator(),
               MenuCommand(Cp("~F~ernbedienung"), cmRemoteControl, tk::key::F9, "F9",
                           help::RemoteControl)}),
      SubMenu(Cp("~S~uchen"), help::SystemMenu,
              {MenuCommand(Cp("~J~ahresliste"), cmYearList, 0, "", help::YearList),
               MenuCommand(Cp("~G~esamtliste"), cmTotalList, 0, "", help::TotalList),
               MenuSeparator(),
               MenuCommand(Cp("~F~inde Begriff"), cmFindTerm, tk::key::F7, "F7", help::FindTerm)}),
      SubMenu(Cp("Tage~b~uch"), help::SystemMenu,
              {MenuCommand(Cp("~E~instellungen"), cmSettings, tk::key::F8, "F8", help::Settings),
               MenuCommand(Cp("~P~asswort ändern"), cmChangePassword, 0, "",
                           help::ChangePassword),
               MenuSeparator(),
               MenuCommand(Cp("~R~eorganisieren"), cmReorganise, 0, "", help::Reorganise),
               MenuCommand(Cp("~D~rucken"), cmPrint, 0, "", help::Print)}),
      SubMenu(Cp("D~o~kumentation"), help::SystemMenu,
              {MenuCommand(Cp("~H~andbuch lesen"), cmReadManual, 0, "", help::ReadManual)}),
      SubMenu(Cp("~E~nde"), help::SystemMenu,
              {MenuCommand(Cp("~E~nde"), tk::cm::Quit, tk::key::AltX, "ALT-X", help::Quit)}),
  };
}

std::vector<tk::StatusDefinition> JournalStatusLine() {
  // The four shown keys; F1 posts cm::Help, which JournalApp::getEvent turns into context help.
  std::vector<tk::StatusItem> items = {
      tk::StatusKey(Cp("~Alt-X~ Ende"), tk::key::AltX, tk::cm::Quit),
      tk::StatusKey(Cp("~F1~ Hilfe"), tk::key::F1, tk::cm::Help),
      tk::StatusKey(Cp("~F2~ Speichern"), tk::key::F2, cmSaveDay),
      tk::StatusKey(Cp("~CTRL-F2~ Alle speichern"), kCtrlF2, cmSaveAll),
  };
  // The toolkit's standard hidden keys follow the four shown ones in the same definition.
  for (const tk::StatusItem& hidden : tk::StandardHiddenStatusKeys()) items.push_back(hidden);
  // One definition from 0 to 0xFFFF covers every 16-bit help context, so the line does not change
  // as the focus moves.
  return {tk::StatusDefinition{0, 0xFFFF, std::move(items)}};
}

}  // namespace velmo
