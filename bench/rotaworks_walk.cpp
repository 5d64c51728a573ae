// Walks Rotaworks through its real windows on a large database and times every step with a probe of
// the main loop: the login, the record browser (an all-time search of every department, the last
// screen, a header sort while at the end, the exports, the report preview of a month), the
// statistics window (a month for every employee, a sort of its punch grid, the preview of its punch
// list up to the last page, the memory it gives back when closed) and the employee window. A picture after
// each step. Started by bench/walk.sh, which provides the X server, the window manager and the program folder
// naming the database.
#include "BenchDb.h"
#include "FreezeProbe.h"
#include "ScreenWalker.h"
#include "WalkInput.h"
#include "WalkSession.h"
#include "database/DataModule.h"
#include "employees/UnitUser.h"
#include "main/ProgramWindows.h"
#include "main/UnitMain.h"
#include "records/RecordWindows.h"
#include "records/UnitRecord.h"
#include "statistics/ReportPreview.h"
#include "statistics/StatWindows.h"
#include "statistics/UnitCheck.h"
#include "statistics/WorkGridModel.h"
#include "widgets/DeptWidgets.h"
#include "widgets/Dialogs.h"
#include "widgets/FieldGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <cstdio>

using namespace rotaworks;

namespace {

const QString kPassword = QStringLiteral("walk");
constexpr int kLongWait = 30 * 60 * 1000; // no step of the walk should come near it
// How long a page far from the kept ones may take to be read.
constexpr int kReadWait = 120000;

void type(QWidget* window, const char* edit, const QString& text) {
    if (auto* e = window->findChild<QLineEdit*>(QLatin1String(edit))) e->setText(text);
}
void press(QWidget* window, const char* button) {
    if (auto* b = window->findChild<QAbstractButton*>(QLatin1String(button))) b->click();
}

// A time table of two periods and a weekly shift of it for every employee, for a database that has
// punches but no shifts (as the records benchmark makes it): a month's calculation then has work.
void addShift(QSqlDatabase db) {
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT count(*) FROM Usershift")) && q.next() && q.value(0).toLongLong() > 0)
        return;
    const QStringList statements = {
        QStringLiteral(
            "INSERT INTO TimeTable (Timename, Intime, Outtime, BIntime, EIntime, BOuttime, EOuttime, "
            "WorkDays, Longtime) VALUES ('上午', '08:00', '12:00', '07:00', '09:00', '11:00', '12:30', "
            ".5, 240), ('下午', '13:30', '17:30', '12:30', '14:00', '17:00', '19:00', .5, 240)"),
        QStringLiteral("INSERT INTO Schedule (Schname, Cycles, Units) VALUES ('正常班', 1, 1)"),
        QStringLiteral(
            "WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 6) "
            "INSERT INTO SchTime (Schid, BeginDay, Timeid) SELECT (SELECT max(Schid) FROM Schedule), n, "
            "t.Timeid FROM d, TimeTable t"),
        QStringLiteral("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) SELECT Userid, "
                       "(SELECT max(Schid) FROM Schedule), '2000-01-01', '2099-12-31' FROM Userinfo")};
    for (const QString& sql : statements)
        if (!q.exec(sql)) std::fprintf(stderr, "adding the shift: %s\n", qPrintable(q.lastError().text()));
    std::printf("a weekly shift added for every employee\n");
}

// The month of the newest punch: its first day.
QDate newestMonth(QSqlDatabase db) {
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT max(CheckTime) FROM Checkinout")) && q.next()) {
        const QDate d = QDate::fromString(q.value(0).toString().left(10), Qt::ISODate);
        if (d.isValid()) return QDate(d.year(), d.month(), 1);
    }
    return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
}

void setPeriod(QDateEdit* from, QTimeEdit* fromTime, QDateEdit* to, QTimeEdit* toTime, QDate first,
               QDate last) {
    from->setDate(first);
    fromTime->setTime(QTime(0, 0));
    to->setDate(last);
    toTime->setTime(QTime(23, 59, 59));
}

// Opens a modal window with `open` (which returns once the window is closed) and runs `body` in
// it, from the window's own event loop, once it shows. With `closeAfter` the window is closed when
// the body returns; else the body closes it, later, from timers of its own.
void InModal(const char* name, const std::function<void()>& open, const std::function<void(QWidget*)>& body,
             bool closeAfter = true) {
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String(name) || !modal->isVisible()) return;
        look.stop();
        body(modal);
        if (closeAfter && modal->isVisible()) modal->close();
    });
    look.start(10);
    open();
}

class Walk : public WalkSession {
public:
    using WalkSession::WalkSession;

    // The record browser, all of its steps; with `gridOnly` up to the last screen of a new order.
    void records(TFrmRecord* w, TDM& dm, QDate month, bool gridOnly) {
        probe_.end();
        walker_.shoot(w, QStringLiteral("records-opened"));
        TDataSet& set = dm.Qryrecord;
        TFieldGrid* grid = w->DB_Record;
        PaintCounter paints(grid);

        probe_.begin(QStringLiteral("records: search all, every department"));
        w->U_Dept->setCurrentIndex(0);
        w->U_Code->setCurrentIndex(0);
        setPeriod(w->S_Date, w->S_Time, w->E_Date, w->E_Time, QDate(2000, 1, 1), QDate::currentDate());
        w->S_Search->trigger();
        waitForScreen(paints);
        probe_.note(
            QStringLiteral("first screen; status: %1 %2").arg(w->SB_Panel0->text(), w->SB_Panel1->text()));
        shoot(w, QStringLiteral("records-search-all"));

        probe_.begin(QStringLiteral("records: the count of every row"));
        WaitUntil([&] { return !set.counting(); }, kLongWait);
        probe_.note(QStringLiteral("rows %1; status: %2; ").arg(set.rowCount()).arg(w->SB_Panel1->text()) +
                    MemoryNote());
        shoot(w, QStringLiteral("records-counted"));

        lastScreen(w, grid, paints, QStringLiteral("records: Ctrl+End"), QStringLiteral("records-end"));

        const int timeColumn = ColumnOf(grid, QStringLiteral("考勤时间"));
        probe_.begin(QStringLiteral("records: sort by 考勤时间 at the end"));
        bool sawSorting = false;
        probe_.mark(QStringLiteral("排序中… shown"),
                    [&] { return sawSorting = sawSorting || set.sorting(); });
        ClickHeader(grid, timeColumn);
        probe_.note(QStringLiteral("status after the click: \"%1\"").arg(w->SB_Panel2->text()));
        WaitUntil([&] { return !set.sorting() && w->SB_Panel2->text().isEmpty(); }, kLongWait);
        grid->viewport()->repaint(); // the first screen in the new order
        probe_.note(
            QStringLiteral("order %1; top row %2, bottom row %3")
                .arg(set.order(), grid->model()->index(0, timeColumn).data().toString(),
                     grid->model()->index(grid->model()->rowCount() - 1, timeColumn).data().toString()));
        shoot(w, QStringLiteral("records-sorted"));

        lastScreen(w, grid, paints, QStringLiteral("records: Ctrl+End in the new order"),
                   QStringLiteral("records-sorted-end"));
        if (gridOnly) return;

        exportRecords(w, QStringLiteral("records.txt"), 1, QStringLiteral("records: export .txt"));
        exportRecords(w, QStringLiteral("records.xlsx"), 2, QStringLiteral("records: export .xlsx"));

        // The report of one month, in its preview: the first page, then the last.
        probe_.begin(QStringLiteral("records: search one month"));
        setPeriod(w->S_Date, w->S_Time, w->E_Date, w->E_Time, month, month.addMonths(1).addDays(-1));
        w->S_Search->trigger();
        waitForScreen(paints);
        WaitUntil([&] { return !set.counting(); }, kLongWait);
        probe_.note(QStringLiteral("rows %1").arg(set.rowCount()));
        shoot(w, QStringLiteral("records-month"));

        preview(QStringLiteral("records"), QStringLiteral("report preview of the month"),
                [w] { w->S_Report->trigger(); });
    }

    // A report's preview as steps named after `window`: opened with `open` up to its first page,
    // the count of its pages, the last page and the close; the memory before, at its peak and
    // after the close.
    void preview(const QString& window, const QString& report, const std::function<void()>& open) {
        ResetPeakMemory();
        probe_.begin(window + QStringLiteral(": ") + report);
        const double before = PeakMemoryMb();
        probe_.note(QStringLiteral("before the preview: ") + MemoryNote());
        InModal(
            "ReportPreview", open,
            [this, window](QWidget* p) { previewSteps(qobject_cast<TReportPreview*>(p), window); }, false);
        WaitUntil([] { return false; }, 500);
        probe_.note(QStringLiteral("after the preview: peak %1 MB over %2 MB before; ")
                        .arg(PeakMemoryMb(), 0, 'f', 0)
                        .arg(before, 0, 'f', 0) +
                    MemoryNote());
        probe_.end();
    }

    // The preview reads its report in nested event loops while the window shows; its steps run
    // from a timer, each returning at once, so that the reading goes on between them.
    void previewSteps(TReportPreview* p, const QString& window) {
        auto* timer = new QTimer(p);
        auto* paints = new PaintCounter(p->P_View->viewport());
        struct State {
            int step = 0;
            bool busy = false;
            int paintsBefore = 0;
            QElapsedTimer waiting;
        };
        auto state = std::make_shared<State>();
        const QString prefix = window + QStringLiteral(" preview: ");
        QObject::connect(timer, &QTimer::timeout, p, [this, p, timer, paints, state, prefix, window] {
            if (state->busy) return;
            state->busy = true;
            if (state->step == 0 && p->pagesKept() > 0) {
                probe_.note(QStringLiteral("first page read; ") + MemoryNote());
                shoot(p, window + QStringLiteral("-preview-first-page"));
                probe_.begin(prefix + QStringLiteral("count the pages"));
                state->step = 1;
            } else if (state->step == 1 && p->counted()) {
                probe_.note(QStringLiteral("%1 pages; ").arg(p->pageCount()) + MemoryNote());
                shoot(p, window + QStringLiteral("-preview-counted"));
                probe_.begin(prefix + QStringLiteral("last page"));
                state->paintsBefore = paints->count();
                state->waiting.start();
                state->step = 2;
                p->P_Last->trigger();
            } else if (state->step == 2 &&
                       (p->linesKept(p->pageCount() - 1) || state->waiting.hasExpired(kReadWait))) {
                // The page's lines are read after the paint that first showed it; the paint after them.
                probe_.note(p->linesKept(p->pageCount() - 1)
                                ? QStringLiteral("lines read after %1 ms; ").arg(state->waiting.elapsed())
                                : QStringLiteral("lines not read within the wait; "));
                state->paintsBefore = paints->count();
                state->waiting.start();
                state->step = 3;
            } else if (state->step == 3 &&
                       (paints->count() > state->paintsBefore || state->waiting.hasExpired(kPaintWait))) {
                probe_.note(QStringLiteral("page %1 of %2; ").arg(p->currentPage() + 1).arg(p->pageCount()) +
                            MemoryNote());
                shoot(p, window + QStringLiteral("-preview-last-page"));
                probe_.begin(prefix + QStringLiteral("close"));
                timer->stop();
                p->P_Close->trigger();
            }
            state->busy = false;
        });
        timer->start(10);
    }

    // The statistics window: a month for every employee, a sort of the punch grid.
    void statistics(TFrmCheck* w, QDate month) {
        probe_.end();
        walker_.shoot(w, QStringLiteral("statistics-opened"));
        w->U_Dept->setCurrentIndex(0);
        w->U_Code->setCurrentIndex(0);
        setPeriod(w->S_Date, w->S_Time, w->E_Date, w->E_Time, month, month.addMonths(1).addDays(-1));
        w->CloseDelayMs = 0;
        ResetPeakMemory();
        probe_.begin(QStringLiteral("statistics: compute the month"));
        probe_.note(QStringLiteral("before: ") + MemoryNote());
        w->S_Count->trigger();
        probe_.note(QStringLiteral("punch rows %1, shift rows %2, statistics rows %3; ")
                        .arg(w->RecModel->rowCount())
                        .arg(w->ClassModel->rowCount())
                        .arg(w->CountModel->rowCount()) +
                    MemoryNote());
        w->PageControl1->setCurrentIndex(0);
        shoot(w, QStringLiteral("statistics-computed"));

        QTableView* grid = w->DB_Rec;
        PaintCounter paints(grid);
        int column = ColumnOf(grid, QStringLiteral("考勤时间"));
        if (column < 0) column = 1;
        probe_.begin(QStringLiteral("statistics: sort the punch grid"));
        ClickHeader(grid, column);
        WaitUntil([&] { return !w->RecModel->sorting(); }, kLongWait);
        grid->viewport()->repaint(); // the first screen in the new order
        probe_.note(QStringLiteral("sorted by \"%1\"; ")
                        .arg(grid->model()->headerData(column, Qt::Horizontal).toString()) +
                    MemoryNote());
        shoot(w, QStringLiteral("statistics-sorted"));

        lastScreen(w, grid, paints, QStringLiteral("statistics: Ctrl+End in the punch grid"),
                   QStringLiteral("statistics-end"));
        preview(QStringLiteral("statistics"), QStringLiteral("report preview 员工考勤记录表"),
                [w] { w->Item(QStringLiteral("N37"))->trigger(); });
        for (int tab = 1; tab < w->PageControl1->count(); ++tab) {
            w->PageControl1->setCurrentIndex(tab);
            walker_.shoot(w, QStringLiteral("statistics-") + w->PageControl1->widget(tab)->objectName());
        }
        w->PageControl1->setCurrentIndex(0);
        probe_.begin(QStringLiteral("statistics: close the window"));
        probe_.note(QStringLiteral("before closing: ") + MemoryNote());
        w->reject();
    }

    void employees(TFrmUser* w) {
        probe_.end();
        walker_.shoot(w, QStringLiteral("employees-opened"));
        PaintCounter paints(w->DB_User);
        lastScreen(w, w->DB_User, paints, QStringLiteral("employees: Ctrl+End"),
                   QStringLiteral("employees-end"));
        probe_.note(QStringLiteral("rows %1").arg(w->DB_User->model()->rowCount()));
    }

private:
    // The paint an action asked for; a screen that did not change (no rows) gets none.
    void exportRecords(TFrmRecord* w, const QString& file, int filterIndex, const QString& step) {
        const QString path = QDir(exportDir()).filePath(file);
        QFile::remove(path);
        setSaveFileHandler([path, filterIndex](const QString&, int* index) {
            *index = filterIndex;
            return path;
        });
        ResetPeakMemory();
        probe_.begin(step);
        probe_.mark(QStringLiteral("progress window shown"), [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("FrmProcess") && top->isVisible()) return true;
            return false;
        });
        // The progress window in a picture, a few seconds into the export.
        QTimer::singleShot(3000, w, [this] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("FrmProcess") && top->isVisible())
                    walker_.shoot(top, QStringLiteral("export-progress"));
        });
        w->S_Export->trigger();
        endExport(path);
        setSaveFileHandler(nullptr);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const WalkOptions options = ReadWalkOptions(
        app.arguments(),
        {{QStringLiteral("add-shift"),
          QStringLiteral("Give every employee a weekly shift when none has one (changes the database).")},
         {QStringLiteral("statistics-only"), QStringLiteral("Walk the statistics window alone.")},
         {QStringLiteral("grid-only"),
          QStringLiteral("Walk the record browser's grid alone: the search, the count, the last screen and a "
                         "sort.")}});
    Walk walk(options.out, options.backtraceMs);
    ScreenWalker& walker = walk.walker();
    FreezeProbe& probe = walk.probe();
    if (!options.profile.isEmpty()) probe.profileSteps(QRegularExpression(options.profile), options.out);

    TDM dm;
    DM = &dm;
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
    TFrmmain window(dm);
    RegisterProgramWindows(window, dm);

    ResetPeakMemory();
    probe.begin(QStringLiteral("start and login"));
    bool started = false;
    walker.open(QStringLiteral("start"), [&] { started = window.FormCreate(); });
    if (!started) return 1;
    CreateReportWindow(window, dm);
    window.showMaximized();
    WaitUntil([&] { return window.isVisible(); }, 5000);
    probe.note(MemoryNote());
    walk.shoot(&window, QStringLiteral("main"));

    if (options.flags.contains(QStringLiteral("add-shift"))) addShift(dm.db());
    const QDate month = newestMonth(dm.db());
    std::printf("the month walked: %s\n", qPrintable(month.toString(QStringLiteral("yyyy-MM"))));

    const bool statisticsOnly = options.flags.contains(QStringLiteral("statistics-only"));
    const bool gridOnly = options.flags.contains(QStringLiteral("grid-only"));
    if (!statisticsOnly) {
        probe.begin(QStringLiteral("records: open the window"));
        InModal(
            "FrmRecord", [&] { window.Entry(QStringLiteral("R2"))->trigger(); },
            [&](QWidget* w) { walk.records(qobject_cast<TFrmRecord*>(w), dm, month, gridOnly); });
    }
    if (gridOnly) {
        probe.printTable();
        return 0;
    }

    probe.begin(QStringLiteral("statistics: open the window"));
    InModal(
        "FrmCheck", [&] { window.Entry(QStringLiteral("K1"))->trigger(); },
        [&](QWidget* w) { walk.statistics(qobject_cast<TFrmCheck*>(w), month); });
    WaitUntil([] { return false; }, 500);
    probe.note(QStringLiteral("after closing: ") + MemoryNote());
    probe.end();

    if (!statisticsOnly) {
        probe.begin(QStringLiteral("employees: open the window"));
        InModal(
            "FrmUser", [&] { window.Entry(QStringLiteral("G2"))->trigger(); },
            [&](QWidget* w) { walk.employees(qobject_cast<TFrmUser*>(w)); });
        probe.end();
    }

    probe.printTable();
    std::printf("%d pictures in %s\n", walker.pictures(), qPrintable(options.out));
    return 0;
}
