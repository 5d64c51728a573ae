// Opens the employee window from the main menu, one window for the life of the main window.
#pragma once

namespace rotaworks {

class TDM;
class TFrmmain;

// Provides the main window's entry of the employee window, which lives as long as the main window
// and is shown modally at every opening.
void RegisterEmployeeWindows(TFrmmain& main, TDM& dm);

} // namespace rotaworks
