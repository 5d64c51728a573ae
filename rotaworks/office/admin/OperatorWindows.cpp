// Opens the operator, password, department, log and forgotten-punch windows from the main menu.
#include "admin/OperatorWindows.h"

#include "admin/UnitDept.h"
#include "admin/UnitOpLog.h"
#include "admin/UnitPass.h"
#include "admin/Unitop.h"
#include "app/OfficeGlobals.h"
#include "database/DataModule.h"
#include "main/UnitMain.h"
#include "records/UnitFInOut.h"
#include "records/UnitRLog.h"
#include "widgets/Dialogs.h"

#include <QLabel>

namespace rotaworks {

namespace {

// Ties the main menu's entry codes to the windows they open. Most handlers go through this
// template, which builds the form on the stack with the main window as parent, hands it the shared
// data module and runs it modally, so the form is gone once RunModal returns. The operators entry
// builds its form itself because it must set a callback before the run.
template <class Form> void showModal(TFrmmain& main, TDM& dm) {
    Form form(dm, &main);
    RunModal(form);
}

} // namespace

void RegisterOperatorWindows(TFrmmain& main, TDM& dm) {
    // The handlers keep references to main and dm, so both must outlive the registered entries.
    main.SetEntryHandler(QStringLiteral("G1"), [&main, &dm] {
        TFrmop form(dm, &main);
        // The operator's own new name and rights take effect at once.
        form.OnOwnOperatorChanged = [&main] {
            if (auto* panel = main.findChild<QLabel*>(QStringLiteral("SB_Panel1")))
                panel->setText(QStringLiteral("  ") + CZY.Name);
            main.ApplyRights();
        };
        RunModal(form);
    });
    main.SetEntryHandler(QStringLiteral("B1"), [&main, &dm] { showModal<TFrmPass>(main, dm); });
    main.SetEntryHandler(QStringLiteral("M1"), [&main, &dm] { showModal<TFrmDept>(main, dm); });
    main.SetEntryHandler(QStringLiteral("L2"), [&main, &dm] { showModal<TFrmRLog>(main, dm); });
    main.SetEntryHandler(QStringLiteral("W1"), [&main, &dm] { showModal<TFrmFInout>(main, dm); });
    main.SetEntryHandler(QStringLiteral("N11"), [&main, &dm] { showModal<TFrmOpLog>(main, dm); });
}

} // namespace rotaworks
