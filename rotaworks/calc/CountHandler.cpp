/*
 * Carries out one attendance count from the user's selection to the stored totals. CountClick
 * picks the employees, hands them to RunCalculation, which works on the view tables, and then
 * writes the statistics rows to MemStat. The helpers report database errors by throwing CalcError,
 * and CountClick turns these into an outcome and an error text. The observer is told of start,
 * progress and end through guards, so those calls stay paired on every way out.
 */
#include "CountHandler.h"

#include "SqlCalcReader.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace rotaworks {

namespace {

[[noreturn]] void fail(const QSqlQuery& q) {
    throw CalcError(QStringLiteral("%1 (%2)").arg(q.lastError().text(), q.lastQuery()));
}

void exec(QSqlQuery& q, const QString& statement) {
    // Must be set before the statement runs; rows are then read once, in order, without being
    // cached.
    q.setForwardOnly(true);
    if (!q.exec(statement)) fail(q);
}

// The left join keeps employees whose department does not exist; their DeptName reads as empty.
// SelectEmployees reads the columns by position and appends its clauses directly, hence the blank
// at the end.
const QString kEmployeeColumns =
    QStringLiteral("select Userinfo.Userid, Userinfo.Name, Userinfo.IsAtt, Userinfo.Isrest, Dept.DeptName "
                   "from Userinfo left join Dept on Userinfo.Deptid=Dept.Deptid ");

QString idList(const QList<int>& ids) {
    QStringList parts;
    for (const int id : ids)
        parts << QString::number(id);
    // An empty "in ()" is not standard SQL, so an empty list becomes -1, which selects nobody as
    // long as no department has that id.
    return parts.isEmpty() ? QStringLiteral("-1") : parts.join(QLatin1Char(','));
}

// The view tables are emptied when a run starts and the window's actions come back however it ends.
class RunGuard {
public:
    explicit RunGuard(CalcRunObserver& observer) : observer_(observer) { observer_.runStarted(); }
    ~RunGuard() { observer_.runEnded(); }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    CalcRunObserver& observer_;
};

// Keeps the progress display open for the life of the block, also when an exception leaves it.
class ProgressGuard {
public:
    ProgressGuard(CalcRunObserver& observer, const CalcTexts& texts, int maximum) : observer_(observer) {
        observer_.showProgress(texts.CheckRecordCaption, texts.CheckRecordProcess1, maximum);
    }
    ~ProgressGuard() { observer_.closeProgress(); }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;

private:
    CalcRunObserver& observer_;
};

} // namespace

// Cuts the text at each "Z" and drops the first character of every item: "A3ZA12Z" gives 3 and 12.
// Items that are not numbers are skipped, text after the last "Z" is ignored and duplicates stay.
QList<int> DeptPowerIds(const QString& Deptpower) {
    QList<int> ids;
    const QString text = Deptpower.trimmed();
    qsizetype from = 0;
    while (true) {
        const qsizetype z = text.indexOf(QLatin1Char('Z'), from);
        if (z < 0) break;
        // The digits after the leading "A" of the item.
        bool ok = false;
        const int id = text.mid(from + 1, z - from - 1).toInt(&ok);
        if (ok) ids.append(id);
        from = z + 1;
    }
    return ids;
}

// Builds the department tree as a flat list, roots first, then collects the selected department
// and what lies below it. Roots enter without the permission test. The others must be permitted
// and find their parent already listed, so a department left out takes its whole branch with it.
QList<int> ChildDeptIds(const QSqlDatabase& db, int Deptid, const QList<int>& permitted, bool* hasParent) {
    struct Node {
        int id;
        qsizetype parent; // index of the parent node, -1 for a root
    };
    QList<Node> nodes;
    QSqlQuery q(db);
    exec(q, QStringLiteral("select Deptid from Dept where SupDeptid=0"));
    while (q.next())
        nodes.append(Node{q.value(0).toInt(), -1});
    exec(q,
         QStringLiteral("select Deptid, SupDeptid from Dept where SupDeptid<>0 order by SupDeptid, Deptid"));
    while (q.next()) {
        const int id = q.value(0).toInt();
        const int parent = q.value(1).toInt();
        if (!permitted.contains(id)) continue;
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            if (nodes[i].id == parent) {
                nodes.append(Node{id, i});
                break;
            }
        }
    }

    qsizetype selected = -1;
    for (qsizetype i = 0; i < nodes.size() && selected < 0; ++i)
        if (nodes[i].id == Deptid) selected = i;
    // False both for a root and for a department not in the list; SelectEmployees then falls back
    // to all permitted departments.
    if (hasParent) *hasParent = selected >= 0 && nodes[selected].parent >= 0;
    QList<int> ids{Deptid};
    if (selected < 0) return ids;
    // A node always comes after its parent, so one pass finds everything below the selected node.
    QList<bool> below(nodes.size(), false);
    // With 1 as root, 2 and 3 under 1 and 5 under 2, the list is 1, 2, 3, 5; selecting 2 marks 2,
    // passes over 3 and takes 5, which gives 2, 5.
    below[selected] = true;
    for (qsizetype i = selected + 1; i < nodes.size(); ++i) {
        if (nodes[i].parent >= 0 && below[nodes[i].parent]) {
            below[i] = true;
            ids.append(nodes[i].id);
        }
    }
    return ids;
}

QList<CalcEmployee> SelectEmployees(const QSqlDatabase& db, const CountSelection& selection,
                                    const QString& SelAll) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString order = QStringLiteral(" order by Userinfo.rowid");
    if (selection.Everyone) {
        exec(q, kEmployeeColumns + order);
    } else if (selection.UCode != SelAll) {
        // The entry is the id, four blanks and the name; without the blanks it names nobody.
        const qsizetype blanks = selection.UCode.indexOf(QLatin1String("    "));
        const QString id = blanks < 0 ? QString() : selection.UCode.left(blanks);
        if (!q.prepare(kEmployeeColumns + QStringLiteral("where Userinfo.Userid=?") + order)) fail(q);
        q.addBindValue(id);
        if (!q.exec()) fail(q);
    } else {
        const QList<int> permitted = DeptPowerIds(selection.Deptpower);
        QList<int> ids = permitted;
        // Only a department with a parent narrows the choice to its own branch. With none chosen,
        // or a root, all permitted departments count.
        if (selection.Deptid) {
            bool hasParent = false;
            const QList<int> below = ChildDeptIds(db, *selection.Deptid, permitted, &hasParent);
            if (hasParent) ids = below;
        }
        exec(q, kEmployeeColumns + QStringLiteral("where Userinfo.Deptid in (%1)").arg(idList(ids)) + order);
    }

    QList<CalcEmployee> employees;
    while (q.next()) {
        CalcEmployee e;
        e.Userid = q.value(0).toString().trimmed();
        e.Name = q.value(1).toString();
        e.IsAtt = q.value(2).toBool();
        e.Isrest = q.value(3).toBool();
        e.DeptName = q.value(4).toString();
        employees.append(std::move(e));
    }
    return employees;
}

// Replaces the whole table in one transaction, so a failed insert also brings back the rows
// deleted before it.
void WriteMemStat(const QSqlDatabase& db, const QList<MemStat>& rows) {
    // transaction() is not const, so it needs a copy; the copy refers to the same connection.
    QSqlDatabase connection = db;
    if (!connection.transaction())
        throw CalcError(QStringLiteral("MemStat: %1").arg(connection.lastError().text()));
    try {
        QSqlQuery q(connection);
        if (!q.exec(QStringLiteral("delete from MemStat"))) fail(q);
        if (!q.prepare(
                QStringLiteral("insert into MemStat (Userid, Udept, Uname, Normal, Actual, Latetime, "
                               "Earlytime, Absenttime, Overtime, Freeovertime, Leave, Awaytime, BLeave, "
                               "Noin, Noout, Worktime, Attrate) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
            fail(q);
        for (const MemStat& r : rows) {
            // The values must follow the column list above: Ucode goes into Userid and Busyleave
            // into BLeave. The split overtime fields and the leave class values are not stored.
            for (const QVariant& v :
                 {QVariant(r.Ucode), QVariant(r.Udept), QVariant(r.Uname), QVariant(r.Normal),
                  QVariant(r.Actual), QVariant(r.Latetime), QVariant(r.Earlytime), QVariant(r.Absenttime),
                  QVariant(r.Overtime), QVariant(r.Freeovertime), QVariant(r.Leave), QVariant(r.Awaytime),
                  QVariant(r.Busyleave), QVariant(r.Noin), QVariant(r.Noout), QVariant(r.Worktime),
                  QVariant(r.Attrate)})
                q.addBindValue(v);
            if (!q.exec()) fail(q);
        }
        if (!connection.commit())
            throw CalcError(QStringLiteral("MemStat: %1").arg(connection.lastError().text()));
    } catch (...) {
        // The query is already destroyed here, since it belongs to the try block, so it holds no
        // open statement during the rollback.
        connection.rollback();
        throw;
    }
}

CountResult CountClick(const QSqlDatabase& db, const CountSelection& selection, const CalcSettings& settings,
                       CalcViewTables& tables, CalcRunObserver& observer) {
    CountResult result;
    // A reversed range ends before the guard exists: the observer hears nothing and the tables
    // keep their rows. Equal dates go on, whatever the times.
    if (selection.S_Date > selection.E_Date) return result;

    const RunGuard running(observer);
    // Cleared before the selection, so a failed query or an empty choice leaves no rows of an
    // earlier run.
    tables.clear();
    QList<CalcEmployee> employees;
    try {
        employees = SelectEmployees(db, selection, settings.texts.SelAll);
    } catch (const CalcError& e) {
        result.outcome = CountOutcome::Failed;
        result.error = QString::fromStdString(e.what());
        return result;
    }
    result.employees = int(employees.size());
    if (employees.isEmpty()) {
        result.outcome = CountOutcome::NoUser;
        observer.noUser(settings.texts.NoUser);
        return result;
    }

    {
        // This block closes the progress display before the tables are sorted; the run guard
        // outside it reports the end last.
        const ProgressGuard progress(observer, settings.texts, int(employees.size()));
        const CalcRange range =
            CalcRange::of(selection.S_Date, selection.S_Time, selection.E_Date, selection.E_Time);
        try {
            SqlCalcReader reader(db);
            const RunEnd end = RunCalculation(reader, settings, employees, range, tables, observer);
            result.outcome = end == RunEnd::Completed ? CountOutcome::Completed : CountOutcome::Cancelled;
        } catch (const CalcError& e) {
            result.outcome = CountOutcome::Failed;
            result.error = QString::fromStdString(e.what());
        }
        // The database keeps the statistics of the employees done, as the views do.
        try {
            WriteMemStat(db, tables.memStat);
        } catch (const CalcError& e) {
            // An error from the calculation keeps its text, as it came first. A failed write alone
            // turns a completed or cancelled run into a failed one.
            if (result.outcome != CountOutcome::Failed) result.error = QString::fromStdString(e.what());
            result.outcome = CountOutcome::Failed;
        }
        // Also told after a cancelled run, and while the progress display is still open.
        if (result.outcome != CountOutcome::Failed) observer.progressDone(settings.texts.CheckRecordProcess3);
    }
    // Runs after failure and cancellation too, so partial results are handled like full ones.
    // MemStat was written before this step.
    SortViewTables(tables);
    return result;
}

} // namespace rotaworks
