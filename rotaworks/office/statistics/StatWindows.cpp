// Opens the statistics window and the collective correction window from the main menu.
#include "statistics/StatWindows.h"

#include "main/UnitMain.h"
#include "statistics/UnitCheck.h"
#include "statistics/UnitGroup.h"
#include "widgets/Dialogs.h"

namespace rotaworks {

void RegisterStatWindows(TFrmmain& main, TDM& dm) {
    auto* check = new TFrmCheck(dm, &main);
    check->OpenGroupWindow = [&dm](QWidget* owner) {
        TFrmGroup form(dm, owner);
        RunModal(form);
    };
    main.SetEntryHandler(QStringLiteral("K1"), [check] { RunModal(*check); });
    main.SetEntryHandler(QStringLiteral("J1"), [&main, &dm] {
        TFrmGroup form(dm, &main);
        RunModal(form);
    });
}

} // namespace rotaworks
