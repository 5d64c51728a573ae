/*
 * Ties three menu entries of the main window to modal windows, each built when its entry is chosen
 * and destroyed when RunModal returns. The handlers hold references, so `dm` must outlive them.
 */
#include "CollectiveWindows.h"

#include "Dialogs.h"
#include "UnitCDoor.h"
#include "UnitCInOut.h"
#include "UnitMain.h"
#include "UnitOpendoor.h"

namespace rotaworks {

void RegisterCollectiveWindows(TFrmmain& main, TDM& dm) {
    main.SetEntryHandler(QStringLiteral("T1"), [&main, &dm] {
        TFrmCinout form(dm, &main);
        RunModal(form);
    });
    main.SetEntryHandler(QStringLiteral("C4"), [&main, &dm] {
        TFrmCDoor form(dm, &main);
        RunModal(form);
    });
    main.SetEntryHandler(QStringLiteral("L3"), [&main, &dm] {
        TFrmOpenDoor form(dm, &main);
        form.setWindowState(Qt::WindowMaximized);
        RunModal(form);
    });
}

} // namespace rotaworks
