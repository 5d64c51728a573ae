// Deletes attendance data older than a cut-off, which must lie at least 30 days back.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace rotaworks {

// Only data at least this many days old may be cleared.
constexpr int kClearDataMinAgeDays = 30;

// True when the cut-off lies at least 30 days before today.
bool ClearCutoffAllowed(const QDate& cutoff, const QDate& today);

// Deletes everything dated before the cut-off day (punches, their change log, shift assignments
// that ended, temporary shifts, operator-log lines) and writes the operator-log line that names the
// cut-off, all in one transaction: a failure leaves every table as it was. `step` is told the
// group about to run (1 punches, 2 change log, 3 shifts, 4 operator log) and 5 when done.
bool ClearOldData(QSqlDatabase& db, const QDate& cutoff, const std::function<void(int step)>& step,
                  QString* error = nullptr);

} // namespace rotaworks
