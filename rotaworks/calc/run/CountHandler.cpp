// The run as the statistics window starts it: the employee set, the run and the stored statistics.
#include "run/CountHandler.h"

#include "Database.h"
#include "SqlDialect.h"
#include "input/DeptTree.h"
#include "input/SqlCalcReader.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace rotaworks {

namespace {

// The server's reason alone: the statement can be kilobytes of parameters, and says nothing to the user.
[[noreturn]] void fail(const QSqlQuery& q) {
    throw CalcError(tallydb::DbErrorText(q));
}

void exec(QSqlQuery& q, const QString& statement) {
    q.setForwardOnly(true);
    if (!q.exec(statement)) fail(q);
}

const QString kEmployeeColumns =
    QStringLiteral("select Userinfo.Userid, Userinfo.Name, Userinfo.IsAtt, Userinfo.Isrest, Dept.DeptName "
                   "from Userinfo left join Dept on Userinfo.Deptid=Dept.Deptid ");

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

// The run's reads share one read transaction: every employee's rows come from one state of the
// database, and the statements of each employee do not each take and give back the database's lock.
// Where the connection is already in a transaction, the reads run in that one.
class ReadTransaction {
public:
    explicit ReadTransaction(const QSqlDatabase& db) : db_(db), began_(db_.transaction()) {}
    ~ReadTransaction() {
        if (began_) db_.commit();
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    QSqlDatabase db_;
    bool began_;
};

} // namespace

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
        QList<int> ids = DeptPowerIds(selection.Deptpower);
        if (selection.Deptid) {
            QString error;
            const auto tree = LoadDeptTree(db, selection.Deptpower, DeptScope::Operator, &error);
            if (!error.isEmpty()) throw CalcError(error);
            bool hasParent = false;
            const QList<int> below = DeptAndChildIds(tree, *selection.Deptid, &hasParent);
            if (hasParent) ids = below;
        }
        exec(q, kEmployeeColumns + QStringLiteral("where ") +
                    DeptScopeCondition(QStringLiteral("Userinfo.Deptid"), ids) + order);
    }

    QList<CalcEmployee> employees;
    while (q.next()) {
        CalcEmployee e;
        e.StoredUserid = q.value(0).toString();
        e.Userid = e.StoredUserid.trimmed();
        e.Name = q.value(1).toString();
        e.IsAtt = q.value(2).toBool();
        e.Isrest = q.value(3).toBool();
        e.DeptName = q.value(4).toString();
        employees.append(std::move(e));
    }
    // A server hands the rows over one by one: a failure among them is no shorter list.
    if (q.lastError().isValid()) fail(q);
    return employees;
}

void WriteMemStat(const QSqlDatabase& db, const ViewRows<MemStat>& rows,
                  const std::function<void()>& betweenStatements) {
    // A server answers each statement over the network, and thousands of one-row statements kept the
    // window waiting after the run: there many rows go in one statement. The file has no round trip
    // to save, and its driver names each placeholder, so that preparing a statement of thousands of
    // them costs a search over the names for each: there one prepared row is its fastest way.
    const size_t rowsAtOnce = tallydb::IsServerDatabase(db) ? 200 : 1;
    constexpr int kColumns = 17;
    QSqlDatabase connection = db;
    if (!connection.transaction())
        throw CalcError(QStringLiteral("MemStat: %1").arg(tallydb::DbErrorText(connection)));
    try {
        QSqlQuery q(connection);
        if (!q.exec(QStringLiteral("delete from MemStat"))) fail(q);
        const QString row = QStringLiteral("(") +
                            QStringList(kColumns, QStringLiteral("?")).join(QLatin1Char(',')) +
                            QStringLiteral(")");
        const auto statement = [&row](size_t count) {
            return QStringLiteral("insert into MemStat (Userid, Udept, Uname, Normal, Actual, Latetime, "
                                  "Earlytime, Absenttime, Overtime, Freeovertime, Leave, Awaytime, BLeave, "
                                  "Noin, Noout, Worktime, Attrate) values ") +
                   QStringList(qsizetype(count), row).join(QLatin1Char(','));
        };
        // Every statement but the last has the same number of rows: it is prepared once.
        size_t prepared = 0;
        for (size_t first = 0; first < rows.size(); first += rowsAtOnce) {
            const size_t count = std::min(rowsAtOnce, rows.size() - first);
            if (count != prepared) {
                if (!q.prepare(statement(count))) fail(q);
                prepared = count;
            }
            int at = 0;
            for (size_t i = first; i < first + count; ++i) {
                const MemStat& r = rows[i];
                for (const QVariant& v :
                     {QVariant(r.Ucode), QVariant(r.Udept), QVariant(r.Uname), QVariant(r.Normal),
                      QVariant(r.Actual), QVariant(r.Latetime), QVariant(r.Earlytime), QVariant(r.Absenttime),
                      QVariant(r.Overtime), QVariant(r.Freeovertime), QVariant(r.Leave), QVariant(r.Awaytime),
                      QVariant(r.Busyleave), QVariant(r.Noin), QVariant(r.Noout), QVariant(r.Worktime),
                      QVariant(r.Attrate)})
                    q.bindValue(at++, v);
            }
            if (!q.exec()) fail(q);
            if (betweenStatements) betweenStatements();
        }
        if (!connection.commit())
            throw CalcError(QStringLiteral("MemStat: %1").arg(tallydb::DbErrorText(connection)));
    } catch (...) {
        connection.rollback();
        throw;
    }
}

CountResult CountClick(const QSqlDatabase& db, const CountSelection& selection, const CalcSettings& settings,
                       CalcViewTables& tables, CalcRunObserver& observer, const StatisticsStore& store) {
    CountResult result;
    if (selection.S_Date > selection.E_Date) return result;

    const RunGuard running(observer);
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
        const ProgressGuard progress(observer, settings.texts, int(employees.size()));
        const CalcRange range =
            CalcRange::of(selection.S_Date, selection.S_Time, selection.E_Date, selection.E_Time);
        try {
            const ReadTransaction reading(db);
            SqlCalcReader reader(db);
            const RunEnd end = RunCalculation(reader, settings, employees, range, tables, observer);
            result.outcome = end == RunEnd::Completed ? CountOutcome::Completed : CountOutcome::Cancelled;
        } catch (const CalcError& e) {
            result.outcome = CountOutcome::Failed;
            result.error = QString::fromStdString(e.what());
        }
        // The database keeps the statistics of the employees done, as the views do.
        try {
            if (store)
                store(tables.memStat);
            else
                WriteMemStat(db, tables.memStat);
        } catch (const CalcError& e) {
            if (result.outcome != CountOutcome::Failed) result.error = QString::fromStdString(e.what());
            result.outcome = CountOutcome::Failed;
        }
        if (result.outcome != CountOutcome::Failed) observer.progressDone(settings.texts.CheckRecordProcess3);
    }
    SortViewTables(tables);
    return result;
}

} // namespace rotaworks
