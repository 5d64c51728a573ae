// Opens the time-table, holiday, schedule and leave windows from the main menu.
#include "schedules/ScheduleWindows.h"

#include "database/DataModule.h"
#include "leave/UnitFree.h"
#include "main/UnitMain.h"
#include "schedules/UnitUclass.h"
#include "shifts/UnitClass.h"
#include "shifts/UnitHoliday.h"
#include "widgets/Dialogs.h"

namespace rotaworks {

namespace {

// Ties four menu entries to modal windows, each built on the stack when its entry is chosen and
// destroyed when RunModal returns.
template <class Form> void showModal(TFrmmain& main, TDM& dm) {
    Form form(dm, &main);
    RunModal(form);
}

} // namespace

// The handlers hold `main` and `dm` by reference, so both must live as long as an entry can be
// chosen.
void RegisterScheduleWindows(TFrmmain& main, TDM& dm) {
    main.SetEntryHandler(QStringLiteral("R1"), [&main, &dm] { showModal<TFrmHoliday>(main, dm); });
    main.SetEntryHandler(QStringLiteral("B2"), [&main, &dm] { showModal<TFrmClass>(main, dm); });
    main.SetEntryHandler(QStringLiteral("P1"), [&main, &dm] { showModal<TFrmUclass>(main, dm); });
    main.SetEntryHandler(QStringLiteral("Q1"), [&main, &dm] { showModal<TFrmFree>(main, dm); });
}

} // namespace rotaworks
