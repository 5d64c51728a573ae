// Drives Polldesk as a newcomer would and takes a picture of every window and dialog: the main
// window on each ribbon tab, then every command of the ribbon, the menus and the context menus.
// Started by tools/screenshots.sh, which provides the X server, the window manager, the program
// folder and a simulated terminal.
#include "AppPath.h"
#include "DataProtect.h"
#include "ScreenWalker.h"
#include "app/Globals.h"
#include "app/UnitDM.h"
#include "main/UnitMain.h"
#include "terminals/TerminalList.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>

using namespace polldesk;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("folder"), QStringLiteral("Program folder."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("terminal"), QStringLiteral("A simulated terminal (link mode 1)."),
                      QStringLiteral("ADDRESS")});
    parser.process(app);
    platform::setAppPath(parser.value(QStringLiteral("folder")));
    platform::setDataProtectionKeyFile(parser.value(QStringLiteral("folder")) + QStringLiteral("/userconfig/datakey"));
    ScreenWalker walker(parser.value(QStringLiteral("out")));
    // The employee editor opens the two photo dialogs.
    walker.onWindow(QStringLiteral("FrmEditUser"), [&walker](QWidget* w) {
        walker.click(w, QStringLiteral("SpeedButton1"));
        walker.click(w, QStringLiteral("SpeedButton2"));
    });

    TDM dm;
    TFrmMain window;
    if (!window.FormCreate()) return 1;
    window.show();
    window.FormShow();

    if (parser.isSet(QStringLiteral("terminal"))) {
        QSqlQuery q(dm.Database());
        q.prepare("INSERT INTO FingerClient (ClientNumber, ClientName, Clientid, LinkMode, IPaddress, Floorid, "
                  "RecStatus, MachineType) VALUES ('1', ?, 1, 1, ?, 0, 0, 2011)");
        q.addBindValue(QStringLiteral("大门"));
        q.addBindValue(parser.value(QStringLiteral("terminal")));
        q.exec();
        // More terminals with longer names, as an office has them; unchecked, so that the commands
        // go to the simulated one only.
        const std::pair<const char*, const char*> others[] = {
            {"2", "前门考勤机"}, {"3", "仓库东侧出入口考勤机"}, {"10", "办公楼三层会议室"}};
        for (const auto& [number, name] : others) {
            q.prepare("INSERT INTO FingerClient (ClientNumber, ClientName, Clientid, LinkMode, IPaddress, "
                      "Floorid, RecStatus, MachineType) VALUES (?, ?, ?, 1, '127.0.0.250', 0, 0, 2011)");
            q.addBindValue(QString::fromLatin1(number));
            q.addBindValue(QString::fromUtf8(name));
            q.addBindValue(QString::fromLatin1(number).toInt());
            q.exec();
        }
        auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("cxTreeView2"));
        tree->setCurrentItem(tree->topLevelItem(0));
        window.cxTreeView2Click();
        for (int i = 0; i < window.TerminalList().ItemCount(); ++i)
            window.TerminalList().SetChecked(i, window.TerminalList().SubItemText(i, SubClientNumber) == "1");
        // What a newcomer does first: read the punches, back up the users (with their templates).
        for (const char* name : {"S_SyncTime", "S_ReadNewRec", "S_Backup"})
            if (auto* a = window.findChild<QAction*>(QLatin1String(name))) walker.trigger(a, true);
        window.TerminalList().SelectItem(0);
    }

    auto* ribbon = window.findChild<QTabWidget*>(QStringLiteral("dxRibbon1"));
    for (int i = 0; i < ribbon->count(); ++i) {
        ribbon->setCurrentIndex(i);
        walker.shoot(&window, QStringLiteral("main-") + ribbon->widget(i)->objectName());
    }

    // The colour schemes, each on the first tab; the blue one is the window's own again.
    ribbon->setCurrentIndex(0);
    for (const char* scheme : {"S_Black", "S_Silver", "S_blue"}) {
        if (auto* a = window.findChild<QAction*>(QLatin1String(scheme))) a->trigger();
        walker.shoot(&window, QStringLiteral("main-") + QLatin1String(scheme));
    }

    const QStringList skip = {QStringLiteral("S_Exit")};
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->objectName().isEmpty() || skip.contains(action->objectName()) || action->isSeparator())
            continue;
        window.TerminalList().SelectItem(0);
        walker.trigger(action);
    }
    std::printf("%d pictures\n", walker.pictures());
    return 0;
}
