// Opens the collective sign-in, door and report windows from the main menu.
#include "records/CollectiveWindows.h"

#include "main/UnitMain.h"
#include "records/UnitCDoor.h"
#include "records/UnitCInOut.h"
#include "records/UnitOpendoor.h"
#include "widgets/Dialogs.h"

namespace rotaworks {

// Gives the main window's entries T1, C4 and L3 their handlers. Each handler keeps references to
// the main window and the data module, so both must outlive the entries; the form itself lives
// only for one call.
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
