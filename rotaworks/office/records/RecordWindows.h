// Opens the record browser, system parameters, imports, export and about box from the main menu.
#pragma once

namespace rotaworks {

class TDM;
class TFrmmain;

// Provides the main window's entries for the record browser, the system parameters, the record
// import and export, the employee import and the about box: each creates its window with the main
// window as owner, shows it modally and frees it.
void RegisterRecordWindows(TFrmmain& main, TDM& dm);

} // namespace rotaworks
