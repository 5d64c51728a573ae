// Walks Polldesk through its real main window on a large database and times every step with a probe
// of the main loop: the start, the staff grid, the record tab (a search of every punch, the last
// screen, a header sort while at the end, the exports). A picture after each step. Started by
// bench/walk.sh, which provides the X server, the window manager and the program folder naming the
// database; no terminal is needed.
#include "BenchDb.h"
#include "FreezeProbe.h"
#include "PagedQuery.h"
#include "ScreenWalker.h"
#include "WalkInput.h"
#include "WalkSession.h"
#include "app/UnitDM.h"
#include "main/UnitMain.h"
#include "widgets/SaveDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <cstdio>

using namespace polldesk;

namespace {

constexpr int kLongWait = 30 * 60 * 1000; // no step of the walk should come near it

class Walk : public WalkSession {
public:
    using WalkSession::WalkSession;

    void lastScreen(TFrmMain& w, QTableView* grid, const QString& step, const QString& picture) {
        PaintCounter paints(grid);
        WalkSession::lastScreen(&w, grid, paints, step, picture);
    }

    // The record tab, all of its steps; with `gridOnly` up to the last screen of a new order.
    void records(TFrmMain& w, bool gridOnly) {
        auto* ribbon = w.findChild<QTabWidget*>(QStringLiteral("dxRibbon1"));
        auto* grid = w.findChild<QTableView*>(QStringLiteral("cxGrid3DBTableView1"));
        auto* model = qobject_cast<tallydb::PagedQueryModel*>(grid->model());
        auto* status = w.findChild<QLabel*>(QStringLiteral("SB_Panel0"));
        PaintCounter paints(grid);

        probe_.begin(QStringLiteral("records: the record tab"));
        ribbon->setCurrentWidget(w.findChild<QWidget*>(QStringLiteral("dxRibbon1Tab4")));
        shoot(&w, QStringLiteral("records-tab"));

        probe_.begin(QStringLiteral("records: search all"));
        w.findChild<QDateEdit*>(QStringLiteral("E_From"))->setDate(QDate(2000, 1, 1));
        w.findChild<QDateEdit*>(QStringLiteral("E_To"))->setDate(QDate::currentDate());
        w.findChild<QAction*>(QStringLiteral("S_Search"))->trigger();
        waitForScreen(paints);
        probe_.note(QStringLiteral("first screen; rows %1%2")
                        .arg(model->rowCount())
                        .arg(model->counting() ? "+" : ""));
        shoot(&w, QStringLiteral("records-search-all"));

        probe_.begin(QStringLiteral("records: the count of every row"));
        WaitUntil([&] { return !model->counting(); }, kLongWait);
        probe_.note(QStringLiteral("rows %1; ").arg(model->rowCount()) + MemoryNote());
        shoot(&w, QStringLiteral("records-counted"));

        lastScreen(w, grid, QStringLiteral("records: Ctrl+End"), QStringLiteral("records-end"));

        const int timeColumn = ColumnOf(grid, QStringLiteral("日期/时间"));
        probe_.begin(QStringLiteral("records: sort by 日期/时间 at the end"));
        bool sawSorting = false;
        probe_.mark(QStringLiteral("排序中… shown"),
                    [&] { return sawSorting = sawSorting || status->text() == tallydb::kSortingText; });
        ClickHeader(grid, timeColumn);
        WaitUntil([&] { return !model->sorting() && status->text() != tallydb::kSortingText; }, kLongWait);
        grid->viewport()->repaint(); // the first screen in the new order
        probe_.note(QStringLiteral("order %1; top row %2")
                        .arg(model->order(), model->index(0, timeColumn).data().toString()));
        shoot(&w, QStringLiteral("records-sorted"));

        lastScreen(w, grid, QStringLiteral("records: Ctrl+End in the new order"),
                   QStringLiteral("records-sorted-end"));
        if (gridOnly) return;

        exportRecords(w, QStringLiteral("records.txt"), 0, QStringLiteral("records: export .txt"));
        exportRecords(w, QStringLiteral("records.xlsx"), 2, QStringLiteral("records: export .xlsx"));
    }

private:
    // The paint an action asked for; a screen that did not change (no rows) gets none.
    void exportRecords(TFrmMain& w, const QString& file, int format, const QString& step) {
        const QString path = QDir(exportDir()).filePath(file);
        QFile::remove(path);
        w.findChild<QComboBox*>(QStringLiteral("E_Format"))->setCurrentIndex(format);
        SetSaveDialogHandler([path](const QString&) { return path; });
        ResetPeakMemory();
        probe_.begin(step);
        // The progress is the status bar's gauge and the Stop button beside it.
        auto* stop = w.findChild<QWidget*>(QStringLiteral("SP_Stop"));
        probe_.mark(QStringLiteral("Stop enabled"), [stop] { return stop->isEnabled(); });
        QTimer::singleShot(3000, &w, [this, &w] { walker_.shoot(&w, QStringLiteral("export-progress")); });
        w.findChild<QAction*>(QStringLiteral("S_Export"))->trigger();
        endExport(path);
        SetSaveDialogHandler(nullptr);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const WalkOptions options = ReadWalkOptions(
        app.arguments(), {{QStringLiteral("grid-only"),
                           QStringLiteral("Walk the record tab's grid alone: the search, the count, the last "
                                          "screen and a sort.")}});
    Walk walk(options.out, options.backtraceMs);
    FreezeProbe& probe = walk.probe();
    if (!options.profile.isEmpty()) probe.profileSteps(QRegularExpression(options.profile), options.out);

    ResetPeakMemory();
    probe.begin(QStringLiteral("start"));
    TDM dm;
    TFrmMain window;
    bool started = false;
    walk.walker().open(QStringLiteral("start"), [&] { started = window.FormCreate(); });
    if (!started) return 1;
    window.show();
    window.FormShow();
    WaitUntil([&] { return window.isVisible(); }, 5000);
    probe.note(MemoryNote());
    walk.shoot(&window, QStringLiteral("main"));

    // The staff grid of every employee, when the first tab shows it.
    auto* staff = window.findChild<QTableView*>(QStringLiteral("cxGrid2DBTableView1"));
    if (staff && staff->isVisible())
        walk.lastScreen(window, staff, QStringLiteral("staff: Ctrl+End"), QStringLiteral("staff-end"));

    walk.records(window, options.flags.contains(QStringLiteral("grid-only")));
    probe.printTable();
    std::printf("%d pictures\n", walk.walker().pictures());
    return 0;
}
