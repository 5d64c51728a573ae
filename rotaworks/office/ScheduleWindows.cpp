/*
 * Links four entry codes of the main window to schedule dialogs, each built when its entry is
 * called and destroyed once RunModal returns.
 */
#include "ScheduleWindows.h"

#include "DataModule.h"
#include "Dialogs.h"
#include "UnitClass.h"
#include "UnitFree.h"
#include "UnitHoliday.h"
#include "UnitMain.h"
#include "UnitUclass.h"

namespace rotaworks {

namespace {

template <class Form> void showModal(TFrmmain& main, TDM& dm) {
    Form form(dm, &main);
    RunModal(form);
}

} // namespace

// The handlers hold references, so `main` and `dm` must outlive the last call of an entry.
void RegisterScheduleWindows(TFrmmain& main, TDM& dm) {
    main.SetEntryHandler(QStringLiteral("R1"), [&main, &dm] { showModal<TFrmHoliday>(main, dm); });
    main.SetEntryHandler(QStringLiteral("B2"), [&main, &dm] { showModal<TFrmClass>(main, dm); });
    main.SetEntryHandler(QStringLiteral("P1"), [&main, &dm] { showModal<TFrmUclass>(main, dm); });
    main.SetEntryHandler(QStringLiteral("Q1"), [&main, &dm] { showModal<TFrmFree>(main, dm); });
}

} // namespace rotaworks
