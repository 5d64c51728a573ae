// Starts Polldesk: one copy only, the data module and the main window.
#include "app/SingleInstance.h"
#include "app/UnitDM.h"
#include "main/UnitMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    // A second copy ends at once, silently, before it opens a window or touches a file.
    const auto instance = polldesk::TakeInstanceLock();
    if (!instance) return 0;
    QApplication app(argc, argv);
    polldesk::TDM dm;
    polldesk::TFrmMain window;
    if (!window.FormCreate()) return 0;
    window.show();
    window.FormShow();
    return app.exec();
}
