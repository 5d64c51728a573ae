// Splits and stores the lines and rows of the employee import, placing each in its department.
#include "imports/EmployeeImport.h"

#include "Database.h"
#include "DateText.h"
#include "TextWidth.h"
#include "employees/EmployeeMaint.h"
#include "imports/ImportText.h"
#include "imports/RecordImport.h"
#include "input/DeptTree.h"

#include <QSqlError>
#include <algorithm>

namespace rotaworks {

namespace {

// The spreadsheet's columns 4 to 14 in order.
const char* const kSheetColumns[] = {"Duty",        "EmployDate", "Telephone", "Address", "Sex",     "Nation",
                                     "NativePlace", "Cardnum",    "Mobile",    "IDCard",  "Educated"};

// Separates a refusal of this one row (Rejected) from a failure of the database itself (Failed).
// The error text is filled in both cases.
TEmployeeImport::Result dbFailure(const QSqlQuery& q, QString* error) {
    if (error) *error = tallydb::DbErrorText(q.lastError());
    return tallydb::IsRefusedRow(q.lastError()) ? TEmployeeImport::Result::Rejected
                                                : TEmployeeImport::Result::Failed;
}

} // namespace

EmployeeLine SplitEmployeeLine(const QString& line) {
    // The three fields are read by index without a check, so SplitTabFields has to deliver at
    // least three, in the order number, name, department.
    const QStringList f = SplitTabFields(line, 3);
    return {f[0], f[1], f[2]};
}

// Accepts a spreadsheet day number or a written date. The result is empty both for blank text and
// for text that is no date, so ImportRow checks for blank itself.
QString EmployDateText(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return {};
    bool number = false;
    const double serial = t.toDouble(&number);
    if (number) {
        // 2958465 is 9999-12-31, the last day accepted. The negated form also turns away NaN, and
        // digits such as 20240501 exceed the limit and give an empty result.
        if (!(serial >= 1 && serial < 2958466)) return {};
        // Counting from 30 December 1899 fits spreadsheet day numbers from March 1900 on: 45292
        // becomes 1 January 2024. The cast drops the time of day, so 45292.75 gives the same date.
        return platform::DateText(QDate(1899, 12, 30).addDays(qint64(serial)));
    }
    // Slashes and dots become hyphens before parsing, so 2024/5/1 is handed on as 2024-5-1.
    t.replace(QLatin1Char('/'), QLatin1Char('-'));
    t.replace(QLatin1Char('.'), QLatin1Char('-'));
    const QString moment = RecordTimeText(t);
    // Keeps the first ten characters, the date without its time; an empty moment stays empty.
    return moment.left(10);
}

TEmployeeImport::TEmployeeImport(QSqlDatabase db, const QString& deptIds)
    : db_(db), scope_(DeptIdsOfList(deptIds)) {}

TEmployeeImport::~TEmployeeImport() = default;

// Must succeed before any row is imported: it opens the transaction that Commit ends and sets
// wholeCompany_, which inScope reads.
bool TEmployeeImport::Begin(QString* error) {
    transaction_ = std::make_unique<tallydb::TDbTransaction>(db_);
    if (!transaction_->begun(error)) return false;
    // Does the operator hold every department there is?
    QStringList ids;
    for (const int id : std::as_const(scope_))
        ids << QString::number(id);
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM Dept WHERE Deptid NOT IN (%1)")
                    .arg(ids.join(QLatin1Char(',')))) ||
        !q.next()) {
        if (error) *error = q.lastError().text();
        return false;
    }
    // True when no department lies outside the scope. With an empty Dept table the count is 0 for
    // any scope, so the list holding just -1 has to be excluded by name.
    wholeCompany_ = scope_ != QList<int>{-1} && q.value(0).toInt() == 0;
    return true;
}

// The return value tells whether the check could be made; the answer itself is in reached.
bool TEmployeeImport::inScope(const QVariant& deptid, bool* reached, QString* error) {
    bool number = false;
    const int id = deptid.toInt(&number);
    if (number && scope_.contains(id)) {
        *reached = true;
        return true;
    }
    if (!wholeCompany_) {
        *reached = false;
        return true;
    }
    // Someone holding the whole company also reaches employees whose department has no Dept row,
    // or who have none, since comparing with NULL finds nothing. A department that exists but was
    // not in the scope, such as one added after Begin, is still refused.
    QSqlQuery q(db_);
    if (!tallydb::RunStatement(q, QStringLiteral("SELECT 1 FROM Dept WHERE Deptid = ?"), {deptid}, error))
        return false;
    *reached = !q.next();
    return true;
}

bool TEmployeeImport::Commit(QString* error) {
    // Without Begin, or on a second call, this returns false and leaves error untouched. The
    // transaction is dropped below even when the commit fails.
    if (!transaction_) return false;
    const bool ok = transaction_->commit(error);
    transaction_.reset();
    return ok;
}

// Finds the department by name and falls back to the lowest Deptid: with departments 1 and 4, an
// unknown name gives 1. With no departments at all, deptid is a null value and the call still
// succeeds.
bool TEmployeeImport::DeptidOf(const QString& name, QVariant* deptid, QString* error) {
    QSqlQuery q(db_);
    if (!q.prepare(QStringLiteral("SELECT Deptid FROM Dept WHERE DeptName = :Deptname"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    q.bindValue(QStringLiteral(":Deptname"), name);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return false;
    }
    if (q.next()) {
        *deptid = q.value(0);
        return true;
    }
    QSqlQuery first(db_);
    if (!first.exec(QStringLiteral("SELECT Deptid FROM Dept ORDER BY Deptid LIMIT 1"))) {
        if (error) *error = first.lastError().text();
        return false;
    }
    *deptid = first.next() ? first.value(0) : QVariant();
    return true;
}

// Updates the employee if the number exists, otherwise inserts. Both statements must hold a
// placeholder for every key in values, because all of them are bound to whichever one is chosen.
TEmployeeImport::Result TEmployeeImport::write(const QString& updateSql, const QString& insertSql,
                                               const QVariantMap& values, QString* error) {
    QList<QPair<QString, QVariant>> texts;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        texts.append({it.key(), it.value()});
    if (tallydb::FindTooLongText(QStringLiteral("Userinfo"), texts, nullptr, nullptr)) return Result::TooLong;

    bool reached = false;
    // The department the employee is to join is checked first, before the employee is looked up.
    if (!inScope(values.value(QStringLiteral("Deptid")), &reached, error)) return Result::Failed;
    if (!reached) return Result::OutOfScope;
    QSqlQuery q(db_);
    if (!tallydb::RunStatement(q, QStringLiteral("SELECT Deptid FROM Userinfo WHERE Userid = ?"),
                               {values.value(QStringLiteral("Userid"))}, error))
        return Result::Failed;
    const bool exists = q.next();
    if (exists) {
        // The department the employee is in now must be reachable too, otherwise an import could
        // pull people out of departments the operator does not hold.
        if (!inScope(q.value(0), &reached, error)) return Result::Failed;
        if (!reached) return Result::OutOfScope;
    }
    // Ends the lookup before the savepoint starts, as the same query object is prepared again for
    // the write.
    q.finish();

    // A refused row is undone alone: on a server it would abort the whole import otherwise.
    tallydb::TDbSavepoint part(db_);
    if (!part.begun(error)) return Result::Failed;
    if (!q.prepare(exists ? updateSql : insertSql)) return dbFailure(q, error);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), tallydb::DbValue(it.value()));
    if (!q.exec()) {
        // The error is read from the query before the rollback runs.
        const Result r = dbFailure(q, error);
        part.rollback();
        return r;
    }
    return part.release(error) ? Result::Imported : Result::Failed;
}

// The checks run in a fixed order, and the first that fails names the result: a line both too long
// and undecodable counts as TooLong.
TEmployeeImport::Result TEmployeeImport::ImportLine(const QString& line, bool undecodable, QString* error) {
    const EmployeeLine e = SplitEmployeeLine(line);
    if (e.Userid.isEmpty() || HasNulCharacter(line)) return Result::Invalid;
    if (IsTooLongLine(line)) return Result::TooLong;
    if (undecodable) return Result::Rejected;
    QVariant deptid;
    if (!DeptidOf(e.Deptname, &deptid, error)) return Result::Failed;
    QVariantMap values{{QStringLiteral("Userid"), e.Userid}, {QStringLiteral("Deptid"), deptid}};
    // An empty name leaves the stored name as it is (and a new employee without one).
    QString update = QStringLiteral("UPDATE Userinfo SET Deptid = :Deptid");
    QString insert = QStringLiteral("INSERT INTO Userinfo (Userid, Deptid) VALUES (:Userid, :Deptid)");
    if (!e.Name.isEmpty()) {
        // Name enters the map only together with its placeholders in both statements, which keeps
        // the binding in write() complete.
        values.insert(QStringLiteral("Name"), e.Name);
        update += QStringLiteral(", Name = :Name");
        insert =
            QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES (:Userid, :Name, :Deptid)");
    }
    update += QStringLiteral(" WHERE Userid = :Userid");
    return write(update, insert, values, error);
}

// Columns count from 1: number, name, department, then the eleven of kSheetColumns. Unlike
// ImportLine, an empty name here overwrites the stored one.
TEmployeeImport::Result TEmployeeImport::ImportRow(const QStringList& cells, QString* error) {
    // An empty cell is written as an empty text, not as NULL.
    const auto cell = [&](int column) {
        // A row shorter than 14 cells is accepted, since value() yields a null string past the
        // end, which becomes an empty text.
        const QString text = cells.value(column - 1);
        return text.isNull() ? QStringLiteral("") : text;
    };
    if (cell(1).isEmpty() || std::any_of(cells.cbegin(), cells.cend(), HasNulCharacter))
        return Result::Invalid;
    QVariant deptid;
    if (!DeptidOf(cell(3), &deptid, error)) return Result::Failed;
    QVariantMap values{{QStringLiteral("Userid"), cell(1)},
                       {QStringLiteral("Name"), cell(2)},
                       {QStringLiteral("Deptid"), deptid}};
    // Column 4 goes to Duty, 5 to EmployDate and so on up to 14 for Educated. The bound must equal
    // the length of kSheetColumns.
    for (int i = 0; i < 11; ++i)
        values.insert(QString::fromLatin1(kSheetColumns[i]), cell(4 + i));
    const QString date = EmployDateText(cell(5));
    // A filled cell that gives no date refuses the row, while a blank one is stored as NULL by the
    // next line, which replaces the raw text the loop put in.
    if (!cell(5).trimmed().isEmpty() && date.isEmpty()) return Result::NoDate;
    values.insert(QStringLiteral("EmployDate"), date.isEmpty() ? QVariant() : QVariant(date));
    QStringList sets;
    QStringList names;
    QStringList params;
    // Names and placeholders are gathered in one pass, so the column list and VALUES stay in step.
    // Userid is left out of SET because it selects the row.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names << it.key();
        params << QLatin1Char(':') + it.key();
        if (it.key() != QLatin1String("Userid")) sets << it.key() + QStringLiteral(" = :") + it.key();
    }
    return write(
        QStringLiteral("UPDATE Userinfo SET %1 WHERE Userid = :Userid").arg(sets.join(QStringLiteral(", "))),
        QStringLiteral("INSERT INTO Userinfo (%1) VALUES (%2)")
            .arg(names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
        values, error);
}

} // namespace rotaworks
