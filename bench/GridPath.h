// The user's path through a grid over a large result: the last screen, a header sort while at the end.
#pragma once

#include <QString>
#include <utility>

class QTableView;
class QSqlDatabase;

namespace rotaworks {
class TDataSet;
}

// What the path through the grid took, in milliseconds, and the peak memory in MB since the last
// reset of the peak.
struct GridPathFigures {
    double lastScreen = 0;      // Ctrl+End once every row is there: the last screen's cells
    double sortFirstScreen = 0; // from the header click, at the end, to the first screen in the new order
    double sortLastScreen = 0;  // then from there to the last screen in it
    double longestBlock = 0;    // the longest the calling thread spent in one model call or event-loop turn
    double longestBlockCpu = 0; // the processor time of the thread in that call
    QString longestCall;        // which call that was
    QString sortedBy;           // the ORDER BY the sort ran
};

// Turns the event loop until every row of `records` is counted, as the window does meanwhile; the
// longest turn in milliseconds and the processor time of the thread in it.
std::pair<double, double> WaitForCount(rotaworks::TDataSet& records);

// Walks the grid `view` over `records` (opened, every row counted): the last screen, then a click
// on the header of `timeColumn` (descending, the newest punch first) while at the end, until the
// first screen shows `newest` at the top, then the last screen.
GridPathFigures WalkGridPath(rotaworks::TDataSet& records, QTableView& view, int timeColumn,
                             const QString& newest);

// The same rows in the same order in the database's own command-line client (sqlite3 for a file,
// psql for a server), their output thrown away: milliseconds, or a negative value when the client
// is missing or fails. `statement` has its parameters written in.
double PlainOrderByMs(const QString& fileOrSetting, const QString& statement);

void PrintGridPath(const GridPathFigures& figures, double plainOrderByMs, double peakMb);
