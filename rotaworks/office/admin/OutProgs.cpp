// The external programs operators register, one menu entry each, and their launch.
#include "admin/OutProgs.h"

#include "app/OfficeGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

namespace {
// Maintains the rows of the OutProg table and starts the program file that a stored path names.
// The writing functions bind their values to placeholders, and the table functions report a
// refusal through this helper, which copies the database's message if a target was given and
// returns false for direct use as their result. A launch first resolves the path with ProgramFile,
// then checks the file before starting it.
bool failed(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return false;
}
} // namespace

bool ReadOutProgs(const QSqlDatabase& db, std::vector<TOutProg>& rows, QString* error) {
    // Emptied before the query, so a failed read leaves no rows from an earlier one.
    rows.clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Progid, ProgName, ProgPath FROM OutProg ORDER BY Progid")))
        return failed(q, error);
    while (q.next())
        rows.push_back(TOutProg{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return true;
}

bool InsertOutProg(const QSqlDatabase& db, TOutProg& row, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO OutProg (ProgName, ProgPath) VALUES (?, ?)")))
        return failed(q, error);
    q.addBindValue(row.ProgName);
    q.addBindValue(row.ProgPath);
    if (!q.exec()) return failed(q, error);
    // Set only after a successful insert; a refused one leaves the caller's Progid as it was.
    row.Progid = q.lastInsertId().toInt();
    return true;
}

bool UpdateOutProg(const QSqlDatabase& db, const TOutProg& row, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("UPDATE OutProg SET ProgName = ?, ProgPath = ? WHERE Progid = ?")))
        return failed(q, error);
    q.addBindValue(row.ProgName);
    q.addBindValue(row.ProgPath);
    q.addBindValue(row.Progid);
    return q.exec() || failed(q, error);
}

bool DeleteOutProg(const QSqlDatabase& db, int progid, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("DELETE FROM OutProg WHERE Progid = ?"))) return failed(q, error);
    q.addBindValue(progid);
    return q.exec() || failed(q, error);
}

QString ProgramFile(const QString& path) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) return {};
    // An absolute path is kept and only cleaned; with /opt/app as program folder, "tools/../x"
    // becomes /opt/app/x.
    return QDir::cleanPath(QDir(ExeDir()).absoluteFilePath(trimmed));
}

LaunchResult LaunchProgram(const QString& path) {
    const QString file = ProgramFile(path);
    const QFileInfo info(file);
    // A folder of that name also counts as NotFound, since isFile accepts files only.
    if (file.isEmpty() || !info.isFile()) return LaunchResult::NotFound;
    if (!info.isExecutable()) return LaunchResult::Failed;
    // An absolute program name: QProcess runs exactly this file, with no shell in between.
    return QProcess::startDetached(info.absoluteFilePath(), {}, ExeDir()) ? LaunchResult::Started
                                                                          : LaunchResult::Failed;
}

QString PolldeskFile() {
    // Joined without a separator, so ExeDir() has to end in one.
    return ExeDir() + QStringLiteral("Polldesk");
}

} // namespace rotaworks
