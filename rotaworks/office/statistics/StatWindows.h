// Opens the statistics window and the collective correction window from the main menu.
#pragma once

namespace rotaworks {

class TDM;
class TFrmmain;

// Provides the main window's entries for the attendance statistics window and the collective late
// and early correction. The statistics window lives as long as the main window and is shown
// modally; the correction window is created on opening and freed when it closes.
void RegisterStatWindows(TFrmmain& main, TDM& dm);

} // namespace rotaworks
