// Opens the record browser, system parameters, imports, export and about box from the main menu.
#include "records/RecordWindows.h"

#include "imports/UnitInRecord.h"
#include "imports/UnitInUser.h"
#include "imports/UnitOutRecord.h"
#include "main/UnitAbout.h"
#include "main/UnitMain.h"
#include "records/UnitRecord.h"
#include "records/UnitReport.h"
#include "statistics/UnitSet.h"
#include "widgets/Dialogs.h"

namespace rotaworks {

namespace {

// Ties entry codes of the main menu to handlers that open windows. Except for the about box, a
// handler goes through this template, which builds the form on the stack and blocks in `RunModal`,
// so the form lives just as long as it is shown and starts fresh the next time.
template <class Form> void showModal(TFrmmain& main, TDM& dm) {
    Form form(dm, &main);
    RunModal(form);
}

} // namespace

TFrmReport* CreateReportWindow(TFrmmain& main, TDM& dm) {
    if (!main.DBLinked()) return nullptr;
    return new TFrmReport(dm, &main);
}

// The handlers keep references to `main` and `dm`, so both must outlive the registration.
void RegisterRecordWindows(TFrmmain& main, TDM& dm) {
    main.SetEntryHandler(QStringLiteral("R2"), [&main, &dm] { showModal<TFrmRecord>(main, dm); });
    main.SetEntryHandler(QStringLiteral("C1"), [&main, &dm] { showModal<TFrmSet>(main, dm); });
    main.SetEntryHandler(QStringLiteral("I1"), [&main, &dm] { showModal<TFrmInRecord>(main, dm); });
    main.SetEntryHandler(QStringLiteral("O2"), [&main, &dm] { showModal<TFrmOutRecord>(main, dm); });
    main.SetEntryHandler(QStringLiteral("M2"), [&main, &dm] { showModal<TFrmInUser>(main, dm); });
    main.SetEntryHandler(QStringLiteral("A1"), [&main] {
        TFrmAbout form(&main);
        RunModal(form);
    });
}

} // namespace rotaworks
