// Opens the employee window from the main menu, one window for the life of the main window.
#include "employees/EmployeeWindows.h"

#include "employees/UnitUser.h"
#include "main/UnitMain.h"
#include "widgets/Dialogs.h"

namespace rotaworks {

void RegisterEmployeeWindows(TFrmmain& main, TDM& dm) {
    auto* form = new TFrmUser(dm, &main);
    main.SetEntryHandler(QStringLiteral("G2"), [form] { RunModal(*form); });
}

} // namespace rotaworks
