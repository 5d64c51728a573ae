// Opens the operator, password, department, log and forgotten-punch windows from the main menu.
#pragma once

namespace rotaworks {

class TDM;
class TFrmmain;

// Provides the main window's entries for the operators, the own password, the departments, the
// record modification log, the forgotten punches and the operator log: each creates its window
// with the main window as owner, shows it modally and frees it.
void RegisterOperatorWindows(TFrmmain& main, TDM& dm);

} // namespace rotaworks
