// Every command of the main window given the window it opens, as the program starts.
#include "main/ProgramWindows.h"

#include "admin/OperatorWindows.h"
#include "employees/EmployeeWindows.h"
#include "main/UnitMain.h"
#include "records/CollectiveWindows.h"
#include "records/RecordWindows.h"
#include "schedules/ScheduleWindows.h"
#include "statistics/StatWindows.h"

namespace rotaworks {

void RegisterProgramWindows(TFrmmain& window, TDM& dm) {
    window.InstallMaintenanceEntries();
    RegisterOperatorWindows(window, dm);
    RegisterScheduleWindows(window, dm);
    RegisterStatWindows(window, dm);
    RegisterEmployeeWindows(window, dm);
    RegisterRecordWindows(window, dm);
    RegisterCollectiveWindows(window, dm);
}

} // namespace rotaworks
