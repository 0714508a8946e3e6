#include "windows/day_windows.h"

// Placeholder until the entry windows land: no window opens.
namespace velmo {

DayWindows::DayWindows(tk::Program& program, store::JournalState& journal)
    : program_(program), journal_(journal) {}

bool DayWindows::OpenDay(const store::Date&) { return false; }
EntryWindow* DayWindows::FindOpenDay(store::DayNumber) const { return nullptr; }
void DayWindows::BringForward(tk::View*) {}
void DayWindows::EnableSaveCommands(bool) {}
int DayWindows::OpenCount() const { return 0; }
EntryWindow* DayWindows::Slot(int) const { return nullptr; }
store::Status DayWindows::SaveAll() { return store::Status(); }
void DayWindows::WindowClosed(EntryWindow*) {}
void DayWindows::OpenDayByText(const std::string&) {}
void DayWindows::Today() {}
void DayWindows::Yesterday() {}
void DayWindows::LoadDay() {}
void DayWindows::RemoteControl() {}

}  // namespace velmo
