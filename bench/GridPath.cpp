// The user's path through a grid over a large result: the last screen, a header sort while at the end.
#include "GridPath.h"

#include "BenchDb.h"
#include "Database.h"
#include "database/DataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kScreenRows = 40;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times every call the window would make, keeping the longest, with the processor time the thread
// spent in it: on a busy machine the wall time also holds the time the thread waited for a processor.
class Freeze {
public:
    template <typename F> void time(const char* what, F&& call) {
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        call();
        const double ms = t.nsecsElapsed() / 1e6;
        if (ms > longest) {
            longest = ms;
            longestCpu = threadCpuMs() - cpu;
            longestCall = what;
        }
    }
    double longest = 0;
    double longestCpu = 0;
    const char* longestCall = "";
};

// The cells of the rows from `first` as a screen shows them, each asked for on its own.
void showScreen(const QAbstractItemModel& m, int first, Freeze& freeze) {
    const int last = std::min(m.rowCount(), first + kScreenRows);
    for (int r = std::max(0, first); r < last; ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            freeze.time("a cell", [&] { m.index(r, c).data(); });
}

} // namespace

std::pair<double, double> WaitForCount(rotaworks::TDataSet& records) {
    Freeze freeze;
    while (records.counting())
        freeze.time("", [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
    return {freeze.longest, freeze.longestCpu};
}

GridPathFigures WalkGridPath(rotaworks::TDataSet& records, QTableView& view, int timeColumn,
                             const QString& newest) {
    GridPathFigures figures;
    Freeze freeze;
    const QAbstractItemModel& shown = *view.model();
    QElapsedTimer t;
    t.start();
    showScreen(shown, shown.rowCount() - kScreenRows, freeze);
    figures.lastScreen = t.nsecsElapsed() / 1e6;

    // The header click while at the end; the window goes on turning its event loop, showing the
    // rows it has, until the top row is the newest punch.
    t.restart();
    freeze.time("the header click", [&] { view.sortByColumn(timeColumn, Qt::DescendingOrder); });
    for (;;) {
        QString top;
        freeze.time("the top cell", [&] { top = shown.index(0, timeColumn).data().toString(); });
        if (top == newest) break;
        showScreen(shown, shown.rowCount() - kScreenRows, freeze);
        freeze.time("an event-loop turn", [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
    }
    showScreen(shown, 0, freeze);
    figures.sortFirstScreen = t.nsecsElapsed() / 1e6;
    figures.sortedBy = records.order();
    t.restart();
    showScreen(shown, shown.rowCount() - kScreenRows, freeze);
    figures.sortLastScreen = t.nsecsElapsed() / 1e6;
    figures.longestBlock = freeze.longest;
    figures.longestBlockCpu = freeze.longestCpu;
    figures.longestCall = QString::fromLatin1(freeze.longestCall);
    return figures;
}

double PlainOrderByMs(const QString& fileOrSetting, const QString& statement) {
    const QString setting = BenchConnection(fileOrSetting);
    tallydb::ServerConnection server;
    QString program;
    QStringList arguments;
    if (tallydb::ParseServerConnection(setting, &server)) {
        program = QStringLiteral("psql");
        arguments = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"),
                     server.host,          QStringLiteral("-p"), QString::number(server.port),
                     QStringLiteral("-U"), server.user,          QStringLiteral("-d"),
                     server.database,      QStringLiteral("-c"), statement};
    } else {
        program = QStringLiteral("sqlite3");
        arguments = {QStringLiteral("-readonly"), tallydb::DbPathFromConnection(setting, QString()),
                     statement};
    }
    if (QStandardPaths::findExecutable(program).isEmpty()) return -1;
    QProcess client;
    client.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    client.start(program, arguments);
    if (!client.waitForFinished(-1) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), client.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

void PrintGridPath(const GridPathFigures& f, double plainOrderByMs, double peakMb) {
    std::printf("last screen %.1f ms\n", f.lastScreen);
    std::printf("header sort at the end (ORDER BY %s): first screen %.1f ms, then last screen %.1f ms\n",
                qPrintable(f.sortedBy), f.sortFirstScreen, f.sortLastScreen);
    if (plainOrderByMs >= 0)
        std::printf(
            "plain ORDER BY of the same rows in the command-line client %.0f ms: first screen %.2f x\n",
            plainOrderByMs, f.sortFirstScreen / plainOrderByMs);
    std::printf("longest block of the calling thread %.1f ms, %.1f ms of it on a processor (%s)\n",
                f.longestBlock, f.longestBlockCpu, qPrintable(f.longestCall));
    std::printf("peak memory of the search and the grid %.1f MB\n", peakMb);
}
