/*
 * Builds the window once, owned by the main window; choosing G2 reopens that same object.
 */
#include "EmployeeWindows.h"

#include "Dialogs.h"
#include "UnitMain.h"
#include "UnitUser.h"

namespace rotaworks {

void RegisterEmployeeWindows(TFrmmain& main, TDM& dm) {
    auto* form = new TFrmUser(dm, &main);
    main.SetEntryHandler(QStringLiteral("G2"), [form] { RunModal(*form); });
}

} // namespace rotaworks
