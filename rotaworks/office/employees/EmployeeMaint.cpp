// The writes and searches of the employee window, apart from its widgets.
#include "employees/EmployeeMaint.h"

#include "Database.h"
#include "DbStatement.h"
#include "TemplateFile.h"
#include "TextWidth.h"
#include "app/OpLog.h"
#include "input/DeptTree.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

namespace {

using tallydb::RunStatement;
using tallydb::TDbTransaction;

// Checks, stores, finds and deletes employees in Userinfo, reporting outcomes as return values and
// database messages through the error argument. SaveEmployee validates the form step by step and
// stops at the first objection, then inserts or updates from one shared list of values. The
// department and search functions only build SQL with its parameters and leave running it to the
// caller. Deletion clears the employee's rows in one transaction before it touches files or the
// log.
QVariant dateOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// The first two choices map to 1 and 3; any other index, such as -1, passes through unchanged.
int MgFlagFromIndex(int index) {
    if (index == 0) return 1;
    if (index == 1) return 3;
    return index;
}

// The way back: 3 gives index 1, while NULL, text that is no number and every other flag give 0.
int IndexFromMgFlag(const QVariant& mgFlag) {
    bool ok = false;
    const int v = mgFlag.toInt(&ok);
    return ok && v == 3 ? 1 : 0;
}

SaveResult SaveEmployee(QSqlDatabase& db, SaveMode mode, int deptId, const EmployeeForm& form, QString* error,
                        TooLongField* tooLong) {
    // The trimmed form is what gets checked and stored: " 12 " becomes "12", and " 07" is refused
    // for its leading zero.
    const QString number = form.Userid.trimmed();
    if (number.isEmpty()) return SaveResult::EmptyNumber;
    if (number.startsWith(QLatin1Char('0'))) return SaveResult::LeadingZero;
    const QString card = form.Cardnum.trimmed();

    // Number and card are measured trimmed, as they will be stored; the other texts go in as
    // typed.
    const QList<QPair<QString, QVariant>> texts{
        {QStringLiteral("Userid"), number},          {QStringLiteral("Cardnum"), card},
        {QStringLiteral("Name"), form.Name},         {QStringLiteral("IDCard"), form.IDCard},
        {QStringLiteral("Sex"), form.Sex},           {QStringLiteral("Nation"), form.Nation},
        {QStringLiteral("Educated"), form.Educated}, {QStringLiteral("Specialty"), form.Specialty},
        {QStringLiteral("Duty"), form.Duty},         {QStringLiteral("Telephone"), form.Telephone},
        {QStringLiteral("Mobile"), form.Mobile},     {QStringLiteral("NativePlace"), form.NativePlace},
        {QStringLiteral("Address"), form.Address},   {QStringLiteral("Polity"), form.Polity}};
    TooLongField longField;
    if (tallydb::FindTooLongText(QStringLiteral("Userinfo"), texts, &longField.column, &longField.width)) {
        // Filled for this result alone; the caller may pass null when the column does not matter.
        if (tooLong) *tooLong = longField;
        return SaveResult::TooLong;
    }

    QSqlQuery q(db);
    // An empty card number is not compared, so any number of employees may be without a card. The
    // employee's own row is left out, or saving an unchanged card would be refused.
    if (!card.isEmpty()) {
        if (!RunStatement(q, QStringLiteral("SELECT 1 FROM Userinfo WHERE Userid <> ? AND Cardnum = ?"),
                          {number, card}, error))
            return SaveResult::DbError;
        if (q.next()) return SaveResult::CardTaken;
    }
    // Uses a query of its own. A probe that fails counts as not taken, which leaves the decision
    // to the INSERT that follows.
    const auto numberTaken = [&db, &number] {
        QSqlQuery probe(db);
        return RunStatement(probe, QStringLiteral("SELECT 1 FROM Userinfo WHERE Userid = ?"), {number},
                            nullptr) &&
               probe.next();
    };
    if (mode == SaveMode::Insert && numberTaken()) return SaveResult::Duplicate;

    // The order must match the column lists of both statements below, Cardnum to Groupid, since
    // values are bound by position. An empty date becomes NULL instead of an empty text.
    const QVariantList fields{card,
                              form.Name,
                              form.IDCard,
                              form.Sex,
                              form.Nation,
                              dateOrNull(form.Brithday),
                              form.Educated,
                              form.Specialty,
                              form.Duty,
                              form.Telephone,
                              form.Mobile,
                              dateOrNull(form.EmployDate),
                              form.NativePlace,
                              form.Address,
                              form.Polity,
                              form.IsAtt ? 1 : 0,
                              form.Isovertime ? 1 : 0,
                              form.Isrest ? 1 : 0,
                              MgFlagFromIndex(form.UserTypeIndex),
                              form.GroupIndex};

    if (mode == SaveMode::Insert) {
        // Number and department come first, which makes 2 + 20 = 22 values for the 22
        // placeholders.
        QVariantList values{number, deptId};
        values += fields;
        if (!RunStatement(
                q,
                QStringLiteral("INSERT INTO Userinfo (Userid, Deptid, Cardnum, Name, IDCard, Sex, Nation, "
                               "Brithday, Educated, Specialty, Duty, Telephone, Mobile, EmployDate, "
                               "NativePlace, Address, Polity, IsAtt, Isovertime, Isrest, MgFlag, Groupid) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                values, error))
            // Another program may have stored the number since the check.
            return numberTaken() ? SaveResult::Duplicate : SaveResult::DbError;
        return SaveResult::Saved;
    }

    QVariantList values = fields;
    // The number goes last, for the WHERE clause. The department is not among the columns, so
    // deptId has no effect on an update.
    values << number;
    if (!RunStatement(
            q,
            QStringLiteral("UPDATE Userinfo SET Cardnum = ?, Name = ?, IDCard = ?, Sex = ?, Nation = ?, "
                           "Brithday = ?, Educated = ?, Specialty = ?, Duty = ?, Telephone = ?, "
                           "Mobile = ?, EmployDate = ?, NativePlace = ?, Address = ?, Polity = ?, "
                           "IsAtt = ?, Isovertime = ?, Isrest = ?, MgFlag = ?, Groupid = ? "
                           "WHERE Userid = ?"),
            values, error))
        return SaveResult::DbError;
    // An UPDATE that matches no row is no error to the database; only the row count shows that the
    // employee is gone.
    return q.numRowsAffected() > 0 ? SaveResult::Saved : SaveResult::NotFound;
}

namespace {

// The employees of the listed departments and, with `unassigned`, those of no department as the
// company's root reaches them (DeptScopeCondition); the ids are bound.
EmployeeQuery scopeQuery(const QString& deptIds, bool unassigned) {
    EmployeeQuery query;
    const QList<int> ids = DeptIdsOfList(deptIds);
    QStringList names;
    // Each id gets its own parameter: ids 3 and 7 become :Dept0 and :Dept1, and the list reads
    // ":Dept0,:Dept1".
    for (qsizetype i = 0; i < ids.size(); ++i) {
        names << QStringLiteral(":Dept") + QString::number(i);
        query.params.append({names.last(), ids[i]});
    }
    const QString list = names.join(QLatin1Char(','));
    query.sql = QStringLiteral("SELECT * FROM Userinfo WHERE ") +
                (unassigned ? DeptScopeCondition(QStringLiteral("Userinfo.Deptid"), ids, list)
                            : QStringLiteral("(Userinfo.Deptid IN (") + list + QStringLiteral("))"));
    return query;
}

} // namespace

EmployeeQuery DeptEmployeesQuery(const QString& deptIds, bool unassigned) {
    return scopeQuery(deptIds, unassigned);
}

EmployeeQuery SearchEmployeesQuery(const QString& deptIds, const QString& text) {
    // A search always takes in the employees without a department, and an empty text returns the
    // whole scope.
    EmployeeQuery query = scopeQuery(deptIds, true);
    if (text.isEmpty()) return query;
    // The number has to match in full, the other three columns need only contain the text: "138"
    // finds employee 138 but not 1380, unless name, telephone or duty contains it. The parentheses
    // keep the OR terms inside the department scope.
    query.sql += QStringLiteral(
        " AND (Userid = :Text OR Name LIKE :Pattern OR Telephone LIKE :Pattern OR Duty LIKE :Pattern)");
    query.params.append({QStringLiteral(":Text"), text});
    query.params.append({QStringLiteral(":Pattern"), QString(QLatin1Char('%') + text + QLatin1Char('%'))});
    return query;
}

// An empty list can mean no entries or a failed query; only the error text tells them apart.
QStringList DefineFieldItems(const QSqlDatabase& db, const QString& fieldName, QString* error) {
    QStringList items;
    QSqlQuery q(db);
    if (!RunStatement(
            q, QStringLiteral("SELECT FieldValue FROM DefineField WHERE Fieldname = ? ORDER BY Fieldid"),
            {fieldName}, error))
        return items;
    while (q.next())
        items << q.value(0).toString();
    return items;
}

bool DeleteEmployees(QSqlDatabase& db, const QStringList& userIds, const QString& logText, QString* error) {
    // With nobody to delete, no transaction is begun and no log entry is written.
    if (userIds.isEmpty()) return true;
    {
        TDbTransaction t(db);
        if (!t.begun(error)) return false;
        QSqlQuery q(db);
        // Userinfo comes last, so the rows that carry the employee's number go before the
        // employee. A failure at any table returns before the commit, for the whole list of
        // employees.
        for (const QString& id : userIds)
            for (const char* table :
                 {"Checkinout", "CheckLog", "Usershift", "UserTempshift", "UserLeave", "Userinfo"})
                if (!t.run(q,
                           QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                               QStringLiteral(" WHERE Userid = ?"),
                           {id}, error))
                    return false;
        if (!t.commit(error)) return false;
    }
    // Files cannot be rolled back, so they go only after the commit. Two templates, 0 and 1, are
    // tried per employee, and a file that cannot be removed does not change the result.
    for (const QString& id : userIds)
        for (int n = 0; n < 2; ++n)
            if (const QString path = fingerprint::UserTemplatePath(id, n); !path.isEmpty())
                QFile::remove(path);
    WriteOpLog(db, logText);
    return true;
}

} // namespace rotaworks
