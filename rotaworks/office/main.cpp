// Starts Rotaworks: one copy only, the data module and the main window.
#include "app/SingleCopy.h"
#include "database/DataModule.h"
#include "main/ProgramWindows.h"
#include "main/UnitMain.h"
#include "records/RecordWindows.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A second copy ends at once, silently.
    const auto lock = rotaworks::AcquireSingleCopy(QStringLiteral("Rotaworks2003"));
    if (!lock) return 0;
    rotaworks::TDM dm;
    rotaworks::DM = &dm;
    rotaworks::TFrmmain window(dm);
    rotaworks::RegisterProgramWindows(window, dm);
    // Without a successful login the program ends before any other window is created.
    if (!window.FormCreate()) return 0;
    rotaworks::CreateReportWindow(window, dm);
    window.showMaximized();
    return app.exec();
}
