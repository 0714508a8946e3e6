// The commands of the menus "Suchen" and "Drucken": the year list, the
// total list, the term search and printing to a file or the printer.
#pragma once

namespace velmo {

class JournalApp;

void YearListCommand(JournalApp& app);   // cmYearList
void TotalListCommand(JournalApp& app);  // cmTotalList
void FindTermCommand(JournalApp& app);   // cmFindTerm
void PrintCommand(JournalApp& app);      // cmPrint

}  // namespace velmo
