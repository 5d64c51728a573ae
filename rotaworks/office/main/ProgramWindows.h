// Every command of the main window given the window it opens, as the program starts.
#pragma once

namespace rotaworks {

class TDM;
class TFrmmain;

// The maintenance entries and the windows of every subsystem, before the main window's creation.
void RegisterProgramWindows(TFrmmain& window, TDM& dm);

} // namespace rotaworks
