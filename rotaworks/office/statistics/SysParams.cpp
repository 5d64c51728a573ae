// The writes of the system parameters window, without widgets.
#include "statistics/SysParams.h"

#include "database/DbTransaction.h"
#include "tables/DecimalRound.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace rotaworks {

namespace {

// Stores the database's message for the failed query, when the caller passed somewhere to put it,
// and returns false in every case, so a failing step can end with `return fail(q, error)`. It must
// get the query that failed, since the message is read from that object.
bool fail(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return false;
}

bool run(QSqlQuery& q, QString* error) {
    return q.exec() || fail(q, error);
}

} // namespace

// The first rounding absorbs the binary error of the double, so that a half is seen as a half.
// 0.35 is held slightly below its value: times 1e9 and rounded it is 350000000, divided by 1e8 it
// is 3.5, which rounds to 4 and prints "0.4". Formatting the double directly would print "0.3".
// Negative halves go down: -0.25 gives "-0.3".
QString OneDecimalText(double value) {
    // Judge the decimal figure (nine places), then round halfway away from zero.
    const double decimal = std::round(value * 1e9) / 1e8;
    return QString::number(std::round(decimal) / 10.0, 'f', 1);
}

// Writes one statistic item, found by its name; if several rows share the name, only the one with
// the lowest Itemid changes. A name that matches no row updates nothing and still returns true.
bool SaveRuleRow(QSqlDatabase& db, TRULE& rule, QString* error) {
    // The caller's rule is changed too and keeps the rounded unit even when the update then fails.
    rule.MinUnit = RoundFixed(rule.MinUnit, 1);
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("UPDATE Statitems SET Units = :Units, MinUnit = :MinUnit, SRControl = :SRControl, "
                           "Isaddup = :Isaddup, Istimes = :Istimes WHERE Itemid = (SELECT MIN(Itemid) FROM "
                           "Statitems WHERE Itemname = :Itemname)")))
        return fail(q, error);
    q.bindValue(QStringLiteral(":Units"), rule.Units);
    q.bindValue(QStringLiteral(":MinUnit"), rule.MinUnit);
    q.bindValue(QStringLiteral(":SRControl"), rule.SRControl);
    q.bindValue(QStringLiteral(":Isaddup"), rule.Isaddup ? 1 : 0);
    q.bindValue(QStringLiteral(":Istimes"), rule.Istimes ? 1 : 0);
    q.bindValue(QStringLiteral(":Itemname"), rule.Itemname);
    return run(q, error);
}

// Saves the parameters and the company's name in the department table as one transaction. The
// global BasePar is replaced only after the commit, so a failure at any step leaves the values in
// use as they were.
bool SaveBaseParams(QSqlDatabase& db, const TBasePar& values, QString* error) {
    // Rounding works on a copy: `values` stays untouched, and BasePar later receives the same
    // rounded multipliers that were written.
    TBasePar v = values;
    for (double* multiplier : {&v.WOvertime, &v.HOvertime, &v.FOvertime})
        *multiplier = RoundFixed(*multiplier, 1);
    QSqlQuery q(db);
    QSqlQuery dept(db);
    TDbTransaction transaction(db);
    if (!transaction.begun(error)) return false;
    if (!q.prepare(QStringLiteral(
            "UPDATE BasePara SET Company = :Company, Workdaylong = :Workdaylong, Twoday = :Twoday, "
            "Noclockin = :Noclockin, Latetime = :Latetime, Noclockout = :Noclockout, Leavetime = :Leavetime, "
            "IsovertimeIn = :IsovertimeIn, OvertimeIn = :OvertimeIn, Isovertime = :Isovertime, "
            "Overtime = :Overtime, DeductIn = :DeductIn, DeductOut = :DeductOut, WOvertime = :WOvertime, "
            "HOvertime = :HOvertime, FOvertime = :FOvertime WHERE rowid = (SELECT MIN(rowid) FROM "
            "BasePara)")))
        return fail(q, error);
    q.bindValue(QStringLiteral(":Company"), v.Company);
    q.bindValue(QStringLiteral(":Workdaylong"), v.Workdaylong);
    q.bindValue(QStringLiteral(":Twoday"), v.Twoday);
    q.bindValue(QStringLiteral(":Noclockin"), v.Noclockin ? 1 : 0);
    q.bindValue(QStringLiteral(":Latetime"), v.Latetime);
    q.bindValue(QStringLiteral(":Noclockout"), v.Noclockout ? 1 : 0);
    q.bindValue(QStringLiteral(":Leavetime"), v.Leavetime);
    q.bindValue(QStringLiteral(":IsovertimeIn"), v.IsovertimeIn ? 1 : 0);
    q.bindValue(QStringLiteral(":OvertimeIn"), v.OvertimeIn);
    q.bindValue(QStringLiteral(":Isovertime"), v.Isovertime ? 1 : 0);
    q.bindValue(QStringLiteral(":Overtime"), v.Overtime);
    q.bindValue(QStringLiteral(":DeductIn"), v.DeductIn ? 1 : 0);
    q.bindValue(QStringLiteral(":DeductOut"), v.DeductOut ? 1 : 0);
    q.bindValue(QStringLiteral(":WOvertime"), v.WOvertime);
    q.bindValue(QStringLiteral(":HOvertime"), v.HOvertime);
    q.bindValue(QStringLiteral(":FOvertime"), v.FOvertime);
    if (!run(q, error)) return false;
    // With BasePara empty, MIN(rowid) is NULL and the update matches no row. A row holding just
    // the company is then inserted and the same update runs again with its bound values, filling
    // the other columns.
    if (q.numRowsAffected() == 0) {
        QSqlQuery ins(db);
        if (!ins.prepare(QStringLiteral("INSERT INTO BasePara (Company) VALUES (:Company)")))
            return fail(ins, error);
        ins.bindValue(QStringLiteral(":Company"), v.Company);
        if (!run(ins, error) || !run(q, error)) return false;
    }
    // The department with the lowest Deptid carries the company's name. The NULL test is needed
    // because `NULL <> :Company` is not true in SQL, so an unnamed department would be passed
    // over. Changing no row here is not an error.
    if (!dept.prepare(
            QStringLiteral("UPDATE Dept SET DeptName = :Company WHERE Deptid = (SELECT MIN(Deptid) FROM "
                           "Dept) AND (DeptName IS NULL OR DeptName <> :Company)")))
        return fail(dept, error);
    dept.bindValue(QStringLiteral(":Company"), v.Company);
    if (!run(dept, error)) return false;
    if (!transaction.commit(error)) return false;
    // Must stay after the commit, or the program would work with parameters the database does not
    // hold.
    BasePar = v;
    return true;
}

// `classid` may be null; it is set only when the insert succeeded.
bool InsertLeaveClass(QSqlDatabase& db, const QString& name, int color, const QString& showas, int* classid,
                      QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO LeaveClass (Classname, ViewColor, Showas) VALUES (:Classname, "
                                  ":ViewColor, :Showas)")))
        return fail(q, error);
    q.bindValue(QStringLiteral(":Classname"), name);
    q.bindValue(QStringLiteral(":ViewColor"), color);
    // At most two characters are stored: "ABC" becomes "AB", a shorter text stays whole.
    q.bindValue(QStringLiteral(":Showas"), showas.left(2));
    if (!run(q, error)) return false;
    if (classid) *classid = q.lastInsertId().toInt();
    return true;
}

// An unknown `classid` changes no row and still returns true.
bool UpdateLeaveClass(QSqlDatabase& db, int classid, const QString& name, int color, const QString& showas,
                      QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("UPDATE LeaveClass SET Classname = :Classname, ViewColor = :ViewColor, Showas = "
                           ":Showas WHERE Classid = :Classid")))
        return fail(q, error);
    q.bindValue(QStringLiteral(":Classname"), name);
    q.bindValue(QStringLiteral(":ViewColor"), color);
    // Cut to the same two characters as on insertion, so an edit cannot store a longer symbol.
    q.bindValue(QStringLiteral(":Showas"), showas.left(2));
    q.bindValue(QStringLiteral(":Classid"), classid);
    return run(q, error);
}

bool DeleteLeaveClass(QSqlDatabase& db, int classid, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("DELETE FROM LeaveClass WHERE Classid = :Classid"))) return fail(q, error);
    q.bindValue(QStringLiteral(":Classid"), classid);
    return run(q, error);
}

// `values` must not be null. It is emptied first, so a failed prepare or execution leaves an empty
// list, not the previous field's values.
bool FieldValues(QSqlDatabase& db, const QString& fieldname, QStringList* values, QString* error) {
    values->clear();
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "SELECT FieldValue FROM DefineField WHERE Fieldname = :Fieldname ORDER BY Fieldid")))
        return fail(q, error);
    q.bindValue(QStringLiteral(":Fieldname"), fieldname);
    if (!run(q, error)) return false;
    while (q.next())
        *values << q.value(0).toString();
    return true;
}

bool AddFieldValue(QSqlDatabase& db, const QString& fieldname, const QString& value, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "INSERT INTO DefineField (FieldValue, Fieldname) VALUES (:FieldValue, :Fieldname)")))
        return fail(q, error);
    q.bindValue(QStringLiteral(":FieldValue"), value);
    q.bindValue(QStringLiteral(":Fieldname"), fieldname);
    return run(q, error);
}

// Deletes by text, not by Fieldid: if the field holds the same value twice, both rows go. A value
// that is not there counts as success.
bool DeleteFieldValue(QSqlDatabase& db, const QString& fieldname, const QString& value, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "DELETE FROM DefineField WHERE FieldValue = :FieldValue AND Fieldname = :Fieldname")))
        return fail(q, error);
    q.bindValue(QStringLiteral(":FieldValue"), value);
    q.bindValue(QStringLiteral(":Fieldname"), fieldname);
    return run(q, error);
}

} // namespace rotaworks
