// Opens the collective sign-in, door and report windows from the main menu.
#pragma once

namespace rotaworks {

class TDM;
class TFrmmain;

// Provides the main window's entries for the collective sign-in and sign-out window and the door
// windows: each creates its window with the main window as owner, shows it modally and frees it.
void RegisterCollectiveWindows(TFrmmain& main, TDM& dm);

} // namespace rotaworks
