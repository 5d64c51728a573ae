// Starts Rotaworks: one copy only, the data module and the main window.
#include "admin/OperatorWindows.h"
#include "database/DataModule.h"
#include "employees/EmployeeWindows.h"
#include "records/CollectiveWindows.h"
#include "schedules/ScheduleWindows.h"

#include "app/SingleCopy.h"
#include "main/UnitMain.h"
#include "records/RecordWindows.h"
#include "statistics/StatWindows.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A second copy ends at once, silently.
    const auto lock = rotaworks::AcquireSingleCopy(QStringLiteral("Rotaworks2003"));
    if (!lock) return 0;
    rotaworks::TDM dm;
    rotaworks::DM = &dm;
    rotaworks::TFrmmain window(dm);
    window.InstallMaintenanceEntries();

    rotaworks::RegisterOperatorWindows(window, dm);
    rotaworks::RegisterScheduleWindows(window, dm);

    rotaworks::RegisterStatWindows(window, dm);
    rotaworks::RegisterEmployeeWindows(window, dm);

    rotaworks::RegisterRecordWindows(window, dm);
    rotaworks::RegisterCollectiveWindows(window, dm);
    // Without a successful login the program ends before any other window is created.
    if (!window.FormCreate()) return 0;
    rotaworks::CreateReportWindow(window, dm);
    window.showMaximized();
    return app.exec();
}
