// The journal's command numbers, program messages and help contexts. Commands
// below 256 can be disabled (their menu items and status keys then grey);
// the others are always enabled. Program messages travel with the event
// class tk::ev::ProgramMessage and reach the focused window only.
#pragma once

#include <cstdint>

#include "toolkit/core/commands.h"

namespace velmo {

// Commands that can be disabled.
inline constexpr tk::Command cmSaveDay = 100;
inline constexpr tk::Command cmSaveAll = 101;
inline constexpr tk::Command cmLoadDay = 102;
inline constexpr tk::Command cmReadManual = 103;

// Menu commands, always enabled.
inline constexpr tk::Command cmSettings = 1000;
inline constexpr tk::Command cmReorganise = 1001;
inline constexpr tk::Command cmAbout = 1003;
inline constexpr tk::Command cmToday = 1004;
inline constexpr tk::Command cmPrevDay = 1007;
inline constexpr tk::Command cmNextDay = 1008;
inline constexpr tk::Command cmPrevMonth = 1009;
inline constexpr tk::Command cmNextMonth = 1010;
inline constexpr tk::Command cmYesterday = 1011;
inline constexpr tk::Command cmRemoteControl = 1012;
inline constexpr tk::Command cmYearList = 1017;
inline constexpr tk::Command cmChangePassword = 1019;
inline constexpr tk::Command cmPrint = 1020;
inline constexpr tk::Command cmFindTerm = 1021;
inline constexpr tk::Command cmTotalList = 1022;
inline constexpr tk::Command cmMemoryInfo = 1025;
inline constexpr tk::Command cmCalculator = 1026;

// Program messages (event class tk::ev::ProgramMessage). The day steps use
// the numbers of their menu commands.
inline constexpr tk::Command cmEntryWindowClosed = 1002;  // info: the closing EntryWindow
inline constexpr tk::Command cmDoSaveDay = 1005;
inline constexpr tk::Command cmDoSaveAll = 1006;
inline constexpr tk::Command cmOpenDayByText = 1018;  // info: std::string* beginning with a date

// What the application asks its views' consent with (valid()) when it ends
// with nobody there to answer a question: entry windows then save their
// changes as automatic saving does, whatever the setting says.
inline constexpr tk::Command cmUnattendedQuit = 1031;

// The remote control's buttons, the manual window's broadcast and the
// calculator's key broadcast.
inline constexpr tk::Command cmRcPrevDay = 1013;
inline constexpr tk::Command cmRcNextDay = 1014;
inline constexpr tk::Command cmRcPrevMonth = 1015;
inline constexpr tk::Command cmRcNextMonth = 1016;
inline constexpr tk::Command cmFindManualWindow = 1024;
inline constexpr tk::Command cmCalcKey = 10001;

// Help contexts of the menu items and status keys.
namespace help {
inline constexpr uint16_t SystemMenu = 3;  // the first menu, memory info, calculator, menu titles
inline constexpr uint16_t LoadDay = 4;
inline constexpr uint16_t Settings = 5;
inline constexpr uint16_t Reorganise = 10;
inline constexpr uint16_t About = 11;
inline constexpr uint16_t Today = 12;
inline constexpr uint16_t PrevDay = 13;
inline constexpr uint16_t NextDay = 14;
inline constexpr uint16_t PrevMonth = 15;
inline constexpr uint16_t NextMonth = 16;
inline constexpr uint16_t Yesterday = 17;
inline constexpr uint16_t RemoteControl = 18;
inline constexpr uint16_t YearList = 19;
inline constexpr uint16_t ChangePassword = 20;
inline constexpr uint16_t Print = 21;
inline constexpr uint16_t FindTerm = 22;
inline constexpr uint16_t TotalList = 23;
inline constexpr uint16_t Quit = 24;
inline constexpr uint16_t ReadManual = 25;
inline constexpr uint16_t SaveDay = 0xFF03;
inline constexpr uint16_t SaveAll = 0xFF05;
}  // namespace help

}  // namespace velmo
