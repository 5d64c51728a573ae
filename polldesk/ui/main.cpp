#include "SingleInstance.h"
#include "UnitDM.h"
#include "UnitMain.h"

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
