// Opens the time-table, holiday, schedule and leave windows from the main menu.
#pragma once

namespace rotaworks {

class TDM;
class TFrmmain;

// Provides the main window's entries for the time tables and shifts, the holidays, the employee
// schedules and the leave: each creates its window with the main window as owner, shows it modally
// and frees it.
void RegisterScheduleWindows(TFrmmain& main, TDM& dm);

} // namespace rotaworks
