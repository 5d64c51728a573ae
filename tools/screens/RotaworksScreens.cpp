// Drives Rotaworks as a newcomer would and takes a picture of every window and dialog: the first
// administrator password and the login on a fresh database, the main window, then every entry of
// the main menu with the sub-dialogs that its window opens. A time table, a shift, an employee on
// it and a day of punches are put in first, so that the grids, the shift assignment and the
// statistics report have something to show. Started by tools/screenshots.sh.
#include "AppPath.h"
#include "DataProtect.h"
#include "ScreenWalker.h"
#include "database/DataModule.h"
#include "main/ProgramWindows.h"
#include "main/UnitMain.h"
#include "records/RecordWindows.h"
#include "statistics/StatWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDate>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

using namespace rotaworks;

namespace {
const QString kPassword = QStringLiteral("screens");

void type(QWidget* window, const char* edit, const QString& text) {
    if (auto* e = window->findChild<QLineEdit*>(QLatin1String(edit))) e->setText(text);
}
void press(QWidget* window, const char* button) {
    if (auto* b = window->findChild<QAbstractButton*>(QLatin1String(button))) b->click();
}
QAction* action(QWidget* window, const char* name) {
    return window->findChild<QAction*>(QLatin1String(name));
}

// Two time tables, a weekly shift of both on every day, the company and an employee of it on the shift
// since a month ago, and the four punches of today; the administrator may see the company's employees.
void seed(TDM& dm) {
    QSqlQuery q(dm.db());
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QStringList statements = {
        QStringLiteral("INSERT INTO TimeTable (Timename, Intime, Outtime, BIntime, EIntime, BOuttime, EOuttime, "
                       "WorkDays, Longtime) VALUES ('上午', '08:00', '12:00', '07:00', '09:00', '11:00', '12:30', "
                       ".5, 240), ('下午', '13:30', '17:30', '12:30', '14:00', '17:00', '19:00', .5, 240)"),
        QStringLiteral("INSERT INTO Schedule (Schname, Cycles, Units) VALUES ('正常班', 1, 1)"),
        QStringLiteral("WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 6) "
                       "INSERT INTO SchTime (Schid, BeginDay, Timeid) SELECT 1, n, t.Timeid FROM d, TimeTable t"),
        QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES ('总公司', 0)"),
        QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid) SELECT '1', '张三', min(Deptid) FROM Dept"),
        QStringLiteral("UPDATE OPinfo SET Deptpower = (SELECT 'A' || min(Deptid) || 'Z' FROM Dept) WHERE Name = 'Admin'"),
        QStringLiteral("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) VALUES ('1', 1, '%1', '2099-12-31')")
            .arg(QDate::currentDate().addMonths(-1).toString(Qt::ISODate)),
        QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES "
                       "('1', '%1 07:52:10', 'I', '1'), ('1', '%1 12:03:40', 'O', '1'), "
                       "('1', '%1 13:21:05', 'I', '1'), ('1', '%1 17:36:55', 'O', '1')")
            .arg(today)};
    for (const QString& sql : statements)
        if (!q.exec(sql)) std::fprintf(stderr, "seed: %s\n", qPrintable(q.lastError().text()));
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
    TDM dm;
    DM = &dm;
    // The data goes in once the database exists, before the login reads the administrator's rights.
    walker.onWindow(QStringLiteral("FrmLogin"), [&dm](QWidget* w) {
        seed(dm);
        type(w, "U_name", QStringLiteral("Admin"));
        type(w, "U_Pass", kPassword);
        press(w, "SP_OK");
    });
    TFrmmain window(dm);
    RegisterProgramWindows(window, dm);
    // The employee window: its fingerprint tab and the transfer dialog besides the window itself.
    walker.onWindow(QStringLiteral("FrmUser"), [&walker](QWidget* w) {
        auto* pages = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        pages->setCurrentIndex(1);
        walker.shoot(w, QStringLiteral("FrmUser-finger"));
        pages->setCurrentIndex(0);
        walker.open(QStringLiteral("T_move"), [w] { w->findChild<QAction*>(QStringLiteral("T_move"))->trigger(); });
    });
    // The shift window's second page and the dialog that adds a time table to a shift.
    walker.onWindow(QStringLiteral("FrmClass"), [&walker](QWidget* w) {
        w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        walker.shoot(w, QStringLiteral("FrmClass-shifts"));
        walker.click(w, QStringLiteral("B_Add"));
    });
    // The company's employees listed and selected, then their assignment to shifts.
    walker.onWindow(QStringLiteral("FrmUclass"), [&walker](QWidget* w) {
        auto* depts = w->findChild<QTreeWidget*>(QStringLiteral("DeptList"));
        emit depts->itemClicked(depts->topLevelItem(0), 0);
        action(w, "T_All")->trigger();
        walker.shoot(w, QStringLiteral("FrmUclass-listed"));
        walker.trigger(action(w, "T_Arrange"));
    });
    // Today computed, then the summary report in its preview.
    walker.onWindow(QStringLiteral("FrmCheck"), [&walker](QWidget* w) {
        walker.trigger(action(w, "S_Count"), true);
        auto* pages = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            walker.shoot(w, QStringLiteral("FrmCheck-") + pages->widget(i)->objectName());
        }
        walker.trigger(action(w, "N38"));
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

    // X1 ends the program. The windows of entries hidden from the start are pictured all the same;
    // an entry the window hid itself (the file's maintenance on a server) is one no user can open.
    const QStringList skip = {QStringLiteral("X1")};
    for (const MainEntry& entry : MainEntries()) {
        if (skip.contains(QLatin1String(entry.name))) continue;
        QAction* action = window.Entry(QLatin1String(entry.name));
        if (action && (entry.hidden || action->isVisible())) walker.trigger(action);
    }
    walker.open(QStringLiteral("pmSelectBmp"), [&window] { window.pmSelectBmpClick(); });
    std::printf("%d pictures\n", walker.pictures());
    return 0;
}
