#include "CollectiveWindows.h"

#include "Dialogs.h"
#include "UnitCInOut.h"
#include "UnitMain.h"

namespace rotaworks {

void RegisterCollectiveWindows(TFrmmain& main, TDM& dm) {
    main.SetEntryHandler(QStringLiteral("T1"), [&main, &dm] {
        TFrmCinout form(dm, &main);
        RunModal(form);
    });
}

} // namespace rotaworks
