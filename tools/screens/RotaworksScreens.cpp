// Drives Rotaworks as a newcomer would and takes a picture of every window and dialog: the first
// administrator password and the login on a fresh database, the main window, then every entry of
// the main menu with the sub-dialogs that its window opens. Started by tools/screenshots.sh.
#include "AppPath.h"
#include "CollectiveWindows.h"
#include "DataModule.h"
#include "DataProtect.h"
#include "EmployeeWindows.h"
#include "OperatorWindows.h"
#include "RecordWindows.h"
#include "ScheduleWindows.h"
#include "ScreenWalker.h"
#include "StatWindows.h"
#include "UnitMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

using namespace rotaworks;

namespace {
const QString kPassword = QStringLiteral("screens");

void type(QWidget* window, const char* edit, const QString& text) {
    if (auto* e = window->findChild<QLineEdit*>(QLatin1String(edit))) e->setText(text);
}
void press(QWidget* window, const char* button) {
    if (auto* b = window->findChild<QAbstractButton*>(QLatin1String(button))) b->click();
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("folder"), QStringLiteral("Program folder."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("DIR")});
    parser.process(app);
    platform::setAppPath(parser.value(QStringLiteral("folder")));
    platform::setDataProtectionKeyFile(parser.value(QStringLiteral("folder")) + QStringLiteral("/userconfig/datakey"));
    ScreenWalker walker(parser.value(QStringLiteral("out")));

    walker.onWindow(QStringLiteral("FrmAdminPwd"), [](QWidget* w) {
        type(w, "P_Pass", kPassword);
        type(w, "P_Again", kPassword);
        press(w, "SP_OK");
    });
    walker.onWindow(QStringLiteral("FrmLogin"), [](QWidget* w) {
        type(w, "U_name", QStringLiteral("Admin"));
        type(w, "U_Pass", kPassword);
        press(w, "SP_OK");
    });

    TDM dm;
    DM = &dm;
    TFrmmain window(dm);
    window.InstallMaintenanceEntries();
    RegisterOperatorWindows(window, dm);
    RegisterScheduleWindows(window, dm);
    RegisterStatWindows(window, dm);
    RegisterRecordWindows(window, dm);
    RegisterCollectiveWindows(window, dm);
    RegisterEmployeeWindows(window, dm);
    // The employee window: its fingerprint tab and the transfer dialog besides the window itself.
    walker.onWindow(QStringLiteral("FrmUser"), [&walker](QWidget* w) {
        auto* pages = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        pages->setCurrentIndex(1);
        walker.shoot(w, QStringLiteral("FrmUser-finger"));
        pages->setCurrentIndex(0);
        walker.open(QStringLiteral("T_move"), [w] { w->findChild<QAction*>(QStringLiteral("T_move"))->trigger(); });
    });
    // The connection dialog's server page as well as its file page.
    walker.onWindow(QStringLiteral("FrmDBLink"), [&walker](QWidget* w) {
        w->findChild<QComboBox*>(QStringLiteral("C_Provider"))->setCurrentIndex(1);
        ScreenWalker::settle();
        walker.shoot(w, QStringLiteral("FrmDBLink-server"));
    });
    bool started = false;
    walker.open(QStringLiteral("start"), [&] { started = window.FormCreate(); });
    if (!started) return 1;
    window.showMaximized();
    walker.shoot(&window, QStringLiteral("main"));

    // X1 ends the program.
    const QStringList skip = {QStringLiteral("X1")};
    for (const MainEntry& entry : MainEntries()) {
        if (skip.contains(QLatin1String(entry.name))) continue;
        if (QAction* action = window.Entry(QLatin1String(entry.name))) walker.trigger(action);
    }
    walker.open(QStringLiteral("pmSelectBmp"), [&window] { window.pmSelectBmpClick(); });
    std::printf("%d pictures\n", walker.pictures());
    return 0;
}
