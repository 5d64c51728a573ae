// Walks Polldesk through its real main window on a large database and times every step with a probe
// of the main loop: the start, the staff grid, the record tab (a search of every punch, the last
// screen, a header sort while at the end, the exports). A picture after each step. Started by
// bench/walk.sh, which provides the X server, the window manager and the program folder naming the
// database; no terminal is needed.
#include "AppPath.h"
#include "BenchDb.h"
#include "DataProtect.h"
#include "FreezeProbe.h"
#include "MessageBox.h"
#include "PagedQuery.h"
#include "ScreenWalker.h"
#include "WalkInput.h"
#include "app/UnitDM.h"
#include "main/UnitMain.h"
#include "widgets/SaveDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <cstdio>

using namespace polldesk;

namespace {

constexpr int kLongWait = 30 * 60 * 1000; // no step of the walk should come near it
// A paint starts at once after its action, however long it then takes.
constexpr int kPaintWait = 3000;

QString memory() {
    return QStringLiteral("memory: %1 MB now, peak %2 MB")
        .arg(double(ProcStatusKb("VmRSS")) / 1024, 0, 'f', 0)
        .arg(PeakMemoryMb(), 0, 'f', 0);
}

class Walk {
public:
    Walk(const QString& out, int backtraceMs)
        : out_(out), walker_(out + QStringLiteral("/pictures")), probe_(out, backtraceMs) {
        walker_.setPictureHook([this](bool taking) { probe_.hold(taking); });
        QDir().mkpath(exportDir());
        // The boxes are answered with OK and written down with the step they came in.
        platform::setMessageHandler([this](platform::MsgKind, const QString& caption, const QString& text) {
            probe_.note(QStringLiteral("box \"%1\": %2")
                            .arg(caption, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
            return true;
        });
    }
    ScreenWalker& walker() { return walker_; }
    FreezeProbe& probe() { return probe_; }
    QString exportDir() const { return out_ + QStringLiteral("/exports"); }

    void shoot(QWidget* window, const QString& name) {
        probe_.end();
        walker_.shoot(window, name);
    }

    void lastScreen(TFrmMain& w, QTableView* grid, const QString& step, const QString& picture) {
        PaintCounter paints(grid);
        probe_.begin(step);
        PressKey(grid, Qt::Key_End, Qt::ControlModifier);
        waitForScreen(paints);
        probe_.note(QStringLiteral("current row %1 of %2")
                        .arg(grid->currentIndex().row() + 1)
                        .arg(grid->model()->rowCount()));
        // Without a current row (a new order drops it) the key goes to the first cell; a user presses again.
        if (grid->currentIndex().row() + 1 < grid->model()->rowCount()) {
            PressKey(grid, Qt::Key_End, Qt::ControlModifier);
            waitForScreen(paints);
            probe_.note(QStringLiteral("pressed again: current row %1").arg(grid->currentIndex().row() + 1));
        }
        shoot(&w, picture);
    }

    void records(TFrmMain& w) {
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
        probe_.note(QStringLiteral("rows %1").arg(model->rowCount()));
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

        exportRecords(w, QStringLiteral("records.txt"), 0, QStringLiteral("records: export .txt"));
        exportRecords(w, QStringLiteral("records.xlsx"), 2, QStringLiteral("records: export .xlsx"));
    }

private:
    // The paint an action asked for; a screen that did not change (no rows) gets none.
    void waitForScreen(PaintCounter& paints) {
        if (!paints.waitForNext(kPaintWait)) probe_.note(QStringLiteral("no paint within the wait"));
    }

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
        probe_.note(QStringLiteral("%1: %2 bytes; peak memory %3 MB")
                        .arg(path)
                        .arg(QFileInfo(path).size())
                        .arg(PeakMemoryMb(), 0, 'f', 0));
        probe_.end();
        SetSaveDialogHandler(nullptr);
    }

    QString out_;
    ScreenWalker walker_;
    FreezeProbe probe_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("folder"), QStringLiteral("Program folder."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures, exports and stacks."),
                      QStringLiteral("DIR")});
    parser.addOption(
        {QStringLiteral("backtrace-ms"),
         QStringLiteral("Take the main thread's stack with gdb once it stands still this long (0: never)."),
         QStringLiteral("MS"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("profile"),
                      QStringLiteral("Sample the steps whose names match this pattern with perf record."),
                      QStringLiteral("PATTERN")});
    parser.process(app);
    platform::setAppPath(parser.value(QStringLiteral("folder")));
    platform::setDataProtectionKeyFile(parser.value(QStringLiteral("folder")) +
                                       QStringLiteral("/userconfig/datakey"));
    Walk walk(parser.value(QStringLiteral("out")), parser.value(QStringLiteral("backtrace-ms")).toInt());
    FreezeProbe& probe = walk.probe();
    if (parser.isSet(QStringLiteral("profile")))
        probe.profileSteps(QRegularExpression(parser.value(QStringLiteral("profile"))),
                           parser.value(QStringLiteral("out")));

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
    probe.note(memory());
    walk.shoot(&window, QStringLiteral("main"));

    // The staff grid of every employee, when the first tab shows it.
    auto* staff = window.findChild<QTableView*>(QStringLiteral("cxGrid2DBTableView1"));
    if (staff && staff->isVisible())
        walk.lastScreen(window, staff, QStringLiteral("staff: Ctrl+End"), QStringLiteral("staff-end"));

    walk.records(window);
    probe.printTable();
    std::printf("%d pictures\n", walk.walker().pictures());
    return 0;
}
